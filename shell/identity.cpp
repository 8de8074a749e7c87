#include "identity.h"

#include "platform/files.h"
#include "platform/system.h"
#include "toolkit/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <functional>

namespace shell {

namespace {
struct IdentityRow {
    int number;
    const char* title;
    const char* versionText;
    const char* fileName;
    const char* helpKeyword;
};

constexpr std::array<IdentityRow, 2> IdentityTable = {{
    {BrowserApplication, "VISTARO W95&NT", " Ver. 4.00", "vistaro.EXE", "CONTENTS"},
    {CaptureApplication, "SNAPRILL W95 and NT", " Ver. 7.00", "snaprill.EXE", "contents"},
}};

constexpr int FolderBufferSize = 145;

// Asks a folder query into a fresh buffer of NULs and keeps what it wrote.
QString queryFolder(const std::function<int(char*, int)>& query)
{
    std::array<char, FolderBufferSize> buffer{};
    const int written = query(buffer.data(), FolderBufferSize);
    if (written <= 0 || written > FolderBufferSize)
        return {};
    return QString::fromUtf8(buffer.data(), written);
}

const QString Separator = QStringLiteral("/");

QString withoutTrailingSeparator(QString folder)
{
    if (folder.endsWith(Separator))
        folder.chop(1);
    return folder;
}

QString baseName()
{
    const QString& fileName = appIdentity().FileName;
    return fileName.left(std::max<qsizetype>(0, fileName.size() - 3));
}

// "vistaro.EXE" gives vistaro: the name of the program's shared and per-user folders.
QString programName()
{
    return appIdentity().FileName.section(QLatin1Char('.'), 0, 0);
}

// Where the program keeps what it writes and where it finds its help file.
struct Placement {
    QString home;
    QString helpFolder;
    QString firstFolder;
    QString outputFolder;
};

// A portable program keeps everything in its own folder. Installed from a package
// (executable in <prefix>/bin, help in <prefix>/share/<program>), or in a folder the
// user cannot write, it writes into the user's own data folder instead.
Placement placement()
{
    const QString folder = platform::programFolder();
    const QString shared = QDir::cleanPath(folder + QStringLiteral("/../share/") + programName());
    const bool packaged =
        !programName().isEmpty() &&
        QFileInfo::exists(shared + Separator + baseName() + QStringLiteral("hlp"));
    if (!packaged && !platform::folderIsReadOnly(folder))
        return {folder, folder, folder, folder};
    // The data folder is hidden: pictures made and browsed belong in the user's pictures
    // folder, where the browser's folder list finds them.
    const QString pictures = platform::userPicturesFolder();
    return {platform::userDataFolder(programName()), packaged ? shared : folder,
            platform::isFolder(pictures) ? pictures : QDir::homePath(),
            QDir::cleanPath(pictures + Separator + programName())};
}
} // namespace

AppIdentity& appIdentity()
{
    static AppIdentity identity;
    return identity;
}

AppPaths& appPaths()
{
    static AppPaths paths;
    return paths;
}

void SelectAppIdentity(int number)
{
    for (const IdentityRow& row : IdentityTable) {
        if (row.number == number) {
            appIdentity() = {QString::fromUtf8(row.title), QString::fromUtf8(row.versionText),
                             QString::fromUtf8(row.fileName), QString::fromUtf8(row.helpKeyword)};
            return;
        }
    }
    toolkit::messageBox(NoApplicationMessage);
}

QString programHome()
{
    return placement().home;
}

QString firstFolder()
{
    return placement().firstFolder;
}

void ResolveAppPaths()
{
    AppPaths& paths = appPaths();
    paths.WindowsFolder = queryFolder(platform::windowsFolderQuery);
    paths.SystemFolder = queryFolder(platform::systemFolderQuery);
    const Placement place = placement();
    paths.ProgramFolder = withoutTrailingSeparator(place.home);
    paths.BaseName = baseName();
    paths.HelpFilePath = withoutTrailingSeparator(place.helpFolder) + Separator + paths.BaseName +
                         QStringLiteral("hlp");
    paths.SettingsFilePath =
        paths.ProgramFolder + Separator + paths.BaseName + QStringLiteral("INI");
    paths.OutputFolder = withoutTrailingSeparator(place.outputFolder);
}

} // namespace shell
