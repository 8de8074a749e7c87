#include "raster_decoder.h"

#include "bmp_reader.h"
#include "platform/error.h"
#include "size_bounds.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace pictures {

namespace {
constexpr int IconDirectorySize = 6;
constexpr int IconEntrySize = 16;
constexpr int StandardIconWidth = 32;

// Qt's limit is in MiB of decoded pixels at four bytes a pixel.
constexpr int QtAllocationLimitMiB = int(MaxPicturePixels * 4 / (1024 * 1024));

[[noreturn]] void invalidPicture()
{
    throw platform::Error(platform::errors::InvalidPicture, QStringLiteral("Invalid picture"));
}
} // namespace

int preferredIconImage(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    if (bytes.size() < IconDirectorySize || qFromLittleEndian<quint16>(p) != 0)
        return -1;
    const quint16 type = qFromLittleEndian<quint16>(p + 2);
    const int count = qFromLittleEndian<quint16>(p + 4);
    if ((type != 1 && type != 2) || count == 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = IconDirectorySize + qsizetype(i) * IconEntrySize;
        if (entry + IconEntrySize > bytes.size())
            break;
        if (p[entry] == StandardIconWidth)
            return i;
    }
    return 0;
}

QImage decodeRasterPicture(QByteArrayView bytes)
{
    if (std::optional<QImage> bitmap = decodeBmp(bytes))
        return std::move(*bitmap);

    QImageReader::setAllocationLimit(QtAllocationLimitMiB);
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const int icon = preferredIconImage(bytes);
    if (icon > 0)
        reader.jumpToImage(icon);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPicturePixels)
        invalidPicture();
    if (!declaredSizeFits(bytes, size))
        invalidPicture();
    QImage image = reader.read();
    if (image.isNull())
        invalidPicture();
    return image;
}

} // namespace pictures
