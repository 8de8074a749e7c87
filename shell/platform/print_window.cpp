/*
 * Prints a picture of a window's contents; for a main window with a central widget, menus and bars
 * are left out.
 */
#include "print_window.h"

#include "printer.h"

#include <QMainWindow>
#include <QPixmap>

namespace platform {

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
    printImage(clientArea(window)->grab());
}

} // namespace platform
