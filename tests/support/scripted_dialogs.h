#pragma once

#include "toolkit/dialogs.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <optional>

struct ShownBox {
    QString text;
    int style = 0;
    QString title;
};

// Stands in for every dialog while it lives: records each message box and file dialog
// shown and returns the queued answers. A dialog nobody queued an answer for fails the
// running test.
class ScriptedDialogs final : public toolkit::Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void answerNextMessage(int answer) { messageAnswers_.enqueue(answer); }
    void chooseNextFile(const QString& fileName) { fileAnswers_.enqueue(fileName); }
    void cancelNextFileDialog() { fileAnswers_.enqueue(std::nullopt); }
    void answerNextPrinterSetup(bool accept) { printerAnswers_.enqueue(accept); }
    bool allAnswersUsed() const
    {
        return messageAnswers_.isEmpty() && fileAnswers_.isEmpty() && printerAnswers_.isEmpty();
    }

    QList<ShownBox> messages;
    QList<ShownBox> shownMessages; // the ones that did not wait for an answer
    QList<toolkit::FileDialogRequest> fileDialogs;

    int messageBox(const QString& text, int style, const QString& title) override;
    void showMessage(const QString& text, int style, const QString& title) override
    {
        shownMessages.append({text, style, title});
    }
    QString fileDialog(const toolkit::FileDialogRequest& request) override;
    bool printerSetup() override;

private:
    QQueue<int> messageAnswers_;
    QQueue<std::optional<QString>> fileAnswers_;
    QQueue<bool> printerAnswers_;
};
