// Starts a command and reports how long the screen takes to show a colour at a point:
//   pixel_watch X Y RRGGBB TIMEOUT_MS COMMAND [ARGS...]
// Prints "milliseconds pid" (the command is left running, detached) or exits 1 on timeout.
// The clock starts just before the command does; the point is sampled about every
// millisecond, one pixel a round trip to the X server.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    const int x = args[1].toInt();
    const int y = args[2].toInt();
    const QRgb wanted = 0xff000000 | args[3].toUInt(nullptr, 16);
    const qint64 timeoutMs = args[4].toLongLong();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Within a few steps per channel: a scaled picture may round a solid colour off by one.
    auto shown = [&] {
        const QRgb c = screen->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0);
        return std::abs(qRed(c) - qRed(wanted)) <= 4 && std::abs(qGreen(c) - qGreen(wanted)) <= 4 &&
               std::abs(qBlue(c) - qBlue(wanted)) <= 4;
    };

    QElapsedTimer timer;
    timer.start();
    // The command must not hold our output open: a shell reading it would wait for it.
    QProcess command;
    command.setProgram(args[5]);
    command.setArguments(args.mid(6));
    command.setStandardOutputFile(QProcess::nullDevice());
    command.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!command.startDetached(&pid))
        return 2;
    while (timer.elapsed() < timeoutMs) {
        if (shown()) {
            std::printf("%.1f %lld\n", timer.nsecsElapsed() / 1e6, pid);
            return 0;
        }
        QThread::usleep(500);
    }
    std::printf("timeout %lld\n", pid);
    return 1;
}
