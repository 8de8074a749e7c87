#pragma once

#include "platform/form.h"

class QLineEdit;

namespace vistaro {

// The setup dialog. Its creation reads the settings record, so the values in effect
// after it was created are the stored ones.
class Form4 : public platform::Form {
    Q_OBJECT
public:
    Form4();

    void setIntervalText(const QString& text);
    QString intervalText() const;
    void setSwatchColor(int paletteIndex);

    QLineEdit* Text1;
    QLineEdit* Text2;
};

} // namespace vistaro
