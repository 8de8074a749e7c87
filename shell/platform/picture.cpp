/*
 * Holds a picture either as pixels or as a vector drawing, together with its size in twips, and
 * loads and saves such pictures. Both factories fill a shared Data block; a Picture without one is
 * empty and answers with zero sizes and null images. Loading looks at the first bytes of the file
 * to choose between the metafile reader and Qt's image reader. Saving goes through image(), which
 * turns a drawing into pixels first.
 */
#include "picture.h"

#include "error.h"
#include "metafile.h"
#include "twips.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

namespace platform
{

struct Picture::Data {
    QImage image;
    std::shared_ptr<const VectorDrawing> drawing;
    double widthTwips = 0;
    double heightTwips = 0;
};

Picture Picture::fromImage(QImage image)
{
    Picture p;
    if (image.isNull())
        return p;
    auto d = std::make_shared<Data>();
    // The size is taken before the image is moved away below. At 96 dpi a width of 100 pixels
    // gives 1500 twips.
    d->widthTwips = image.width() * twipsPerPixel();
    d->heightTwips = image.height() * twipsPerPixel();
    d->image = std::move(image);
    p.data_ = std::move(d);
    return p;
}

Picture Picture::fromVector(std::shared_ptr<const VectorDrawing> drawing, double widthTwips,
                            double heightTwips)
{
    Picture p;
    auto d = std::make_shared<Data>();
    d->drawing = std::move(drawing);
    d->widthTwips = widthTwips;
    d->heightTwips = heightTwips;
    p.data_ = std::move(d);
    return p;
}

bool Picture::isVector() const
{
    return data_ && data_->drawing;
}
double Picture::widthTwips() const
{
    return data_ ? data_->widthTwips : 0;
}
double Picture::heightTwips() const
{
    return data_ ? data_->heightTwips : 0;
}

QSize Picture::naturalPixelSize() const
{
    if (!data_)
        return {};
    if (!data_->drawing)
        return data_->image.size();
    // A tiny drawing still gets one pixel: 4 twips at 15 per pixel round to 0, which is raised to
    // 1.
    return {std::max(1, twipsToPixels(data_->widthTwips)),
            std::max(1, twipsToPixels(data_->heightTwips))};
}

QImage Picture::image() const
{
    if (!data_)
        return {};
    if (!data_->drawing)
        return data_->image;
    return rendered(naturalPixelSize());
}

QImage Picture::rendered(QSize size) const
{
    if (!data_ || size.isEmpty())
        return {};
    if (!data_->drawing) {
        if (size == data_->image.size())
            return data_->image;
        return data_->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // A drawing need not cover its whole area, so the new image, whose pixels start undefined, is
    // filled with white first.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    data_->drawing->draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

namespace
{
[[noreturn]] void invalidPicture()
{
    throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
}
} // namespace

Picture loadPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    // Peeking leaves the read position at the start, so whichever reader follows gets the whole
    // file.
    if (Metafile::looksLikeMetafile(file.peek(Metafile::HeadSize)))
        return loadMetafile(file.readAll());
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        invalidPicture();
    return Picture::fromImage(std::move(image));
}

void savePictureAsBmp(const Picture& picture, const QString& path)
{
    QImage image = picture.image();
    if (image.isNull())
        invalidPicture();
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit())
        throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
}

} // namespace platform
