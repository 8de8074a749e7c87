#pragma once

#include "platform/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform {
class Line;
}

namespace vistaro {

class startfrm;

// The setup dialog: slide interval, loop mode, hiding the file name and the background
// colour. Each control changes the setting in memory at once; only Save writes the
// settings file and repaints the windows. Its creation reads the settings record, so the
// values in effect after it was created are the stored ones.
class Form4 : public platform::Form {
    Q_OBJECT
public:
    explicit Form4(startfrm& browser);

    void setIntervalText(const QString& text);
    QString intervalText() const;
    void setSwatchColor(int paletteIndex);
    int swatchColor() const;

    // Handlers, callable directly.
    void CheckInterval();
    void NextSwatchColor();
    void Save();
    void Cancel();
    void PrintSetup();

    QLabel* Label1;
    QLineEdit* Text1;
    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QCheckBox* Check1;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* Command1;
    QPushButton* Command2;
    platform::Line* Line1;
    QPushButton* Command3;

    static constexpr float DesignInnerWidth = 3495;
    static constexpr float DesignInnerHeight = 4350;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void compose();
    void connectHandlers();
    void load();

    startfrm& browser_;
};

} // namespace vistaro
