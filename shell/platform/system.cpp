#include "system.h"

#include "error.h"
#include "file_names.h"
#include "files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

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
    // Read from the system as bytes: a folder whose name is not UTF-8 still works.
    char exe[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe);
    if (length <= 0 || length == ssize_t(sizeof exe))
        return QCoreApplication::applicationDirPath();
    const QByteArrayView path(exe, length);
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QStringLiteral("/") : decodeFileName(path.first(slash));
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

namespace {
// user-dirs.dirs holds a handful of short lines.
constexpr qint64 MaxUserDirsBytes = 64 * 1024;

// The value of a NAME=value line: a quoted one ends at its closing quote, and a
// backslash takes the next character as it is, as the shell that reads the file would.
QByteArray assignedValue(QByteArrayView value)
{
    const bool quoted = value.startsWith('"');
    if (quoted)
        value = value.sliced(1);
    QByteArray out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (quoted && value[i] == '"')
            break;
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out += value[i];
    }
    return quoted ? out : out.trimmed();
}

QString homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    return home.isEmpty() ? QDir::homePath() : decodeFileName(home);
}
} // namespace

QString picturesFolderFromUserDirs(QByteArrayView lines, const QString& home)
{
    const QByteArrayView key = "XDG_PICTURES_DIR";
    const QByteArrayView homeVariable = "$HOME";
    QString folder;
    const QList<QByteArray> all = QByteArray(lines.data(), lines.size()).split('\n');
    for (const QByteArray& whole : all) {
        QByteArrayView line = QByteArrayView(whole).trimmed();
        if (!line.startsWith(key))
            continue;
        line = line.sliced(key.size()).trimmed();
        if (!line.startsWith('='))
            continue;
        const QByteArray value = assignedValue(line.sliced(1).trimmed());
        // A later line replaces an earlier one; a relative folder is not valid there.
        if (value.startsWith(homeVariable) &&
            (value.size() == homeVariable.size() || value[homeVariable.size()] == '/'))
            folder = home + decodeFileName(value.sliced(homeVariable.size()));
        else if (value.startsWith('/'))
            folder = decodeFileName(value);
        else
            continue;
        folder = QDir::cleanPath(folder);
    }
    return folder;
}

QString userPicturesFolder()
{
    const QString home = homeFolder();
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    QString config = decodeFileName(qgetenv("XDG_CONFIG_HOME"));
    if (QDir::isRelativePath(config))
        config = home + QStringLiteral("/.config");
    QByteArray lines;
    attempt([&] {
        lines = readFileStart(config + QStringLiteral("/user-dirs.dirs"), MaxUserDirsBytes);
    });
    const QString named = picturesFolderFromUserDirs(lines, home);
    return named.isEmpty() ? QDir::cleanPath(home + QStringLiteral("/Pictures")) : named;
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
