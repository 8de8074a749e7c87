/*
 * Grabs a window's contents as a picture for the printer, taking just the central widget of a main
 * window that has one.
 */
#include "print_window.h"

#include "platform/printer.h"

#include <QMainWindow>
#include <QPixmap>

namespace toolkit {

namespace {
QWidget* clientArea(QWidget* window)
{
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}
} // namespace

void printWindowImage(QWidget* window)
{
    platform::printImage(clientArea(window)->grab());
}

} // namespace toolkit
