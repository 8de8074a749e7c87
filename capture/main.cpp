#include "startfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SNAPRILL"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/snaprill.png")));
    snaprill::startfrm window;
    window.load();
    return QApplication::exec();
}
