#include "startfrm.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/vistaro.png")));
    vistaro::startfrm window;
    window.load();
    return QApplication::exec();
}
