#include "raster_decoder.h"

#include "bmp_reader.h"
#include "platform/error.h"
#include "size_bounds.h"

#include <QDeadlineTimer>
#include <QImageReader>
#include <QtEndian>
#include <cstring>

namespace pictures {

namespace {
constexpr int IconDirectorySize = 6;
constexpr int IconEntrySize = 16;
constexpr int StandardIconWidth = 32;

// Qt's limit is in MiB of decoded pixels; a picture of 16 bits a channel takes eight bytes
// a pixel.
constexpr int QtAllocationLimitMiB = int((ForeignPicturePixels * 8 + (1 << 20) - 1) >> 20);

// The bytes of a picture for Qt's readers, which stop with an error once the time is up:
// a compressed file of a megabyte can take seconds to unpack, and the window waits. No
// QBuffer: some of Qt's readers take a QBuffer's bytes directly instead of reading them.
class TimedBytes : public QIODevice {
public:
    TimedBytes(QByteArrayView bytes, QDeadlineTimer deadline) : bytes_(bytes), deadline_(deadline)
    {
        open(QIODevice::ReadOnly);
    }
    bool timedOut() const { return timedOut_; }
    qint64 size() const override { return bytes_.size(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (deadline_.hasExpired()) {
            timedOut_ = true;
            return -1;
        }
        const qint64 n = std::min(maxSize, qint64(bytes_.size()) - pos());
        if (n <= 0)
            return 0;
        std::memcpy(data, bytes_.data() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView bytes_;
    QDeadlineTimer deadline_;
    bool timedOut_ = false;
};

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
    return decodeRasterPicture(bytes, QDeadlineTimer(ForeignDecodeMs));
}

QImage decodeRasterPicture(QByteArrayView bytes, QDeadlineTimer deadline)
{
    if (std::optional<QImage> bitmap = decodeBmp(bytes))
        return std::move(*bitmap);

    QImageReader::setAllocationLimit(QtAllocationLimitMiB);
    TimedBytes device(bytes, deadline);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const int icon = preferredIconImage(bytes);
    if (icon > 0)
        reader.jumpToImage(icon);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > ForeignPicturePixels)
        invalidPicture();
    if (!declaredSizeFits(bytes, size))
        invalidPicture();
    QImage image = reader.read();
    // Some readers give what they decoded before the bytes stopped: not the picture.
    if (image.isNull() || device.timedOut() ||
        qint64(image.width()) * image.height() > ForeignPicturePixels)
        invalidPicture();
    return image;
}

} // namespace pictures
