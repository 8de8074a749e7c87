#include "startfrm.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("SNAPRILL"));
    // The window deletes itself when closed.
    auto* window = new snaprill::startfrm;
    if (!window->load())
        return 0;
    return QApplication::exec();
}
