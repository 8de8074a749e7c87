#include "system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}
std::function<void()>& endProgramOverride()
{
    static std::function<void()> action;
    return action;
}
} // namespace

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    return QCoreApplication::applicationDirPath();
}

bool folderIsReadOnly(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !info.isWritable();
}

QString userDataFolder(const QString& name)
{
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = QDir::cleanPath(base + QLatin1Char('/') + name);
    QDir().mkpath(folder);
    return folder;
}

int windowsFolderQuery(char*, int)
{
    return 0;
}
int systemFolderQuery(char*, int)
{
    return 0;
}

void endProgram()
{
    if (endProgramOverride()) {
        endProgramOverride()();
        throw ProgramEnded{};
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

void setProgramFolderForTesting(const QString& folder)
{
    programFolderOverride() = folder;
}
void setEndProgramForTesting(std::function<void()> action)
{
    endProgramOverride() = std::move(action);
}

} // namespace platform
