#include "capture_settings.h"
#include "platform/error.h"
#include "platform/file_names.h"

#include "fetched.h"

#include <QtTest>

using namespace snaprill;

class TestCaptureSettings : public QObject {
    Q_OBJECT
private slots:
    void readsWhatItWrites_data()
    {
        QTest::addColumn<QString>("bitmapBase");
        QTest::addColumn<QString>("textFile");
        QTest::newRow("plain") << "/home/u/screen"
                               << "/home/u/screen.TXT";
        QTest::newRow("commas") << "/home/u/a,b/shot"
                                << "/home/u/notes, old.txt";
        QTest::newRow("quotes and unicode") << "/tmp/\"x\"/Bild"
                                            << "/tmp/Übersicht.txt";
        QTest::newRow("empty names") << ""
                                     << "";
    }
    void readsWhatItWrites()
    {
        QFETCH(QString, bitmapBase);
        QFETCH(QString, textFile);
        CaptureSettings written{bitmapBase, textFile, 1, 0, 2, 0, 1};
        CaptureSettings read;
        parseCaptureSettings(formatCaptureSettings(written), read);
        QCOMPARE(read.BitmapBase, bitmapBase);
        QCOMPARE(read.TextFilePath, textFile);
        QCOMPARE(read.PrintFlag, 1);
        QCOMPARE(read.BothFlag, 2);
        QCOMPARE(read.TextCaptureFlag, 1);
    }

    void writesThreeLines()
    {
        const CaptureSettings s{"/p/screen", "/p/screen.TXT", 0, 1, 0, 0, 1};
        QCOMPARE(formatCaptureSettings(s),
                 QByteArray("/p/screen\r\n/p/screen.TXT\r\n0,1,0,0,1\r\n"));
    }

    // Files as every earlier version wrote or hand edits left them.
    void readsEarlierFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("bitmapBase");
        QTest::addColumn<int>("saveFlag");
        QTest::newRow("LF line ends") << QByteArray("/a/s\n/a/t\n0,1,0,0,1\n") << "/a/s" << 1;
        QTest::newRow("no final line end")
            << QByteArray("/a/s\r\n/a/t\r\n0,1,0,0,1") << "/a/s" << 1;
        QTest::newRow("leading blanks")
            << QByteArray("  /a/s\r\n/a/t\r\n 0, 0 ,0,0,1\r\n") << "/a/s" << 0;
        QTest::newRow("flags over lines")
            << QByteArray("/a/s\r\n/a/t\r\n1,1\r\n0\r\n0,0\r\n") << "/a/s" << 1;
        // An empty flag reads as 0; the names are kept.
        QTest::newRow("empty flag") << QByteArray("/a/s\r\n/a/t\r\n0,,1,0,1\r\n") << "/a/s" << 0;
        QTest::newRow("blank flag") << QByteArray("/a/s\r\n/a/t\r\n0, ,0,0,1\r\n") << "/a/s" << 0;
        QTest::newRow("empty last flag")
            << QByteArray("/a/s\r\n/a/t\r\n0,1,0,0,\r\n") << "/a/s" << 1;
    }
    void readsEarlierFiles()
    {
        QFETCH(QByteArray, bytes);
        CaptureSettings read;
        parseCaptureSettings(bytes, read);
        QCOMPARE(read.BitmapBase, FETCHED(QString, bitmapBase));
        QCOMPARE(read.TextFilePath, QStringLiteral("/a/t"));
        QCOMPARE(int(read.SaveFlag), FETCHED(int, saveFlag));
    }

    // The fields before the failing one keep their new values.
    void damagedFilesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("bitmapBaseAfter");
        QTest::newRow("empty") << QByteArray() << "old";
        QTest::newRow("one line") << QByteArray("/a/s\r\n") << "/a/s";
        QTest::newRow("four flags") << QByteArray("/a/s\r\n/a/t\r\n0,1,0,0\r\n") << "/a/s";
        QTest::newRow("word for a flag") << QByteArray("/a/s\r\n/a/t\r\n0,x,0,0,1\r\n") << "/a/s";
        QTest::newRow("flag too large")
            << QByteArray("/a/s\r\n/a/t\r\n0,99999,0,0,1\r\n") << "/a/s";
        // The stray byte is kept as it was (see decodeFileName), so the name still works.
        QTest::newRow("binary") << QByteArray("\x01\x02\xff", 3)
                                << platform::decodeFileName("\x01\x02\xff");
    }
    void damagedFilesFail()
    {
        QFETCH(QByteArray, bytes);
        CaptureSettings read{"old", "old", 0, 0, 0, 0, 0};
        QVERIFY_THROWS_EXCEPTION(platform::Error, parseCaptureSettings(bytes, read));
        QCOMPARE(read.BitmapBase, FETCHED(QString, bitmapBaseAfter));
    }
};

QTEST_GUILESS_MAIN(TestCaptureSettings)
#include "tst_capture_settings.moc"
