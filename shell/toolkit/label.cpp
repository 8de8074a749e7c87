/*
 * Turns a caption with access-key marks into rich text for display, while the label keeps the
 * caption as given for reading back.
 */
#include "label.h"

namespace toolkit {

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
}

void Label::setCaption(const QString& caption)
{
    caption_ = caption;
    setText(accessKeyMarkup(caption));
}

QString accessKeyMarkup(const QString& caption)
{
    QString markup;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        QString letter = caption[i];
        bool underlined = false;
        // A single "&" at the very end has no letter after it, so it is shown as itself.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            letter = caption[++i];
            underlined = letter != QLatin1String("&");
        }
        letter = letter == QLatin1String("\n") ? QStringLiteral("<br>") : letter.toHtmlEscaped();
        markup += underlined ? QStringLiteral("<u>%1</u>").arg(letter) : letter;
    }
    return markup;
}

} // namespace toolkit
