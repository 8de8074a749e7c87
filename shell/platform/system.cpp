#include "system.h"

#include <QCoreApplication>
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
