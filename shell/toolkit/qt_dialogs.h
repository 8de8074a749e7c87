#pragma once

#include "dialogs.h"

namespace toolkit {

// The real dialogs: Qt's message box, file dialog and printer set-up.
class QtDialogs final : public Dialogs {
public:
    int messageBox(const QString& text, int style, const QString& title) override;
    void showMessage(const QString& text, int style, const QString& title) override;
    QString fileDialog(const FileDialogRequest& request) override;
    bool printerSetup() override;
};

// Translates "Text (*.txt)|*.txt" into Qt's "Text (*.txt)" filter list.
QString qtFileFilter(const QString& filter);

// Printer set-up in Qt's printer dialog: the printer accepted there is the current
// printer for the rest of the run. Returns whether one was accepted.
bool choosePrinterInteractively();

} // namespace toolkit
