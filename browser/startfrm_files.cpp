// The main window's keys, and the rename and delete of the current file that they and
// the full-screen view share.
#include "startfrm.h"

#include "form2.h"
#include "identity.h"
#include "platform/error.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/system.h"
#include "toolkit/dialogs.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/path_text.h"
#include "toolkit/virtual_keys.h"
#include "viewer_settings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vistaro {

using platform::attempt;
namespace keys = toolkit::keys;

const QString startfrm::NoFileSelectedMessage = QStringLiteral("No file is selected!");
const QString startfrm::RenameFailedMessage =
    QStringLiteral("The file %1 could not be renamed to %2: %3.");
const QString startfrm::DeleteFailedMessage =
    QStringLiteral("The file %1 could not be deleted: %2.");

QString startfrm::DeleteQuestion(const QString& path)
{
    return QStringLiteral("Do you really want to delete this file, ") +
           platform::displayFileName(path) + QStringLiteral(", permanently?");
}

namespace {
void warn(const QString& text)
{
    toolkit::messageBox(text, toolkit::msgbox::Exclamation, shell::appIdentity().Title);
}
} // namespace

// Both the path label and the full-screen view's name label show the current file. The
// view is created first, so its creation cannot put another path in the label.
void startfrm::showCurrentPath(const QString& path)
{
    Form2& view = form2();
    setPathLabel(path);
    view.setLabelText(path);
}

// A refused rename is reported and leaves every label and cell on the old name; a
// cancelled dialog changes nothing and shows nothing.
void startfrm::renameCurrentFile(const QString& preset)
{
    if (pathLabel().isEmpty()) {
        warn(NoFileSelectedMessage);
        return;
    }
    toolkit::FileDialogRequest request;
    request.kind = toolkit::FileDialogRequest::Kind::Save;
    request.fileName = platform::displayFileName(preset);
    request.cancelError = true;
    QString renamed;
    try {
        renamed = toolkit::dialogs().fileDialog(request);
    } catch (const platform::Error&) {
        return;
    }
    const QString old = pathLabel();
    // The dialog shows the name as the lists do; taken back unchanged, it names the
    // same file.
    if (renamed.isEmpty() || renamed == old || renamed == platform::displayFileName(old))
        return;
    try {
        platform::renameFile(old, renamed);
    } catch (const platform::Error& refusal) {
        warn(RenameFailedMessage.arg(old, renamed, refusal.description()));
        return;
    }
    attempt([&] { File1->refresh(); });
    BrowserState& state = browserState();
    for (int i = 0; i < ActiveCells; ++i) {
        if (toolkit::pathText(filename[i]).compare(old, Qt::CaseInsensitive) == 0) {
            toolkit::setPathText(filename[i], renamed);
            state.CellTable[i].Path = renamed;
        }
    }
    showCurrentPath(renamed);
}

// A file the system refuses to delete is reported, and the cells, the labels and the
// file list stay as they were.
void startfrm::deleteCurrentFile()
{
    const QString path = pathLabel();
    if (path.isEmpty()) {
        warn(NoFileSelectedMessage);
        return;
    }
    const int answer = toolkit::messageBox(DeleteQuestion(path),
                                           toolkit::msgbox::YesNo | toolkit::msgbox::Question,
                                           shell::appIdentity().Title);
    if (answer != toolkit::msgbox::Yes)
        return;
    try {
        platform::deleteFile(path);
    } catch (const platform::Error& refusal) {
        warn(DeleteFailedMessage.arg(path, refusal.description()));
        return;
    }
    form2().Image1->setPicture(pictures::Picture());
    attempt([&] { File1->setPath(Dir1->path()); });
    BrowserState& state = browserState();
    for (int i = 0; i < CellCount; ++i) {
        if (toolkit::pathText(filename[i]).compare(path, Qt::CaseInsensitive) == 0) {
            open[i]->setPicture(pictures::Picture());
            filename[i]->clear();
            state.CellTable[i].Path.clear();
        }
    }
    showCurrentPath(QString());
}

// The key is tested alone, whatever Shift, Ctrl or Alt; it still reaches the focused
// control afterwards.
void startfrm::onKeyDown(int virtualKey)
{
    switch (virtualKey) {
    case keys::F4:
        platform::endProgram();
    case keys::F7:
        attempt([&] { renameCurrentFile(pathLabel()); });
        break;
    case keys::Delete:
        attempt([&] { deleteCurrentFile(); });
        break;
    case keys::F1:
        showHelpContents();
        break;
    default:
        break;
    }
}

void startfrm::previewKeyPress(QKeyEvent* event)
{
    onKeyDown(toolkit::virtualKeyCode(event->key()));
}

} // namespace vistaro
