/*
 * Tests how a number selects the program's identity and how the folders and files the program uses
 * follow from it. The order is fixed: select an identity, set the program folder, then call
 * ResolveAppPaths(), whose results stay in appPaths() until it is called again. Identity, folder
 * override and environment belong to the whole process. cleanup() undoes the override and the data
 * home but not the identity, so each test selects its own first.
 */
#include "identity.h"
#include "platform/system.h"
#include "scripted_dialogs.h"

#include "fetched.h"

#include <QtTest>
#include <unistd.h>

namespace {
// Makes an empty file together with its missing parent folders; an existing file is emptied. A
// failing check in here leaves only this helper: the test is marked as failed, but its caller goes
// on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestIdentity : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        // An empty folder ends the override, and the executable's own folder counts again, as
        // pathsIgnoreTheExecutableName() relies on.
        platform::setProgramFolderForTesting({});
        // placesWhatTheProgramWrites() points this into a scratch folder that is deleted when its
        // row ends, so the value must not reach the next test.
        qunsetenv("XDG_DATA_HOME");
    }
    // The pictures folder is looked up under the scratch HOME, not the tester's.
    void init() { qunsetenv("XDG_CONFIG_HOME"); }

    void selectsRowByNumber_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fileName");
        // The title may hold an access key marker, as the browser's does, and the version text
        // starts with a space; both are compared exactly as stored.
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
        // A known row is selected first, so that the last check can tell an identity that was kept
        // from one that was cleared or replaced.
        shell::SelectAppIdentity(2);
        // The answer has to be queued beforehand, because the message is raised and answered
        // inside the next call. No row has the number 7.
        dialogs.answerNextMessage(toolkit::msgbox::Ok);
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
        // The root folder is held as an empty string, so that joining it with a slash and a file
        // name gives "/vistaro.INI" and not two slashes.
        QTest::newRow("root") << 2 << "/"
                              << ""
                              << "/vistaro.INI"
                              << "/vistaro.hlp";
        // The separator at the end is dropped, so this row and the next must give the same paths.
        QTest::newRow("trailing separator") << 2 << "/opt/view/"
                                            << "/opt/view"
                                            << "/opt/view/vistaro.INI"
                                            << "/opt/view/vistaro.hlp";
        QTest::newRow("no trailing separator") << 2 << "/opt/view"
                                               << "/opt/view"
                                               << "/opt/view/vistaro.INI"
                                               << "/opt/view/vistaro.hlp";
        // A space within the folder name must come through unchanged.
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
        // Without an override the program folder is the one this test binary lies in, yet the file
        // names must still be those of identity 2.
        platform::setProgramFolderForTesting({});
        shell::ResolveAppPaths();
        QCOMPARE(shell::appPaths().ProgramFolder, QCoreApplication::applicationDirPath());
        QVERIFY(shell::appPaths().SettingsFilePath.endsWith(QLatin1String("/vistaro.INI")));
        // The base name keeps its dot, so an extension such as "INI" or "hlp" is appended without
        // one.
        QCOMPARE(shell::appPaths().BaseName, QStringLiteral("vistaro."));
    }

    // Paths below are relative to a scratch folder: the executable sits in bin/,
    // XDG_DATA_HOME names data/ (or, relative and so ignored, leaves home/.local/share),
    // and the user's pictures folder is home/Pictures unless home/.config/user-dirs.dirs
    // names home/Bilder.
    void placesWhatTheProgramWrites_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("installedHelp");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("relativeDataHome");
        QTest::addColumn<QString>("pictures"); // the pictures folder made; "" = none
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("firstFolder");
        QTest::addColumn<QString>("outputFolder");
        // With no help file under share/ and a folder that can be written, everything stays beside
        // the executable, and the pictures folder is not used although it exists.
        QTest::newRow("portable") << 2 << QString() << false << false << "home/Pictures"
                                  << "bin"
                                  << "bin/vistaro.hlp"
                                  << "bin"
                                  << "bin";
        // A help file at share/vistaro/, next to bin/, marks the program as installed. What it
        // writes then moves to the data home, help is read from share/, and pictures go to a
        // subfolder of the pictures folder named after the program.
        QTest::newRow("installed browser")
            << 2 << "share/vistaro/vistaro.hlp" << false << false << "home/Pictures"
            << "data/vistaro"
            << "share/vistaro/vistaro.hlp"
            << "home/Pictures"
            << "home/Pictures/vistaro";
        // The two folders differ in how they treat a missing pictures folder: the first folder
        // shown falls back to the home folder, while the output folder is still named below
        // home/Pictures.
        QTest::newRow("installed browser, no pictures folder")
            << 2 << "share/vistaro/vistaro.hlp" << false << false << ""
            << "data/vistaro"
            << "share/vistaro/vistaro.hlp"
            << "home"
            << "home/Pictures/vistaro";
        QTest::newRow("installed browser, pictures folder named by user-dirs.dirs")
            << 2 << "share/vistaro/vistaro.hlp" << false << false << "home/Bilder"
            << "data/vistaro"
            << "share/vistaro/vistaro.hlp"
            << "home/Bilder"
            << "home/Bilder/vistaro";
        QTest::newRow("installed capture program")
            << 1 << "share/snaprill/snaprill.hlp" << false << false << ""
            << "data/snaprill"
            << "share/snaprill/snaprill.hlp"
            << "home"
            << "home/Pictures/snaprill";
        QTest::newRow("installed capture program, pictures folder named by user-dirs.dirs")
            << 1 << "share/snaprill/snaprill.hlp" << false << false << "home/Bilder"
            << "data/snaprill"
            << "share/snaprill/snaprill.hlp"
            << "home/Bilder"
            << "home/Bilder/snaprill";
        // Only the help file of the selected identity counts. With the other program's file there,
        // the browser remains portable and keeps to bin/.
        QTest::newRow("another program's files installed beside")
            << 2 << "share/snaprill/snaprill.hlp" << false << false << "home/Pictures"
            << "bin"
            << "bin/vistaro.hlp"
            << "bin"
            << "bin";
        // A folder that cannot be written sends the program's files to the data home just as an
        // installation does. The help file is still looked for in bin/, since there is none under
        // share/.
        QTest::newRow("read-only folder") << 1 << QString() << true << false << "home/Pictures"
                                          << "data/snaprill"
                                          << "bin/snaprill.hlp"
                                          << "home/Pictures"
                                          << "home/Pictures/snaprill";
        // The data home must be an absolute path; a relative one is treated as if unset, which
        // leaves .local/share in the home folder.
        QTest::newRow("relative data home ignored")
            << 2 << "share/vistaro/vistaro.hlp" << false << true << ""
            << "home/.local/share/vistaro"
            << "share/vistaro/vistaro.hlp"
            << "home"
            << "home/Pictures/vistaro";
    }
    void placesWhatTheProgramWrites()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, installedHelp);
        QFETCH(QString, pictures);
        // Permissions do not hold root back, so the read-only row could not show anything there.
        if (readOnly && geteuid() == 0)
            QSKIP("root can write into any folder, so none is read-only here");
        QTemporaryDir scratch;
        const QString root = scratch.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(root + QStringLiteral("bin")));
        if (!installedHelp.isEmpty())
            touch(root + installedHelp);
        // A row without a pictures folder leaves it unmade on purpose, as the fallback to the home
        // folder depends on its absence.
        if (!pictures.isEmpty())
            QVERIFY(QDir().mkpath(root + pictures));
        if (pictures == QStringLiteral("home/Bilder")) {
            // Called for the missing .config folder; the file is then opened again to write its
            // one line. "$HOME" is written literally and has to be expanded by the code under
            // test, with the HOME set below, to give home/Bilder in the scratch folder.
            touch(root + QStringLiteral("home/.config/user-dirs.dirs"));
            QFile dirs(root + QStringLiteral("home/.config/user-dirs.dirs"));
            QVERIFY(dirs.open(QIODevice::WriteOnly));
            dirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        }
        // From here until HOME is put back there is deliberately no check: a failing one would
        // return at once and leave HOME pointing into a deleted folder for all later tests.
        const QByteArray home = qgetenv("HOME");
        qputenv("HOME", (root + QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME",
                FETCHED(bool, relativeDataHome) ? QByteArray("data") : (root + "data").toUtf8());
        // Reading and entering the folder stay allowed; only creating files in it is not.
        if (readOnly)
            QFile::setPermissions(root + QStringLiteral("bin"), QFile::ReadOwner | QFile::ExeOwner);

        shell::SelectAppIdentity(FETCHED(int, number));
        platform::setProgramFolderForTesting(root + QStringLiteral("bin"));
        // programHome(), firstFolder() and ResolveAppPaths() must all run while the scratch
        // environment and the permissions are in force. Their results are compared only after both
        // are undone.
        const QString home_ = shell::programHome();
        const QString first = shell::firstFolder();
        shell::ResolveAppPaths();
        qputenv("HOME", home);
        QFile::setPermissions(root + QStringLiteral("bin"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const shell::AppPaths& paths = shell::appPaths();
        QCOMPARE(paths.ProgramFolder, root + FETCHED(QString, programFolder));
        QCOMPARE(home_, paths.ProgramFolder);
        QCOMPARE(first, root + FETCHED(QString, firstFolder));
        // The test never makes data/ itself, so in the rows that expect a folder there the code
        // under test must have created it.
        QVERIFY(QFileInfo(paths.ProgramFolder).isDir());
        QCOMPARE(paths.HelpFilePath, root + FETCHED(QString, help));
        // With the base name "vistaro." this is, for example, data/vistaro/vistaro.INI: settings
        // always lie in the folder the program writes to, even where help is read from elsewhere.
        QCOMPARE(paths.SettingsFilePath,
                 paths.ProgramFolder + QLatin1Char('/') + paths.BaseName + QStringLiteral("INI"));
        QCOMPARE(paths.OutputFolder, root + FETCHED(QString, outputFolder));
        // Only the program that writes there makes it, when it first does.
        if (paths.OutputFolder != paths.ProgramFolder)
            QVERIFY(!QFileInfo::exists(paths.OutputFolder));
    }
};

QTEST_MAIN(TestIdentity)
#include "tst_identity.moc"
