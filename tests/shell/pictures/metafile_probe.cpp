#include "metafile_probe.h"

#include "pictures/metafile/metafile.h"

namespace {
constexpr int Tolerance = 24;
}

QImage renderMetafile(const QByteArray& bytes, QSize size)
{
    return pictures::loadMetafile(bytes).rendered(size).convertToFormat(QImage::Format_RGB32);
}

QString mismatches(const QImage& image, const Probes& probes)
{
    QString out;
    for (const Probe& p : probes) {
        const QColor got = image.pixelColor(p.at);
        if (std::abs(got.red() - p.colour.red()) > Tolerance ||
            std::abs(got.green() - p.colour.green()) > Tolerance ||
            std::abs(got.blue() - p.colour.blue()) > Tolerance)
            out += QStringLiteral("at (%1,%2) %3 instead of %4; ")
                       .arg(p.at.x())
                       .arg(p.at.y())
                       .arg(got.name(), p.colour.name());
    }
    return out;
}

QRect inkBounds(const QImage& image)
{
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                r |= QRect(x, y, 1, 1);
    return r;
}
