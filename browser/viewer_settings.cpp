#include "viewer_settings.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/system.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <limits>

namespace vistaro {

namespace {
// A record is one short line; reading more of a huge or binary file gains nothing.
constexpr qint64 MaxRecordBytes = 64 * 1024;

[[noreturn]] void inputPastEnd()
{
    throw platform::Error(platform::errors::InputPastEnd, QStringLiteral("Input past end of file"));
}

[[noreturn]] void typeMismatch()
{
    throw platform::Error(13, QStringLiteral("Type mismatch"));
}

// Reads comma-separated fields the way the settings record was written: numbers end at
// a comma or the line end, a text in double quotes may hold commas and doubled quotes.
class RecordReader {
public:
    explicit RecordReader(const QByteArray& bytes) : bytes_(bytes) {}

    double number()
    {
        const QByteArray token = plainToken();
        double value = 0;
        const char* first = token.constData();
        const char* last = first + token.size();
        if (token.isEmpty())
            typeMismatch();
        const auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last || !std::isfinite(value))
            typeMismatch();
        return value;
    }

    int16_t integer()
    {
        const double rounded = std::nearbyint(number()); // halves to even, as stored integers round
        if (rounded < std::numeric_limits<int16_t>::min() ||
            rounded > std::numeric_limits<int16_t>::max())
            throw platform::Error(platform::errors::Overflow, QStringLiteral("Overflow"));
        return int16_t(rounded);
    }

    QString text()
    {
        skipBlanks();
        if (atEnd())
            inputPastEnd();
        if (bytes_[pos_] != '"')
            return QString::fromUtf8(plainToken());
        ++pos_;
        QByteArray out;
        for (;;) {
            if (atEnd() || isLineEnd(bytes_[pos_]))
                inputPastEnd();
            const char c = bytes_[pos_++];
            if (c != '"') {
                out += c;
                continue;
            }
            if (!atEnd() && bytes_[pos_] == '"') {
                out += '"';
                ++pos_;
                continue;
            }
            break;
        }
        skipBlanks();
        endField();
        return QString::fromUtf8(out);
    }

private:
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
    bool atEnd() const { return pos_ >= bytes_.size(); }
    void skipBlanks()
    {
        while (!atEnd() && (bytes_[pos_] == ' ' || bytes_[pos_] == '\t'))
            ++pos_;
    }

    QByteArray plainToken()
    {
        skipBlanks();
        if (atEnd())
            inputPastEnd();
        const qsizetype start = pos_;
        while (!atEnd() && bytes_[pos_] != ',' && !isLineEnd(bytes_[pos_]))
            ++pos_;
        QByteArray token = bytes_.mid(start, pos_ - start).trimmed();
        endField();
        return token;
    }

    // Steps over the delimiter after a field: a comma, or a line end (CR LF as one).
    void endField()
    {
        if (atEnd())
            return;
        if (bytes_[pos_] == ',') {
            ++pos_;
        } else if (bytes_[pos_] == '\r') {
            ++pos_;
            if (!atEnd() && bytes_[pos_] == '\n')
                ++pos_;
        } else if (bytes_[pos_] == '\n') {
            ++pos_;
        }
    }

    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

QByteArray quoted(const QString& text)
{
    QByteArray out = text.toUtf8();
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
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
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
    RecordReader reader(bytes);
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
    QFile file(shell::appPaths().SettingsFilePath);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Error(platform::errors::FileNotFound, QStringLiteral("File not found"));
    const QByteArray bytes = file.read(MaxRecordBytes);
    parseSettingsRecord(bytes, viewerSettings());
}

void WriteSettingsRecord(const QString& folder)
{
    const ViewerSettings& s = viewerSettings();
    platform::replaceFileContents(shell::appPaths().SettingsFilePath,
                                  formatSettingsRecord(s.SlideInterval,
                                                       browserState().BackColorIndex, s.LoopMode,
                                                       folder, s.HideFileName));
}

void WriteDefaultSettings()
{
    platform::replaceFileContents(shell::appPaths().SettingsFilePath,
                                  formatSettingsRecord(3, 3, 1, platform::programFolder(), 0));
}

} // namespace vistaro
