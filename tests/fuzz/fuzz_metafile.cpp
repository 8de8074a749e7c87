// Feeds arbitrary bytes to the metafile parser and draws whatever it accepts, at a fixed
// size and at the file's natural size (bounded, so a fuzzed size cannot exhaust memory).
#include "pictures/metafile/metafile.h"
#include "platform/error.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts need a GUI application
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::attempt([&] {
        const auto metafile = pictures::Metafile::parse(
            QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (const QSize s :
             {QSize(64, 48), QSize(std::clamp(int(metafile->widthTwips() / 15), 1, 256),
                                   std::clamp(int(metafile->heightTwips() / 15), 1, 256))}) {
            QImage image(s, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            metafile->draw(painter, QRectF(QPointF(0, 0), QSizeF(s)));
        }
    });
    return 0;
}
