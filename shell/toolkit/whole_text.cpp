/*
 * Shrinks a line edit's font until its text fits the width inside the box. A helper object, owned
 * by the box as its QObject child, refits whenever the text changes or the box is resized. Each
 * fit starts from the point size the box had when the helper was made, so shorter text gets the
 * larger font back.
 */
#include "whole_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace toolkit {

namespace {
constexpr double Step = 0.25;
constexpr double Smallest = 6;
// The line edit's own margin on each side of its text, and its cursor.
constexpr int TextMargin = 2;
constexpr int CursorWidth = 1;

double roomFor(const QLineEdit* box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const QMargins margins = box->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * TextMargin - CursorWidth;
}

class WholeText : public QObject {
public:
    WholeText(QLineEdit* box) : QObject(box), box_(box), ownSize_(box->font().pointSizeF())
    {
        connect(box, &QLineEdit::textChanged, this, &WholeText::fit);
        box->installEventFilter(this);
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            fit();
        // The filter just watches; returning false lets the box handle the event itself.
        return false;
    }

private:
    void fit()
    {
        QFont font = box_->font();
        font.setPointSizeF(ownSize_);
        const QString text = box_->text();
        const double room = roomFor(box_);
        // From 12 points it tries 11.75, 11.5 and so on; at 6 it stops, even if the text is still
        // too wide.
        while (font.pointSizeF() > Smallest && QFontMetricsF(font).horizontalAdvance(text) > room)
            font.setPointSizeF(font.pointSizeF() - Step);
        if (font != box_->font())
            box_->setFont(font);
    }

    QLineEdit* box_;
    double ownSize_;
};
} // namespace

void keepTextWhole(QLineEdit* box)
{
    new WholeText(box);
}

} // namespace toolkit
