// Renders one of the programs' drawings to a square PNG, for the desktop's icon theme.
// Usage: render_artwork DRAWING.svg SIZE OUT.png

#include "toolkit/artwork.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool sized = false;
    const int size = args.size() == 4 ? args[2].toInt(&sized) : 0;
    if (!sized || size <= 0) {
        QTextStream(stderr) << "usage: render_artwork DRAWING.svg SIZE OUT.png\n";
        return 2;
    }
    const QImage image = toolkit::renderArtwork(args[1], size);
    if (image.isNull() || !image.save(args[3], "PNG")) {
        QTextStream(stderr) << "render_artwork: cannot render " << args[1] << " to " << args[3]
                            << "\n";
        return 1;
    }
    return 0;
}
