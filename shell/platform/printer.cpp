#include "printer.h"

#include "error.h"
#include "print_jobs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <memory>

namespace platform {

namespace {
std::optional<QString>& printerTarget()
{
    static std::optional<QString> target;
    return target;
}

// The printer as the user set it up in this run: its name, output file and options.
std::unique_ptr<QPrinter>& chosenPrinter()
{
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The reasons a print fails, in words the user can act on.
const QString NoPrinter = QStringLiteral("no printer is installed");
const QString PrinterUnusable = QStringLiteral("the printer cannot be used");
const QString FileUnwritable = QStringLiteral("the file to print into cannot be made");
const QString JobFailed = QStringLiteral("the printer did not print the job");

[[noreturn]] void failPrinting(const QString& reason)
{
    throw Error(errors::PrinterError, reason);
}

// The printer the next job goes to: the test target, else the one chosen in printer
// set-up, else the system's default; failure when none can be used.
QPrinter& currentPrinter(std::unique_ptr<QPrinter>& fresh)
{
    if (printerTarget()) {
        if (printerTarget()->isEmpty())
            failPrinting(NoPrinter);
        fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
        fresh->setOutputFormat(QPrinter::PdfFormat);
        fresh->setOutputFileName(*printerTarget());
        return *fresh;
    }
    if (chosenPrinter()) {
        if (!chosenPrinter()->isValid())
            failPrinting(PrinterUnusable);
        return *chosenPrinter();
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        failPrinting(NoPrinter);
    fresh = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!fresh->isValid())
        failPrinting(PrinterUnusable);
    return *fresh;
}

// The name of the n-th file printed under the chosen name: the name itself, then the
// same name with -2, -3 ... before its extension.
QString numberedName(const QString& chosen, int n)
{
    if (n == 1)
        return chosen;
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    if (dot <= slash + 1)
        dot = chosen.size();
    return chosen.left(dot) + QLatin1Char('-') + QString::number(n) + chosen.mid(dot);
}

// A job printed into a file gets a file of its own, never one that exists: the first
// free numbered name, claimed by creating it, so that neither a later job nor another
// program picks it too.
QString claimPrintFile(const QString& chosen)
{
    constexpr int MostNumbers = 9999;
    for (int n = 1; n <= MostNumbers; ++n) {
        const QString name = numberedName(chosen, n);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (file.error() != QFileDevice::OpenError || !QFileInfo::exists(name))
            failPrinting(FileUnwritable); // the folder is missing or cannot be written
    }
    failPrinting(FileUnwritable);
}

void paintImage(QPrinter& printer, const QPixmap& image)
{
    QPainter painter;
    if (!painter.begin(&printer))
        failPrinting(PrinterUnusable);
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    if (!painter.end())
        failPrinting(JobFailed);
}

// A print server can accept a job and fail it a moment later (a backend that cannot
// reach the device): the job is followed, for a few seconds at most, and one that ends
// aborted, cancelled or stopped is a failed print. The title names this job alone.
void printOnPrintServer(QPrinter& printer, const QPixmap& image)
{
    constexpr int FollowMs = 3000;
    static int jobs = 0;
    const QString title = QStringLiteral("%1 %2-%3")
                              .arg(QCoreApplication::applicationName())
                              .arg(QCoreApplication::applicationPid())
                              .arg(++jobs);
    printer.setDocName(title);
    paintImage(printer, image);
    if (followPrintJob(printer.printerName(), title, FollowMs) == JobOutcome::Failed)
        failPrinting(JobFailed);
}
} // namespace

void printImage(const QPixmap& image)
{
    std::unique_ptr<QPrinter> fresh;
    QPrinter& printer = currentPrinter(fresh);
    const QString chosenFile = printer.outputFileName();
    if (printerTarget()) {
        paintImage(printer, image);
        return;
    }
    if (chosenFile.isEmpty()) {
        printOnPrintServer(printer, image);
        return;
    }
    const QString file = claimPrintFile(chosenFile);
    printer.setOutputFileName(file);
    const auto restore = qScopeGuard([&] { printer.setOutputFileName(chosenFile); });
    try {
        paintImage(printer, image);
    } catch (const Error&) {
        if (QFileInfo(file).size() == 0)
            QFile::remove(file); // the claimed name, left unused
        throw;
    }
}

bool choosePrinter(const std::function<bool(QPrinter&)>& choose)
{
    // A set-up changes its printer only when accepted, so a cancelled one keeps the
    // printer chosen before as it was.
    std::unique_ptr<QPrinter> fresh;
    if (!chosenPrinter())
        fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter* printer = chosenPrinter() ? chosenPrinter().get() : fresh.get();
    if (!choose(*printer))
        return false;
    if (fresh) {
        chosenPrinter() = std::move(fresh);
        // The printer goes with the application, not after it at the program's exit.
        qAddPostRoutine([] { chosenPrinter().reset(); });
    }
    return true;
}

void setPrinterTargetForTesting(std::optional<QString> pdfPath)
{
    printerTarget() = std::move(pdfPath);
    chosenPrinter().reset();
}

} // namespace platform
