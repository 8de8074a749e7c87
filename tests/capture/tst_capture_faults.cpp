// The capture program under faults: a full disk, failing writes, and a settings file
// that is a FIFO.
#include "capture_fixture.h"
#include "fetched.h"
#include "platform/files.h"
#include "platform/system.h"
#include "small_disk.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QtTest>
#include <sys/stat.h>

using namespace snaprill;
using platform::WriteStep;

Q_DECLARE_METATYPE(WriteStep)

class TestCaptureFaults : public QObject {
    Q_OBJECT
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private slots:
    void cleanup() { platform::failWriteStepForTesting(WriteStep::None); }

    // Exit keeps the old settings file byte for byte, however the disk fails.
    void exitKeepsTheSettingsOnAFailingDisk_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<WriteStep>("step");
        QTest::newRow("no space") << "space" << WriteStep::None;
        QTest::newRow("no inode") << "inode" << WriteStep::None;
        QTest::newRow("create fails") << "" << WriteStep::Create;
        QTest::newRow("write fails") << "" << WriteStep::Write;
        QTest::newRow("sync fails") << "" << WriteStep::Sync;
        QTest::newRow("close fails") << "" << WriteStep::Close;
        QTest::newRow("rename fails") << "" << WriteStep::Rename;
    }
    void exitKeepsTheSettingsOnAFailingDisk()
    {
        QFETCH(QString, fault);
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        CaptureFixture fx(disk.path());
        auto w = fx.start();
        const QByteArray before = fx.folder.read("snaprill.INI");
        QCOMPARE(before, fx.defaultSettings());
        const QStringList files = filesIn(fx.folder.path());
        w->Option1->setChecked(true);
        if (fault == "space")
            disk.fillLeaving(0);
        if (fault == "inode")
            disk.useAllInodes();
        platform::failWriteStepForTesting(FETCHED(WriteStep, step));
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->onExit());
        platform::failWriteStepForTesting(WriteStep::None);
        QCOMPARE(fx.folder.read("snaprill.INI"), before);
        QCOMPARE(filesIn(fx.folder.path()), files);
    }

    // A picture counts as saved only when all of it is on disk: otherwise the failure
    // question comes, no partial or empty file stays, and the name box does not claim it.
    void pictureOnAFullDiskIsNotReportedSaved_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<qint64>("freeBytes");
        QTest::newRow("40 x 40, no space") << QSize(40, 40) << qint64(0);
        QTest::newRow("200 x 200, one page free") << QSize(200, 200) << qint64(4096);
        QTest::newRow("200 x 200, no inode") << QSize(200, 200) << qint64(-1);
    }
    void pictureOnAFullDiskIsNotReportedSaved()
    {
        QFETCH(qint64, freeBytes);
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        CaptureFixture fx(disk.path());
        auto w = fx.start();
        const QStringList files = filesIn(fx.folder.path());
        if (freeBytes < 0)
            disk.useAllInodes();
        else
            disk.fillLeaving(freeBytes);
        const QSize size = FETCHED(QSize, size);
        putPngOnClipboard(solidImage(size.width(), size.height(), Qt::darkCyan));
        fx.dialogs.answerNextMessage(toolkit::msgbox::No);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.messages[0].text, texts::BitmapFailure);
        QCOMPARE(filesIn(fx.folder.path()), files);
        QVERIFY(w->Text5->toPlainText().isEmpty());
    }

    // An append is all or nothing: the text file is cut back to what it held, so the
    // next text is not glued to half of this one.
    void textOnAFullDiskLeavesNoFragment()
    {
        SmallDisk disk;
        SKIP_WITHOUT_SMALL_DISK(disk);
        CaptureFixture fx(disk.path());
        auto w = fx.start();
        putTextOnClipboard("first");
        w->CaptureTick();
        const QByteArray before = fx.folder.read("screen.TXT");
        QCOMPARE(before, QByteArray("first\r\n"));
        disk.fillLeaving(4096);
        putTextOnClipboard(QString(10000, QLatin1Char('t')));
        fx.dialogs.answerNextMessage(toolkit::msgbox::No);
        QVERIFY_THROWS_EXCEPTION(platform::ProgramEnded, w->CaptureTick());
        QCOMPARE(fx.dialogs.messages.size(), 1);
        QCOMPARE(fx.dialogs.messages[0].text, texts::TextFailure);
        QCOMPARE(fx.folder.read("screen.TXT"), before);
        QCOMPARE(w->Text2, QStringLiteral("first\r\n"));
    }

    // A FIFO in the settings file's place must not hang start-up (which would also keep
    // the single-instance lock): the defaults hold and the FIFO is left alone.
    void fifoAsSettingsFileDoesNotHang_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("FIFO") << false;
        QTest::newRow("link to a FIFO") << true;
    }
    void fifoAsSettingsFileDoesNotHang()
    {
        CaptureFixture fx;
        const QString fifo = FETCHED(bool, throughLink) ? fx.folder.file("pipe") : fx.ini();
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (fifo != fx.ini())
            QVERIFY(QFile::link(fifo, fx.ini()));
        auto w = fx.start(); // a hang here is ended by the test's function timeout
        QVERIFY(w->Option2->isChecked());
        QVERIFY(w->Check1->isChecked());
        QCOMPARE(captureSettings().BitmapBase, fx.folder.file("screen"));
        QVERIFY(!QFileInfo(fx.ini()).isFile());
        QVERIFY(fx.dialogs.messages.isEmpty());
    }
};

QTEST_MAIN(TestCaptureFaults)
#include "tst_capture_faults.moc"
