#include "clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {

namespace {
bool isImageFormat(const QString& format)
{
    return format.startsWith(QLatin1String("image/")) ||
           format == QLatin1String("application/x-qt-image");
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

template <class Change> void Clipboard::changeItself(Change&& change)
{
    changingItself_ = true;
    change();
    changingItself_ = false;
}

void Clipboard::setText(const QString& text)
{
    changeItself([&] { QGuiApplication::clipboard()->setText(text); });
}

void Clipboard::empty()
{
    changeItself([] { QGuiApplication::clipboard()->setMimeData(new QMimeData); });
}

bool hintMarksSecret(const QByteArray& value)
{
    return value.isEmpty() || value == "secret";
}

} // namespace platform
