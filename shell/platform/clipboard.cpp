#include "clipboard.h"

#include "error.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace platform {

namespace {
bool isImageFormat(const QString& format)
{
    return format.startsWith(QLatin1String("image/")) ||
           format == QLatin1String("application/x-qt-image");
}

[[noreturn]] void noPicture()
{
    throw Error(errors::InvalidPicture, QStringLiteral("Invalid picture"));
}
} // namespace

Clipboard::Clipboard()
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { stale_ = true; });
}

Clipboard& clipboard()
{
    static Clipboard* instance = new Clipboard; // lives as long as the application's clipboard
    return *instance;
}

void Clipboard::refresh()
{
    if (!stale_)
        return;
    // Cleared first: a change announced while this read waits for the owner makes the
    // next question read again.
    stale_ = false;
    hasText_ = false;
    hasBitmap_ = false;
    text_.clear();
    // Null after clear() on some platforms.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QStringList formats = data->formats();
    hasBitmap_ = std::any_of(formats.begin(), formats.end(), isImageFormat);
    hasText_ = data->hasText();
    if (hasText_)
        text_ = data->text();
}

bool Clipboard::hasText()
{
    refresh();
    return hasText_;
}

QString Clipboard::text()
{
    refresh();
    return text_;
}

bool Clipboard::hasBitmap()
{
    refresh();
    return hasBitmap_;
}

Picture Clipboard::picture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        noPicture();
    QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) {
        // A format Qt does not map to its own image type may still decode.
        for (const QString& format : data->formats()) {
            if (format.startsWith(QLatin1String("image/")) &&
                image.loadFromData(data->data(format)))
                break;
        }
    }
    if (image.isNull())
        noPicture();
    return Picture::fromImage(std::move(image));
}

void Clipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void Clipboard::empty()
{
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
}

} // namespace platform
