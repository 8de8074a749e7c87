#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace toolkit {

// A file path shown in a label or a text box as the file lists show names (stray bytes
// of a name that is not UTF-8 as the Latin-1 letters they most likely were), while the
// exact path, bytes and all, is kept for the file operations that read it back. Text
// put there another way (typed, or set directly) reads back as it is.
void setPathText(QLabel* label, const QString& path);
void setPathText(QLineEdit* box, const QString& path);
QString pathText(const QLabel* label);
QString pathText(const QLineEdit* box);

} // namespace toolkit
