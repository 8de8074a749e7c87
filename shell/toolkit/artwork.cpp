#include "artwork.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cmath>

namespace toolkit {

namespace {
constexpr int PointerSize = 32;
constexpr int PointerTip = 1; // the arrows are drawn with their tip at (1, 1)

QString resourceOf(const QString& name)
{
    return QStringLiteral(":/artwork/") + name + QStringLiteral(".svg");
}

qreal screenDensity()
{
    return qApp ? qApp->devicePixelRatio() : 1.0;
}
} // namespace

QImage renderArtwork(const QString& svgFile, int size)
{
    QSvgRenderer renderer(svgFile);
    if (!renderer.isValid() || size <= 0)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

QImage artworkImage(const QString& name, int logicalSize)
{
    const qreal density = screenDensity();
    QImage image = renderArtwork(resourceOf(name), int(std::ceil(logicalSize * density)));
    image.setDevicePixelRatio(density);
    return image;
}

QIcon artworkIcon(const QString& name)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(renderArtwork(resourceOf(name), size)));
    return icon;
}

QCursor artworkCursor(const QString& name)
{
    return QCursor(QPixmap::fromImage(artworkImage(name, PointerSize)), PointerTip, PointerTip);
}

} // namespace toolkit
