#include "capture_settings.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/files.h"

#include <QFile>
#include <cmath>
#include <limits>

namespace snaprill {

namespace {
// The file holds two names and five small numbers; reading further into a huge or
// binary file gains nothing.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

[[noreturn]] void inputPastEnd()
{
    throw platform::Error(platform::errors::InputPastEnd, QStringLiteral("Input past end of file"));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

class SettingsReader {
public:
    explicit SettingsReader(const QByteArray& bytes) : bytes_(bytes) {}

    // A whole line, leading blanks skipped as the field reader always did.
    QString line()
    {
        skipBlanks();
        if (atEnd())
            inputPastEnd();
        const qsizetype start = pos_;
        while (!atEnd() && !isLineEnd(bytes_[pos_]))
            ++pos_;
        const QString text = QString::fromUtf8(bytes_.mid(start, pos_ - start));
        skipLineEnd();
        return text;
    }

    // A number field, ended by a comma or a line end; rounded to a 16-bit integer.
    int16_t integer()
    {
        skipBlanks();
        if (atEnd())
            inputPastEnd();
        const qsizetype start = pos_;
        while (!atEnd() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
            ++pos_;
        const QByteArray token = bytes_.mid(start, pos_ - start).trimmed();
        if (!atEnd() && bytes_[pos_] == ',')
            ++pos_;
        else
            skipLineEnd();
        bool ok = false;
        const double value = token.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw platform::Error(13, QStringLiteral("Type mismatch"));
        const double rounded = std::nearbyint(value);
        if (rounded < std::numeric_limits<int16_t>::min() ||
            rounded > std::numeric_limits<int16_t>::max())
            throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
        return int16_t(rounded);
    }

private:
    bool atEnd() const { return pos_ >= bytes_.size(); }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(bytes_[pos_]))
            ++pos_;
    }
    // CR LF, a lone CR or a lone LF.
    void skipLineEnd()
    {
        if (!atEnd() && bytes_[pos_] == '\r')
            ++pos_;
        if (!atEnd() && bytes_[pos_] == '\n')
            ++pos_;
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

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
    const QString folder = shell::appPaths().ProgramFolder;
    CaptureSettings d;
    d.BitmapBase = folder + QStringLiteral("/screen");
    d.TextFilePath = folder + QStringLiteral("/screen.TXT");
    d.SaveFlag = 1;
    d.TextCaptureFlag = 1;
    return d;
}

QByteArray formatCaptureSettings(const CaptureSettings& s)
{
    QByteArray out = s.BitmapBase.toUtf8() + "\r\n" + s.TextFilePath.toUtf8() + "\r\n";
    for (int16_t flag : {s.PrintFlag, s.SaveFlag, s.BothFlag, s.ClipboardFlag})
        out += QByteArray::number(flag) + ',';
    return out + QByteArray::number(s.TextCaptureFlag) + "\r\n";
}

void parseCaptureSettings(const QByteArray& bytes, CaptureSettings& settings)
{
    SettingsReader reader(bytes);
    settings.BitmapBase = reader.line();
    settings.TextFilePath = reader.line();
    for (int16_t* flag : {&settings.PrintFlag, &settings.SaveFlag, &settings.BothFlag,
                          &settings.ClipboardFlag, &settings.TextCaptureFlag})
        *flag = reader.integer();
}

void ReadCaptureSettings()
{
    QFile file(settingsFilePath());
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(platform::errors::FileNotFound, QStringLiteral("File not found"));
    parseCaptureSettings(file.read(MaxSettingsBytes), captureSettings());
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
