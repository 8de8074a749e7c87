#include "platform/file_names.h"
#include "platform/system.h"

#include "fetched.h"

#include <QtTest>

namespace {
const QString Home = QStringLiteral("/home/ann");

// Sets an environment variable for one test and puts the old value back.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const QByteArray& value)
        : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvironmentVariable()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};
} // namespace

class TestUserFolders : public QObject {
    Q_OBJECT
private slots:
    // The lines of user-dirs.dirs as xdg-user-dirs-update writes them, and as people edit
    // them; "" = no pictures folder named.
    void picturesFolderFromUserDirs_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("folder");
        QTest::newRow("as written, under $HOME")
            << QByteArray("# This file is written by xdg-user-dirs-update\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                          "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n")
            << "/home/ann/Bilder";
        QTest::newRow("quoted absolute path with a blank")
            << QByteArray("XDG_PICTURES_DIR=\"/srv/shared pictures\"\n") << "/srv/shared pictures";
        QTest::newRow("$HOME alone is the home folder")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/\"\n") << "/home/ann";
        QTest::newRow("unquoted, blanks around")
            << QByteArray("  XDG_PICTURES_DIR = $HOME/Pics \n") << "/home/ann/Pics";
        QTest::newRow("escaped quote and backslash")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/a \\\"b\\\" \\\\c\"\n")
            << "/home/ann/a \"b\" \\c";
        QTest::newRow("CR LF line ends")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/Fotos\"\r\n") << "/home/ann/Fotos";
        QTest::newRow("the later line wins")
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/old\"\nXDG_PICTURES_DIR=\"$HOME/new\"\n")
            << "/home/ann/new";
        QTest::newRow("relative path ignored")
            << QByteArray("XDG_PICTURES_DIR=\"Pictures\"\n") << "";
        QTest::newRow("relative after a good one ignored")
            << QByteArray("XDG_PICTURES_DIR=\"/p\"\nXDG_PICTURES_DIR=\"p\"\n") << "/p";
        QTest::newRow("$HOMER is no $HOME") << QByteArray("XDG_PICTURES_DIR=\"$HOMER/x\"\n") << "";
        QTest::newRow("commented out") << QByteArray("# XDG_PICTURES_DIR=\"$HOME/x\"\n") << "";
        QTest::newRow("another name that begins alike")
            << QByteArray("XDG_PICTURES_DIRS=\"/x\"\nXDG_PICTURES_DIR_OLD=\"/y\"\n") << "";
        QTest::newRow("trailing separators dropped")
            << QByteArray("XDG_PICTURES_DIR=\"/p//q/\"\n") << "/p/q";
        QTest::newRow("empty file") << QByteArray() << "";
        QTest::newRow("no pictures line") << QByteArray("XDG_MUSIC_DIR=\"$HOME/Music\"\n") << "";
    }
    void picturesFolderFromUserDirs()
    {
        QCOMPARE(platform::picturesFolderFromUserDirs(FETCHED(QByteArray, lines), Home),
                 FETCHED(QString, folder));
    }

    // A Latin-1 name keeps its bytes, so the folder made and listed is the one named.
    void picturesFolderKeepsItsBytes()
    {
        const QString folder = platform::picturesFolderFromUserDirs(
            "XDG_PICTURES_DIR=\"$HOME/Photos \xe9t\xe9\"", Home);
        QCOMPARE(platform::encodeFileName(folder), QByteArray("/home/ann/Photos \xe9t\xe9"));
    }

    // The file is found through XDG_CONFIG_HOME, else ~/.config; without a file, or
    // with one that names no pictures folder, it is ~/Pictures, made or not.
    void userPicturesFolder_data()
    {
        QTest::addColumn<QByteArray>("configHome"); // "<home>" is replaced by the home folder
        QTest::addColumn<QString>("fileIn");        // relative to home; "" = no file
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("folder"); // relative to home
        QTest::newRow("~/.config, $HOME")
            << QByteArray() << ".config" << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")
            << "Bilder";
        QTest::newRow("XDG_CONFIG_HOME")
            << QByteArray("<home>/conf") << "conf"
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n") << "Fotos";
        QTest::newRow("XDG_CONFIG_HOME without the file, ~/.config has one")
            << QByteArray("<home>/conf") << ".config"
            << QByteArray("XDG_PICTURES_DIR=\"$HOME/Fotos\"\n") << "Pictures";
        QTest::newRow("relative XDG_CONFIG_HOME ignored")
            << QByteArray("conf") << ".config" << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n")
            << "Bilder";
        QTest::newRow("missing file") << QByteArray() << "" << QByteArray() << "Pictures";
        QTest::newRow("relative path in the file")
            << QByteArray() << ".config" << QByteArray("XDG_PICTURES_DIR=\"Bilder\"\n")
            << "Pictures";
    }
    void userPicturesFolder()
    {
        QFETCH(QString, fileIn);
        QTemporaryDir scratch;
        const QString home = scratch.path();
        if (!fileIn.isEmpty()) {
            QVERIFY(QDir().mkpath(home + '/' + fileIn));
            QFile file(home + '/' + fileIn + "/user-dirs.dirs");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(FETCHED(QByteArray, lines));
        }
        const EnvironmentVariable homeVariable("HOME", home.toUtf8());
        const EnvironmentVariable config(
            "XDG_CONFIG_HOME", FETCHED(QByteArray, configHome).replace("<home>", home.toUtf8()));
        QCOMPARE(platform::userPicturesFolder(), home + '/' + FETCHED(QString, folder));
        QVERIFY(!QFileInfo::exists(home + "/Pictures"));
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_user_folders.moc"
