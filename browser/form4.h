#pragma once

#include "toolkit/form.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace toolkit {
class Line;
}

namespace vistaro {

class startfrm;

// The setup dialog: slide interval, loop mode, hiding the file name and the background
// colour. Each control changes the setting in memory at once; only Save writes the
// settings file and repaints the windows. Its creation reads the settings record, so the
// values in effect after it was created are the stored ones.
class Form4 : public toolkit::Form {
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

    // Null until built: the event filter compares against them while the children are
    // being created.
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QCheckBox* Check1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    toolkit::Line* Line1 = nullptr;
    QPushButton* Command3 = nullptr;

    static const QString SaveFailedMessage;

    static constexpr float DesignInnerWidth = 3495;
    static constexpr float DesignInnerHeight = 4350;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void compose();
    void connectHandlers();
    void load();

    startfrm& browser_;
};

} // namespace vistaro
