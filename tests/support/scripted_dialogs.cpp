/*
 * Feeds the toolkit's dialogs from queues that a test fills beforehand, first in, first out.
 * QTest::qFail only records a failure and returns, so a method that finds its queue empty must
 * still end the call itself, with a refusing result or an exception.
 */
#include "scripted_dialogs.h"

#include "platform/error.h"

#include <QTest>

ScriptedDialogs::ScriptedDialogs()
{
    toolkit::setDialogsForTesting(this);
}

// Clears the hook instead of putting an earlier one back, so two instances must not overlap.
ScriptedDialogs::~ScriptedDialogs()
{
    toolkit::setDialogsForTesting(nullptr);
}

int ScriptedDialogs::messageBox(const QString& text, int style, const QString& title)
{
    messages.append({text, style, title});
    if (messageAnswers_.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + text), __FILE__,
                     __LINE__);
        return toolkit::msgbox::Cancel;
    }
    return messageAnswers_.dequeue();
}

QString ScriptedDialogs::fileDialog(const toolkit::FileDialogRequest& request)
{
    fileDialogs.append(request);
    if (fileAnswers_.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected file dialog: ") + request.title),
                     __FILE__, __LINE__);
        throw platform::Error(platform::errors::DialogCancelled, QStringLiteral("Cancel"));
    }
    // A queued nullopt stands for a cancelled dialog, which either throws or hands back the
    // request's own file name, depending on cancelError.
    const std::optional<QString> answer = fileAnswers_.dequeue();
    if (answer)
        return *answer;
    if (request.cancelError)
        throw platform::Error(platform::errors::DialogCancelled,
                              QStringLiteral("Cancel was selected."));
    return request.fileName;
}

bool ScriptedDialogs::printerSetup()
{
    if (printerAnswers_.isEmpty()) {
        QTest::qFail("unexpected printer set-up dialog", __FILE__, __LINE__);
        return false;
    }
    return printerAnswers_.dequeue();
}
