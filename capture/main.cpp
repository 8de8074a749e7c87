#include "startfrm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SNAPRILL"));
    snaprill::startfrm window;
    window.load();
    return QApplication::exec();
}
