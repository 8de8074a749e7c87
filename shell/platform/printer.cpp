#include "printer.h"

#include "error.h"

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace platform {

namespace {
std::optional<QString>& printerTarget()
{
    static std::optional<QString> target;
    return target;
}

QString& chosenPrinterName()
{
    static QString name;
    return name;
}

[[noreturn]] void failPrinting()
{
    throw Error(errors::PrinterError, QStringLiteral("Printer error"));
}

// The printer the next job goes to, or failure when none can be used.
void configurePrinter(QPrinter& printer)
{
    if (printerTarget()) {
        if (printerTarget()->isEmpty())
            failPrinting();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*printerTarget());
        return;
    }
    QPrinterInfo info = chosenPrinterName().isEmpty()
                            ? QPrinterInfo::defaultPrinter()
                            : QPrinterInfo::printerInfo(chosenPrinterName());
    if (info.isNull())
        failPrinting();
    printer.setPrinterName(info.printerName());
    if (!printer.isValid())
        failPrinting();
}

QWidget* clientArea(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}
} // namespace

void printWindowImage(QWidget* window)
{
    QPrinter printer(QPrinter::HighResolution);
    configurePrinter(printer);
    const QPixmap image = clientArea(window)->grab();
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

bool choosePrinterInteractively()
{
    QPrinter printer;
    if (!chosenPrinterName().isEmpty())
        printer.setPrinterName(chosenPrinterName());
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosenPrinterName() = printer.printerName();
    return true;
}

void setPrinterTargetForTesting(std::optional<QString> pdfPath)
{
    printerTarget() = std::move(pdfPath);
}

} // namespace platform
