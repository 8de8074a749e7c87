/*
 * Keeps the exact path in a dynamic property of the control, beside the display form in its text,
 * and compares the two on reading.
 */
#include "path_text.h"

#include "platform/file_names.h"

#include <QLabel>
#include <QLineEdit>
#include <QVariant>

namespace toolkit {

namespace {
constexpr char ExactPath[] = "exactPath";

template <typename Control> void show(Control* control, const QString& path)
{
    control->setProperty(ExactPath, path);
    control->setText(platform::displayFileName(path));
}

// The kept path only while the control still shows it.
template <typename Control> QString read(const Control* control)
{
    const QString shown = control->text();
    const QString exact = control->property(ExactPath).toString();
    // Once the text is edited it no longer matches and is returned itself; the property stays, so
    // restoring the shown text brings the exact path back.
    return shown == platform::displayFileName(exact) ? exact : shown;
}
} // namespace

void setPathText(QLabel* label, const QString& path)
{
    show(label, path);
}
void setPathText(QLineEdit* box, const QString& path)
{
    show(box, path);
}
QString pathText(const QLabel* label)
{
    return read(label);
}
QString pathText(const QLineEdit* box)
{
    return read(box);
}

} // namespace toolkit
