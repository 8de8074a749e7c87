#include "picture.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "large_buffer.h"
#include "metafile/metafile.h"
#include "platform/error.h"
#include "platform/twips.h"
#include "raster_decoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

namespace platform {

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
    // An image drawn for a high-density screen has more pixels than its size on screen.
    const QSizeF size = image.deviceIndependentSize();
    d->widthTwips = size.width() * twipsPerPixel();
    d->heightTwips = size.height() * twipsPerPixel();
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
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    data_->drawing->draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return out;
}

void Picture::draw(QPainter& painter, const QRectF& target) const
{
    if (!data_)
        return;
    if (data_->drawing)
        data_->drawing->draw(painter, target);
    else
        painter.drawImage(target, data_->image);
}

namespace {
[[noreturn]] void invalidPicture()
{
    throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
}

// The largest file worth reading: a bitmap of MaxPicturePixels at 32 bits and its headers.
constexpr qint64 MaxPictureFileBytes = MaxPicturePixels * 4 + (qint64(1) << 20);

// The whole file in one read, into memory that faults in quickly.
LargeBuffer readPictureFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    const qint64 size = file.size();
    if (size > MaxPictureFileBytes)
        invalidPicture();
    LargeBuffer buffer{std::size_t(size)};
    if (!buffer.data())
        invalidPicture();
    if (file.read(buffer.data(), size) != size)
        throw Error(errors::FileNotFound, QStringLiteral("File not found"));
    return buffer;
}
} // namespace

Picture loadPicture(const QString& path)
{
    const LargeBuffer bytes = readPictureFile(path);
    return decodePicture(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
}

Picture decodePicture(const QByteArray& bytes)
{
    // A metafile keeps its records for drawing at any size, so it gets its own copy of
    // the bytes, which may only be borrowed here.
    if (Metafile::looksLikeMetafile(bytes.left(Metafile::HeadSize)))
        return loadMetafile(QByteArray(bytes.constData(), bytes.size()));
    return Picture::fromImage(decodeRasterPicture(bytes));
}

void savePictureAsBmp(const Picture& picture, const QString& path)
{
    const QImage image = picture.image();
    if (image.isNull())
        invalidPicture();
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(errors::PathNotFound, QStringLiteral("Path not found"));
    // QSaveFile writes beside the target and renames over it only when everything was
    // written, so a full disk leaves the old file (or none), never half a picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !writeBmp(file, image) || !file.commit())
        throw Error(errors::PathFileAccessError, QStringLiteral("Path/File access error"));
}

} // namespace platform
