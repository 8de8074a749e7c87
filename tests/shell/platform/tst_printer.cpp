#include "fetched.h"
#include "platform/error.h"
#include "platform/printer.h"
#include "test_folder.h"

#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPrinter>
#include <QtTest>

namespace {
// Printer set-up as a user leaves it after choosing to print into a PDF file.
void chooseFile(const QString& path)
{
    platform::setPrinterTargetForTesting(std::nullopt);
    platform::choosePrinter([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        return true;
    });
}

QPixmap picture(Qt::GlobalColor colour)
{
    QPixmap image(40, 30);
    image.fill(colour);
    return image;
}

bool isPdf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}
} // namespace

// Printing into a file: every job gets a file of its own, and no file that exists is
// ever replaced.
class TestPrinter : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { platform::setPrinterTargetForTesting(std::nullopt); }

    void eachJobItsOwnFile_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("first job takes the name")
            << "out.pdf" << QStringList{} << QStringList{"out.pdf", "out-2.pdf", "out-3.pdf"};
        QTest::newRow("an existing file is passed over")
            << "out.pdf" << QStringList{"out.pdf", "out-3.pdf"}
            << QStringList{"out-2.pdf", "out-4.pdf", "out-5.pdf"};
        QTest::newRow("no extension")
            << "print" << QStringList{} << QStringList{"print", "print-2", "print-3"};
        QTest::newRow("dot in the folder only")
            << "a.b/print" << QStringList{}
            << QStringList{"a.b/print", "a.b/print-2", "a.b/print-3"};
        QTest::newRow("last extension")
            << "scan.tar.pdf" << QStringList{}
            << QStringList{"scan.tar.pdf", "scan.tar-2.pdf", "scan.tar-3.pdf"};
    }
    void eachJobItsOwnFile()
    {
        TestFolder folder;
        folder.makeFolder("a.b");
        for (const QString& name : FETCHED(QStringList, existing))
            folder.write(name, "keep " + name.toUtf8());
        chooseFile(folder.file(FETCHED(QString, chosen)));
        for (Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue})
            platform::printImage(picture(colour));
        for (const QString& name : FETCHED(QStringList, printed))
            QVERIFY2(isPdf(folder.file(name)), qPrintable(name));
        for (const QString& name : FETCHED(QStringList, existing))
            QCOMPARE(folder.read(name), "keep " + name.toUtf8());
    }

    // A folder that is not there: the job fails and leaves nothing behind.
    void missingFolderFails()
    {
        TestFolder folder;
        chooseFile(folder.file("gone/out.pdf"));
        QVERIFY_THROWS_EXCEPTION(platform::Error, platform::printImage(picture(Qt::red)));
        QVERIFY(!QDir(folder.file("gone")).exists());
    }
};

QTEST_MAIN(TestPrinter)
#include "tst_printer.moc"
