#include "printer.h"

#include "error.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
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

[[noreturn]] void failPrinting()
{
    throw Error(errors::PrinterError, QStringLiteral("Printer error"));
}

// The printer the next job goes to: the test target, else the one chosen in printer
// set-up, else the system's default; failure when none can be used.
QPrinter& currentPrinter(std::unique_ptr<QPrinter>& fresh)
{
    if (printerTarget()) {
        if (printerTarget()->isEmpty())
            failPrinting();
        fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
        fresh->setOutputFormat(QPrinter::PdfFormat);
        fresh->setOutputFileName(*printerTarget());
        return *fresh;
    }
    if (chosenPrinter()) {
        if (!chosenPrinter()->isValid())
            failPrinting();
        return *chosenPrinter();
    }
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        failPrinting();
    fresh = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!fresh->isValid())
        failPrinting();
    return *fresh;
}
} // namespace

void printImage(const QPixmap& image)
{
    std::unique_ptr<QPrinter> fresh;
    QPrinter& printer = currentPrinter(fresh);
    QPainter painter;
    if (!painter.begin(&printer))
        failPrinting();
    const QRect page = painter.viewport();
    QSize size = image.size();
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    if (!painter.end())
        failPrinting();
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
