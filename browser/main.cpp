#include "platform/artwork.h"
#include "startfrm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(platform::artworkIcon(QStringLiteral("vistaro")));
    vistaro::startfrm window;
    window.load();
    return QApplication::exec();
}
