#include "capture_settings.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/field_reader.h"
#include "platform/file_names.h"
#include "platform/files.h"

namespace snaprill {

namespace {
// The file holds two names and five small numbers; reading further into a huge or
// binary file gains nothing.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

QString settingsFilePath()
{
    return shell::appPaths().SettingsFilePath;
}
} // namespace

CaptureSettings& captureSettings()
{
    static CaptureSettings settings;
    return settings;
}

CaptureState& captureState()
{
    static CaptureState state;
    return state;
}

CaptureSettings defaultCaptureSettings()
{
    // Installed, the default captures go to a folder of their own in the user's pictures,
    // made the first time the defaults are taken. One that cannot be made is no failure
    // here: the first capture into it fails and asks for another place.
    const QString folder = shell::appPaths().OutputFolder;
    platform::makeFolders(folder);
    CaptureSettings d;
    d.BitmapBase = folder + QStringLiteral("/screen");
    d.TextFilePath = folder + QStringLiteral("/screen.TXT");
    d.SaveFlag = 1;
    d.TextCaptureFlag = 1;
    return d;
}

QByteArray formatCaptureSettings(const CaptureSettings& s)
{
    QByteArray out = platform::encodeFileName(s.BitmapBase) + "\r\n" +
                     platform::encodeFileName(s.TextFilePath) + "\r\n";
    for (int16_t flag : {s.PrintFlag, s.SaveFlag, s.BothFlag, s.ClipboardFlag})
        out += QByteArray::number(flag) + ',';
    return out + QByteArray::number(s.TextCaptureFlag) + "\r\n";
}

void parseCaptureSettings(const QByteArray& bytes, CaptureSettings& settings)
{
    platform::FieldReader reader(bytes);
    settings.BitmapBase = reader.line();
    settings.TextFilePath = reader.line();
    for (int16_t* flag : {&settings.PrintFlag, &settings.SaveFlag, &settings.BothFlag,
                          &settings.ClipboardFlag, &settings.TextCaptureFlag})
        *flag = reader.integerOrZero();
}

void ReadCaptureSettings()
{
    parseCaptureSettings(platform::readFileStart(settingsFilePath(), MaxSettingsBytes),
                         captureSettings());
}

void WriteCaptureSettings()
{
    platform::replaceFileContents(settingsFilePath(), formatCaptureSettings(captureSettings()));
}

void WriteDefaultCaptureSettings()
{
    platform::replaceFileContents(settingsFilePath(),
                                  formatCaptureSettings(defaultCaptureSettings()));
}

} // namespace snaprill
