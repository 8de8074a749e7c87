// libFuzzer entry for the picture decoders: any bytes must decode or fail with
// platform::Error, never crash; a decoded picture must scale, its saved bitmap must
// decode to the same pixels, and the bytes read from a file must give what they give in
// memory (bitmaps are read from files by a path of their own).
#include "pictures/bmp_reader.h"
#include "pictures/bmp_writer.h"
#include "pictures/picture.h"
#include "platform/error.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <variant>

namespace {
// Larger pictures are decoded but not saved again: the round trip would only repeat the
// same rows at a slower pace.
constexpr qint64 RoundTripPixels = 1 << 20;

void checkRoundTrip(const QImage& image)
{
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    if (!pictures::writeBmp(saved, image))
        std::abort();
    const QImage again = pictures::decodePicture(saved.data()).image();
    const QImage::Format straight = QImage::Format_ARGB32;
    QImage expected = image.convertToFormat(straight);
    if (!expected.hasAlphaChannel() || again.format() == QImage::Format_RGB32)
        expected = expected.convertToFormat(QImage::Format_RGB32);
    if (again.convertToFormat(expected.format()) != expected)
        std::abort();
}

// What the bytes give when loaded from a file: the picture, or the error number.
std::variant<QImage, int> fromFile(const QByteArray& bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    file.close();
    try {
        return pictures::loadPicture(path).image();
    } catch (const platform::Error& e) {
        return e.number();
    }
}

// Whether our own bitmap decoder made the picture: Qt's readers of other formats may leave
// pixels uninitialised, so only the size of their pictures can be compared.
bool ownDecoder(const QByteArray& bytes)
{
    try {
        return bytes.startsWith("BM") && pictures::decodeBmp(bytes).has_value();
    } catch (const platform::Error&) {
        return false;
    }
}

bool sameOutcome(const std::variant<QImage, int>& a, const std::variant<QImage, int>& b,
                 bool comparePixels)
{
    if (a.index() != b.index())
        return false;
    if (a.index() == 1)
        return std::get<1>(a) == std::get<1>(b);
    const QImage& x = std::get<0>(a);
    const QImage& y = std::get<0>(b);
    return comparePixels ? x == y : x.size() == y.size() && x.format() == y.format();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt finds its image format plugins through the application object.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::variant<QImage, int> inMemory;
    try {
        const pictures::Picture picture = pictures::decodePicture(bytes);
        const QImage image = picture.image();
        (void)picture.rendered(QSize(7, 5));
        if (qint64(image.width()) * image.height() <= RoundTripPixels)
            checkRoundTrip(image);
        inMemory = image;
    } catch (const platform::Error& e) {
        inMemory = e.number(); // a refused picture is an expected outcome
    }
    if (!sameOutcome(fromFile(bytes), inMemory, ownDecoder(bytes)))
        std::abort();
    return 0;
}
