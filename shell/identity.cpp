#include "identity.h"

#include "platform/dialogs.h"
#include "platform/system.h"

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
    platform::messageBox(NoApplicationMessage);
}

void ResolveAppPaths()
{
    AppPaths& paths = appPaths();
    paths.WindowsFolder = queryFolder(platform::windowsFolderQuery);
    paths.SystemFolder = queryFolder(platform::systemFolderQuery);
    QString folder = platform::programFolder();
    if (folder.endsWith(Separator))
        folder.chop(1);
    paths.ProgramFolder = folder;
    paths.BaseName =
        appIdentity().FileName.left(std::max<qsizetype>(0, appIdentity().FileName.size() - 3));
    paths.HelpFilePath = paths.ProgramFolder + Separator + paths.BaseName + QStringLiteral("hlp");
    paths.SettingsFilePath =
        paths.ProgramFolder + Separator + paths.BaseName + QStringLiteral("INI");
}

} // namespace shell
