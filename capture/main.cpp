#include "platform/window_system.h"
#include "startfrm.h"
#include "toolkit/artwork.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    platform::preferX11WhereReachable();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SNAPRILL"));
    QApplication::setWindowIcon(toolkit::artworkIcon(QStringLiteral("snaprill")));
    snaprill::startfrm window;
    if (!window.load())
        return 0; // another copy runs: end silently
    return QApplication::exec();
}
