#include "platform/held_keys.h"
#include "platform/window_system.h"
#include "startfrm.h"
#include "toolkit/artwork.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::preferX11WhereReachable();
    QApplication app(argc, argv);
    platform::reportHeldKeysOnce();
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(toolkit::artworkIcon(QStringLiteral("vistaro")));
    vistaro::startfrm window;
    window.load();
    return QApplication::exec();
}
