#pragma once

#include <QLabel>

namespace toolkit {

// A label whose caption marks its access letter with "&" ("&&" shows one "&"): the
// letter after the marker is underlined and the marker itself is not shown.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

private:
    QString caption_;
};

// The caption as rich text: "&x" underlines x, "&&" is one "&", everything else is
// shown as written (line feeds break the line).
QString accessKeyMarkup(const QString& caption);

} // namespace toolkit
