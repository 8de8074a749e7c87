#include "viewer_settings.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/field_reader.h"
#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/system.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vistaro {

namespace {
// A record is one short line; reading more of a huge or binary file gains nothing.
constexpr qint64 MaxRecordBytes = 64 * 1024;

QByteArray quoted(const QString& text)
{
    QByteArray out = platform::encodeFileName(text);
    out.replace("\"", "\"\"");
    return '"' + out + '"';
}

} // namespace

ViewerSettings& viewerSettings()
{
    static ViewerSettings settings;
    return settings;
}

BrowserState& browserState()
{
    static BrowserState state;
    return state;
}

QString shortestNumber(float value)
{
    char buffer[64];
    // Plain decimal digits, never an exponent (0.0001, not 1e-04), and no more of them
    // than the float needs to be read back exactly.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QStringLiteral("0");
    return QString::fromLatin1(buffer, end - buffer);
}

long slideTimerPeriod(float slideInterval)
{
    const double period = std::floor(double(slideInterval) * 1000.0);
    if (!std::isfinite(period) || period < std::numeric_limits<int32_t>::min() ||
        period > std::numeric_limits<int32_t>::max())
        throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
    return long(period);
}

QByteArray formatSettingsRecord(float slideInterval, int backColorIndex, int loopMode,
                                const QString& folder, int hideFileName)
{
    return shortestNumber(slideInterval).toLatin1() + ',' + QByteArray::number(backColorIndex) +
           ',' + QByteArray::number(loopMode) + ',' + quoted(folder) + ',' +
           QByteArray::number(hideFileName) + "\r\n";
}

void parseSettingsRecord(const QByteArray& bytes, ViewerSettings& settings)
{
    platform::FieldReader reader(bytes);
    const double interval = reader.number();
    if (std::fabs(interval) > std::numeric_limits<float>::max())
        throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
    settings.SlideInterval = float(interval);
    settings.SavedColorIndex = reader.integer();
    settings.LoopMode = reader.integer();
    settings.LastFolder = reader.text();
    settings.HideFileName = reader.integer();
}

void ReadSettingsRecord()
{
    parseSettingsRecord(platform::readFileStart(shell::appPaths().SettingsFilePath, MaxRecordBytes),
                        viewerSettings());
}

void WriteSettingsRecord(const QString& folder)
{
    const ViewerSettings& s = viewerSettings();
    platform::replaceFileContents(shell::appPaths().SettingsFilePath,
                                  formatSettingsRecord(s.SlideInterval,
                                                       browserState().BackColorIndex, s.LoopMode,
                                                       folder, s.HideFileName));
}

ViewerSettings defaultViewerSettings()
{
    return {3, 3, 1, shell::firstFolder(), 0};
}

void WriteDefaultSettings()
{
    const ViewerSettings d = defaultViewerSettings();
    platform::replaceFileContents(shell::appPaths().SettingsFilePath,
                                  formatSettingsRecord(d.SlideInterval, d.SavedColorIndex,
                                                       d.LoopMode, d.LastFolder, d.HideFileName));
}

} // namespace vistaro
