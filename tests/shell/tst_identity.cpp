#include "identity.h"
#include "platform/system.h"
#include "scripted_dialogs.h"

#include "fetched.h"

#include <QtTest>

class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::setProgramFolderForTesting({}); }

    void selectsRowByNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("capture") << 1 << "SNAPRILL W95 and NT"
                                 << " Ver. 7.00"
                                 << "snaprill.EXE";
        QTest::newRow("browser") << 2 << "VISTARO W95&NT"
                                 << " Ver. 4.00"
                                 << "vistaro.EXE";
    }
    void selectsRowByNumber()
    {
        QFETCH(int, number);
        shell::SelectAppIdentity(number);
        QCOMPARE(shell::appIdentity().Title, FETCHED(QString, title));
        QCOMPARE(shell::appIdentity().VersionText, FETCHED(QString, version));
        QCOMPARE(shell::appIdentity().FileName, FETCHED(QString, fileName));
    }

    void unknownNumberSaysSoAndKeepsIdentity()
    {
        ScriptedDialogs dialogs;
        shell::SelectAppIdentity(2);
        dialogs.answerNextMessage(platform::msgbox::Ok);
        shell::SelectAppIdentity(7);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("No application"));
        QCOMPARE(dialogs.messages[0].style, 0);
        QCOMPARE(dialogs.messages[0].title, QString());
        QCOMPARE(shell::appIdentity().Title, QStringLiteral("VISTARO W95&NT"));
    }

    void resolvesPaths_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("help");
        QTest::newRow("root") << 2 << "/"
                              << ""
                              << "/vistaro.INI"
                              << "/vistaro.hlp";
        QTest::newRow("trailing separator") << 2 << "/opt/view/"
                                            << "/opt/view"
                                            << "/opt/view/vistaro.INI"
                                            << "/opt/view/vistaro.hlp";
        QTest::newRow("no trailing separator") << 2 << "/opt/view"
                                               << "/opt/view"
                                               << "/opt/view/vistaro.INI"
                                               << "/opt/view/vistaro.hlp";
        QTest::newRow("capture program") << 1 << "/home/a b/Bilder"
                                         << "/home/a b/Bilder"
                                         << "/home/a b/Bilder/snaprill.INI"
                                         << "/home/a b/Bilder/snaprill.hlp";
    }
    void resolvesPaths()
    {
        QFETCH(int, number);
        QFETCH(QString, reported);
        shell::SelectAppIdentity(number);
        platform::setProgramFolderForTesting(reported);
        shell::ResolveAppPaths();
        const shell::AppPaths& paths = shell::appPaths();
        QCOMPARE(paths.ProgramFolder, FETCHED(QString, programFolder));
        QCOMPARE(paths.SettingsFilePath, FETCHED(QString, settings));
        QCOMPARE(paths.HelpFilePath, FETCHED(QString, help));
        QCOMPARE(paths.WindowsFolder, QString());
        QCOMPARE(paths.SystemFolder, QString());
    }

    // The file names come from the identity table, not from the executable's own name,
    // which this test binary does not share.
    void pathsIgnoreTheExecutableName()
    {
        shell::SelectAppIdentity(2);
        platform::setProgramFolderForTesting({});
        shell::ResolveAppPaths();
        QCOMPARE(shell::appPaths().ProgramFolder, QCoreApplication::applicationDirPath());
        QVERIFY(shell::appPaths().SettingsFilePath.endsWith(QLatin1String("/vistaro.INI")));
        QCOMPARE(shell::appPaths().BaseName, QStringLiteral("vistaro."));
    }
};

QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
