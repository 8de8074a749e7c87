#include "identity.h"
#include "platform/error.h"
#include "test_folder.h"
#include "viewer_settings.h"

#include "fetched.h"
#include <QElapsedTimer>

#include <QtTest>

using namespace vistaro;

class TestViewerSettings : public QObject {
    Q_OBJECT
private slots:
    void formatsRecord_data()
    {
        QTest::addColumn<float>("interval");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("default") << 3.0f << "/opt/view" << QByteArray("3,3,1,\"/opt/view\",0\r\n");
        QTest::newRow("half") << 2.5f << "/a" << QByteArray("2.5,3,1,\"/a\",0\r\n");
        QTest::newRow("below one") << 0.5f << "/a" << QByteArray("0.5,3,1,\"/a\",0\r\n");
        QTest::newRow("no exact binary") << 2.3f << "/a" << QByteArray("2.3,3,1,\"/a\",0\r\n");
        // Plain digits whatever the size: never an exponent.
        QTest::newRow("tiny") << 0.0001f << "/a" << QByteArray("0.0001,3,1,\"/a\",0\r\n");
        QTest::newRow("tinier") << 1.5e-7f << "/a" << QByteArray("0.00000015,3,1,\"/a\",0\r\n");
        QTest::newRow("large") << 1e7f << "/a" << QByteArray("10000000,3,1,\"/a\",0\r\n");
        QTest::newRow("comma") << 3.0f << "/a,b" << QByteArray("3,3,1,\"/a,b\",0\r\n");
        QTest::newRow("quote doubled")
            << 3.0f << "/say \"hi\"" << QByteArray("3,3,1,\"/say \"\"hi\"\"\",0\r\n");
        QTest::newRow("non-ASCII") << 3.0f << "/Bilder/Größe"
                                   << QByteArray("3,3,1,\"/Bilder/Gr\xc3\xb6\xc3\x9f"
                                                 "e\",0\r\n");
    }
    void formatsRecord()
    {
        QFETCH(float, interval);
        QFETCH(QString, folder);
        QCOMPARE(formatSettingsRecord(interval, 3, 1, folder, 0), FETCHED(QByteArray, expected));
    }

    void parsesRecord_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<float>("interval");
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("loop");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("hide");
        QTest::newRow("written form")
            << QByteArray("2.5,12,0,\"/pics\",1\r\n") << 2.5f << 12 << 0 << "/pics" << 1;
        QTest::newRow("leading point")
            << QByteArray(".5,3,1,\"/a\",0\r\n") << 0.5f << 3 << 1 << "/a" << 0;
        QTest::newRow("blanks around fields")
            << QByteArray(" 0.5 , 3 ,1, \"/a\" , 0\r\n") << 0.5f << 3 << 1 << "/a" << 0;
        QTest::newRow("comma in folder")
            << QByteArray("3,3,1,\"/a,b,c\",0\r\n") << 3.0f << 3 << 1 << "/a,b,c" << 0;
        QTest::newRow("doubled quote") << QByteArray("3,3,1,\"/say \"\"hi\"\"\",0\r\n") << 3.0f << 3
                                       << 1 << "/say \"hi\"" << 0;
        QTest::newRow("LF only, no end")
            << QByteArray("3,3,1,\"/a\",1") << 3.0f << 3 << 1 << "/a" << 1;
        QTest::newRow("rest of file ignored")
            << QByteArray("3,3,1,\"/a\",0\r\nrubbish\0\xff", 22) << 3.0f << 3 << 1 << "/a" << 0;
    }
    void parsesRecord()
    {
        QFETCH(QByteArray, record);
        ViewerSettings s;
        parseSettingsRecord(record, s);
        QCOMPARE(s.SlideInterval, FETCHED(float, interval));
        QCOMPARE(int(s.SavedColorIndex), FETCHED(int, colour));
        QCOMPARE(int(s.LoopMode), FETCHED(int, loop));
        QCOMPARE(s.LastFolder, FETCHED(QString, folder));
        QCOMPARE(int(s.HideFileName), FETCHED(int, hide));
    }

    // A failing field stops the read: the fields before it are new, those after it old.
    void stopsAtFirstBadField_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("fieldsRead");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("blank line") << QByteArray("\r\n") << 0;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << 0;
        QTest::newRow("text interval") << QByteArray("abc,3,1,\"/a\",0\r\n") << 0;
        QTest::newRow("colour overflow") << QByteArray("3,70000,1,\"/a\",0\r\n") << 1;
        QTest::newRow("truncated in folder") << QByteArray("2,5,0,\"/home/us") << 3;
        QTest::newRow("missing last field") << QByteArray("2,5,0,\"/b\"\r\n") << 4;
    }
    void stopsAtFirstBadField()
    {
        QFETCH(QByteArray, record);
        QFETCH(int, fieldsRead);
        ViewerSettings s{9, 9, 9, QStringLiteral("/old"), 9};
        QVERIFY_THROWS_EXCEPTION(platform::Error, parseSettingsRecord(record, s));
        QCOMPARE(s.SlideInterval != 9, fieldsRead > 0);
        QCOMPARE(s.SavedColorIndex != 9, fieldsRead > 1);
        QCOMPARE(s.LoopMode != 9, fieldsRead > 2);
        QCOMPARE(s.LastFolder != QStringLiteral("/old"), fieldsRead > 3);
        QCOMPARE(s.HideFileName, int16_t(9));
    }

    void writeAndReadRoundTrip()
    {
        TestFolder folder;
        shell::SelectAppIdentity(shell::BrowserApplication);
        shell::ResolveAppPaths();
        const QString odd = folder.makeFolder(QStringLiteral("a, \"quoted\" Größe"));
        viewerSettings() = {2.5f, 0, 0, {}, 1};
        browserState().BackColorIndex = 12;
        WriteSettingsRecord(odd);
        viewerSettings() = {};
        ReadSettingsRecord();
        QCOMPARE(viewerSettings().SlideInterval, 2.5f);
        QCOMPARE(int(viewerSettings().SavedColorIndex), 12);
        QCOMPARE(viewerSettings().LastFolder, odd);
        QCOMPARE(int(viewerSettings().HideFileName), 1);
        QVERIFY(!QFileInfo::exists(folder.file("vistaro.INI.tmp")));
    }

    void defaultRecordUsesReportedFolder()
    {
        TestFolder folder;
        shell::SelectAppIdentity(shell::BrowserApplication);
        shell::ResolveAppPaths();
        WriteDefaultSettings();
        QCOMPARE(folder.read(QStringLiteral("vistaro.INI")),
                 "3,3,1,\"" + folder.path().toUtf8() + "\",0\r\n");
    }

    void hugeFileIsRefusedQuickly()
    {
        TestFolder folder;
        shell::SelectAppIdentity(shell::BrowserApplication);
        shell::ResolveAppPaths();
        folder.write(QStringLiteral("vistaro.INI"), QByteArray(50 * 1024 * 1024, '7'));
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(platform::Error, ReadSettingsRecord());
        QVERIFY2(clock.elapsed() < 2000, "a huge settings file must not be read whole");
    }

    void slideTimerPeriods_data()
    {
        QTest::addColumn<float>("interval");
        QTest::addColumn<long>("period");
        QTest::newRow("3") << 3.0f << 3000L;
        QTest::newRow("2.5") << 2.5f << 2500L;
        QTest::newRow("0") << 0.0f << 0L;
        QTest::newRow("0.5") << 0.5f << 500L;
    }
    void slideTimerPeriods()
    {
        QFETCH(float, interval);
        QCOMPARE(slideTimerPeriod(interval), FETCHED(long, period));
    }
};

QTEST_MAIN(TestViewerSettings)
#include "tst_viewer_settings.moc"
