#pragma once

#include <QString>

namespace shell {

struct AppIdentity {
    QString Title;
    QString VersionText;
    QString FileName;
    QString HelpKeyword; // the help file's topic that help opens at
};

struct AppPaths {
    QString WindowsFolder;
    QString SystemFolder;
    QString ProgramFolder;
    QString BaseName;
    QString HelpFilePath;
    QString SettingsFilePath;
    // Where the program's default output goes (the capture program's numbered pictures
    // and text file): the program folder where it is portable, the folder named after the
    // program in the user's pictures folder where it is installed. Not made here.
    QString OutputFolder;
};

// The process-wide records, filled once at start-up.
AppIdentity& appIdentity();
AppPaths& appPaths();

inline constexpr int CaptureApplication = 1;
inline constexpr int BrowserApplication = 2;

// Fills AppIdentity from the table row of the number; a number without a row shows
// "No application" and changes nothing.
void SelectAppIdentity(int number);
void ResolveAppPaths();

// The folder that holds the program, or the user's own folder that stands in for it
// when the program cannot write beside itself (see ResolveAppPaths). Needs the identity.
QString programHome();

// The folder a first start shows: the program's own folder where it is portable; where
// it is installed or read-only, the user's pictures folder, or the home folder when there
// is none.
QString firstFolder();

inline const QString NoApplicationMessage = QStringLiteral("No application");

} // namespace shell
