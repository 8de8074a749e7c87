/*
 * Runs platform::renameFile and platform::deleteFile against real files, one table row at a time.
 * Each row builds a new TestFolder with known contents and passes one operation through failureOf,
 * which turns a thrown platform::Error into a number and a reason. The test then compares that
 * number with the row's and looks at what is left on disk. Files that the operation must not
 * touch, taken.bmp and sub/keep.bmp, are read back in success and refusal rows alike.
 */
#include "platform/error.h"
#include "platform/files.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// The number and reason of the failure a step throws; 0 and nothing when it succeeds.
struct Failure {
    int number = 0;
    QString reason;
};
// Catches platform::Error alone, so an exception of another type passes through and is not taken
// for a refusal.
template <class Step> Failure failureOf(Step step)
{
    try {
        step();
        return {};
    } catch (const platform::Error& e) {
        return {e.number(), e.description()};
    }
}
} // namespace

// Renaming and deleting picture files: a rename never loses the file it would replace,
// and every refusal carries the system's reason.
class TestFileOperations : public QObject {
    Q_OBJECT
private slots:
    void renameMovesOrRefuses_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("error"); // 0 = renamed
        QTest::newRow("new name") << "a.bmp"
                                  << "b.bmp" << 0;
        QTest::newRow("other folder") << "a.bmp"
                                      << "sub/a.bmp" << 0;
        // A.BMP counts as a new name here. The later check that a.bmp is gone holds only where the
        // file system tells letter case apart.
        QTest::newRow("letter case only") << "a.bmp"
                                          << "A.BMP" << 0;
        QTest::newRow("odd name") << "a.bmp"
                                  << "sub/é, \"x\" y.bmp" << 0;
        QTest::newRow("target exists") << "a.bmp"
                                       << "taken.bmp" << platform::errors::FileAlreadyExists;
        // Renaming a file to its own name is refused like any other existing target, not treated
        // as a success that does nothing.
        QTest::newRow("onto itself") << "a.bmp"
                                     << "a.bmp" << platform::errors::FileAlreadyExists;
        QTest::newRow("onto a folder") << "a.bmp"
                                       << "sub" << platform::errors::FileAlreadyExists;
        QTest::newRow("source gone") << "gone.bmp"
                                     << "b.bmp" << platform::errors::FileNotFound;
        QTest::newRow("missing folder") << "a.bmp"
                                        << "nowhere/a.bmp" << platform::errors::FileNotFound;
    }
    void renameMovesOrRefuses()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, error);
        TestFolder folder;
        folder.makeFolder("sub");
        folder.write("a.bmp", "picture a");
        folder.write("taken.bmp", "picture taken");
        const Failure failure =
            failureOf([&] { platform::renameFile(folder.file(from), folder.file(to)); });
        QCOMPARE(failure.number, error);
        // Checked before the branch because it must hold in each row; in "target exists" this is
        // the file a plain POSIX rename would have replaced.
        QCOMPARE(folder.read("taken.bmp"), QByteArray("picture taken"));
        if (error == 0) {
            QCOMPARE(folder.read(to), QByteArray("picture a"));
            QVERIFY(!QFile::exists(folder.file(from)));
        } else {
            QVERIFY(!failure.reason.isEmpty());
            // In the "source gone" row there is no source to read back.
            if (QFile::exists(folder.file(from)))
                QCOMPARE(folder.read(from), QByteArray("picture a"));
        }
    }

    void deleteRemovesOnlyFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("file") << "a.bmp" << 0;
        QTest::newRow("odd name") << "é, \"x\" y.bmp" << 0;
        QTest::newRow("already gone") << "gone.bmp" << platform::errors::FileNotFound;
        QTest::newRow("folder") << "sub" << platform::errors::PathFileAccessError;
        QTest::newRow("empty path") << "" << platform::errors::FileNotFound;
    }
    void deleteRemovesOnlyFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        TestFolder folder;
        folder.makeFolder("sub");
        // Puts something in sub, so the "folder" row also shows that its contents survive the
        // refused delete.
        folder.write("sub/keep.bmp", "kept");
        folder.write("a.bmp", "picture a");
        folder.write("é, \"x\" y.bmp", "picture odd");
        // An empty name is passed as an empty path and not joined to the folder's path, so that
        // deleteFile itself meets the empty string.
        const Failure failure = failureOf(
            [&] { platform::deleteFile(name.isEmpty() ? QString() : folder.file(name)); });
        QCOMPARE(failure.number, error);
        // Holds both ways: a refusal must carry a reason, and a success must leave it empty.
        QCOMPARE(failure.reason.isEmpty(), error == 0);
        if (error == 0)
            QVERIFY(!QFile::exists(folder.file(name)));
        QCOMPARE(folder.read("sub/keep.bmp"), QByteArray("kept"));
    }
};

QTEST_MAIN(TestFileOperations)
#include "tst_file_operations.moc"
