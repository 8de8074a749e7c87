// Another program on the clipboard that offers several formats at once, as password
// managers do, which xclip (one format at a time) cannot. It holds the clipboard until
// another program takes it, or until it is ended.
//   clipboard_offer FORMAT FILE [FORMAT FILE ...]
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "usage: clipboard_offer FORMAT FILE [FORMAT FILE ...]\n");
        return 2;
    }
    auto* data = new QMimeData;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        QFile file(args[i + 1]);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i + 1]));
            return 2;
        }
        data->setData(args[i], file.readAll());
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(data);
    QObject::connect(clipboard, &QClipboard::dataChanged, &app, [clipboard] {
        if (!clipboard->ownsClipboard())
            QCoreApplication::quit();
    });
    return app.exec();
}
