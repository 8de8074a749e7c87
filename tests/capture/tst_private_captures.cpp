// What the capture keeps for the user alone: contents a password manager marks as
// secret are passed over, and the files it creates are readable by the user only.
#include "capture_fixture.h"
#include "fetched.h"
#include "platform/printer.h"
#include "viewers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <sys/stat.h>

using namespace snaprill;

namespace {
const QString PasswordHint = QStringLiteral("x-kde-passwordManagerHint");

// A content as a password manager offers it: its text or picture, and the hint that
// marks it (hint empty: no hint at all).
void putMarkedOnClipboard(const QString& text, const QImage& image, const QByteArray& hint)
{
    auto* data = new QMimeData;
    if (!text.isNull())
        data->setText(text);
    if (!image.isNull())
        data->setData(QStringLiteral("image/png"), pngBytes(image));
    if (!hint.isNull())
        data->setData(PasswordHint, hint);
    QGuiApplication::clipboard()->setMimeData(data);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}
} // namespace

class TestPrivateCaptures : public CaptureTestCase {
    Q_OBJECT
private:
    QByteArray textFile() const { return fx->folder.read("screen.TXT"); }
    QString numbered(int n) const { return fx->folder.file(QStringLiteral("screen%1.BMP").arg(n)); }
    void copy(const QString& text)
    {
        putTextOnClipboard(text);
        w->CaptureTick();
    }

private slots:

    // A marked text is neither written nor kept for the viewer, and does not stop the
    // texts around it; the one copied before it, copied again, is a new capture.
    void secretTextIsPassedOver_data()
    {
        QTest::addColumn<QByteArray>("hint");
        QTest::addColumn<bool>("secret");
        QTest::newRow("marked secret") << QByteArray("secret") << true;
        // A hint whose value cannot be had is taken as the mark it most likely is.
        QTest::newRow("hint without a value") << QByteArray("") << true;
        QTest::newRow("hint of another kind") << QByteArray("public") << false;
        QTest::newRow("no hint") << QByteArray() << false;
    }
    void secretTextIsPassedOver()
    {
        QFETCH(bool, secret);
        copy("user name");
        putMarkedOnClipboard("hunter2", {}, FETCHED(QByteArray, hint));
        w->CaptureTick();
        const QByteArray between = secret ? "" : "hunter2\r\n";
        QCOMPARE(textFile(), "user name\r\n" + between);
        QCOMPARE(w->Text1.contains("hunter2"), !secret);
        // The password manager clears it in its own time.
        QVERIFY(clipboardHoldsAnything());
        copy("user name");
        copy("after");
        const QString expected = "user name\r\n" + between + "user name\r\nafter\r\n";
        QCOMPARE(textFile(), expected.toUtf8());
        QCOMPARE(w->Text2, expected);
        w->OpenTextViewer();
        QCOMPARE(w->form4().Text1->toPlainText(), QString(expected).remove(QLatin1Char('\r')));
    }

    // A marked picture is neither saved nor printed nor shown, nor does it take a number;
    // it stays on the clipboard.
    void secretPictureIsPassedOver_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("save") << 2;
        QTest::newRow("both") << 3;
        QTest::newRow("print") << 1;
    }
    void secretPictureIsPassedOver()
    {
        QFETCH(int, option);
        const QString pdf = fx->folder.file("page.pdf");
        platform::setPrinterTargetForTesting(pdf);
        QList<QRadioButton*>{w->Option1, w->Option2, w->Option3}[option - 1]->setChecked(true);
        putMarkedOnClipboard("hunter2", solidImage(5, 5, Qt::red), "secret");
        w->CaptureTick();
        QVERIFY(!QFile::exists(numbered(1)));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!QFile::exists(fx->folder.file("screen.TXT")));
        QVERIFY(captureState().BitmapCounter.isEmpty());
        QVERIFY(w->Text5->toPlainText().isEmpty());
        QVERIFY(w->picture().isNull());
        QVERIFY(clipboardHoldsAnything());

        const QImage next = solidImage(5, 5, Qt::blue);
        putPngOnClipboard(next);
        w->CaptureTick();
        QCOMPARE(QFile::exists(numbered(1)), option != 1);
        QCOMPARE(QFile::exists(pdf), option != 2);
        QCOMPARE(w->picture().image().convertToFormat(QImage::Format_RGB32), next);
    }

    // New files are the user's alone; a file that was there keeps the mode it had.
    void capturedFilesAreTheUsersOnly_data()
    {
        QTest::addColumn<int>("textMode");    // 0: no text file yet
        QTest::addColumn<int>("pictureMode"); // 0: no picture file yet
        QTest::newRow("new files") << 0 << 0;
        QTest::newRow("existing files") << 0644 << 0644;
        QTest::newRow("existing, group-readable") << 0640 << 0660;
    }
    void capturedFilesAreTheUsersOnly()
    {
        QFETCH(int, textMode);
        QFETCH(int, pictureMode);
        const QString text = fx->folder.file("screen.TXT");
        if (textMode) {
            fx->folder.write("screen.TXT", "old\r\n");
            QCOMPARE(::chmod(QFile::encodeName(text).constData(), mode_t(textMode)), 0);
        }
        if (pictureMode) {
            fx->folder.write("screen1.BMP", "old bytes");
            QCOMPARE(::chmod(QFile::encodeName(numbered(1)).constData(), mode_t(pictureMode)), 0);
            fx->dialogs.answerNextMessage(toolkit::msgbox::Yes);
        }
        // A permissive umask must not widen a private file either.
        const mode_t umaskBefore = ::umask(0);
        copy("private words");
        putImageOnClipboard(solidImage(4, 4, Qt::green));
        w->CaptureTick();
        ::umask(umaskBefore);
        QCOMPARE(textFile(), QByteArray(textMode ? "old\r\n" : "") + "private words\r\n");
        QVERIFY(fx->folder.read("screen1.BMP").startsWith("BM"));
        QCOMPARE(int(modeOf(text)), textMode ? textMode : 0600);
        QCOMPARE(int(modeOf(numbered(1))), pictureMode ? pictureMode : 0600);
    }
};

QTEST_MAIN(TestPrivateCaptures)
#include "tst_private_captures.moc"
