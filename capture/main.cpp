#include "startfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SNAPRILL"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/snaprill.png")));
    snaprill::startfrm window;
    if (!window.load())
        return 0; // another copy runs: end silently
    return QApplication::exec();
}
