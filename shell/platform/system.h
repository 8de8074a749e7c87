#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace platform {

// The folder that holds the running program, as the system reports it ("/" at the
// root, otherwise without a trailing separator).
QString programFolder();

// True when the folder exists and this user cannot create files in it.
bool folderIsReadOnly(const QString& folder);
// The user's own folder for a program's files, $XDG_DATA_HOME/<name> (normally
// ~/.local/share/<name>), created when missing.
QString userDataFolder(const QString& name);

// The user's pictures folder as the desktop names it: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (normally ~/.config/user-dirs.dirs), as xdg-user-dir
// reads it, else ~/Pictures. Whether the folder exists is not checked.
QString userPicturesFolder();
// The folder that the lines of a user-dirs.dirs file give XDG_PICTURES_DIR, with a
// leading $HOME replaced by home; empty when they give none, or only a relative one.
QString picturesFolderFromUserDirs(QByteArrayView lines, const QString& home);

// The Windows and system folder queries: write into the caller's buffer and return
// the number of characters written. Linux has neither folder, so both write nothing.
int windowsFolderQuery(char* buffer, int size);
int systemFolderQuery(char* buffer, int size);

// Ends the program at once: no window receives a closing event, nothing is saved.
[[noreturn]] void endProgram();

// Thrown by the test stand-in for endProgram(); deliberately not a platform::Error,
// so no handler that swallows failures can swallow the end of the program.
struct ProgramEnded {};

// Test seams, set in-process only.
void setProgramFolderForTesting(const QString& folder);     // empty = the real folder
void setEndProgramForTesting(std::function<void()> action); // empty = really end

} // namespace platform
