#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace vistaro {

// The viewing settings, as the one-line settings file holds them.
struct ViewerSettings {
    float SlideInterval = 0;
    int16_t SavedColorIndex = 0;
    int16_t LoopMode = 0;
    QString LastFolder;
    int16_t HideFileName = 0;
};

inline constexpr int CellCount = 20;
inline constexpr int ActiveCells = 4; // only cells 0 to 3 receive pictures

struct CellEntry {
    QString Path;
    int16_t HomeLeft = 0;
    int16_t HomeTop = 0;
    int16_t HomeWidth = 0;
    int16_t HomeHeight = 0;
};

// The browser's run-time state beside the settings.
struct BrowserState {
    int16_t BackColorIndex = 0;
    std::array<CellEntry, CellCount> CellTable{};
    int16_t NextCell = 0;
    int16_t SelectedCell = 0;
    int16_t SlideIndex = 0;
    int16_t ShowLoops = 0;
    int16_t MenuShowActive = 0;
};

ViewerSettings& viewerSettings();
BrowserState& browserState();

// Reads the five fields of the settings file in order into viewerSettings(); throws
// platform::Error at the first field that cannot be read (the earlier ones keep their
// new values, the later ones their old ones).
void ReadSettingsRecord();
// Replaces the settings file with the current settings and the given folder.
void WriteSettingsRecord(const QString& folder);
// The default record: 3,3,1,"<program folder>",0.
ViewerSettings defaultViewerSettings();
// Replaces the settings file with the default record.
void WriteDefaultSettings();

// The record as the file holds it, CR LF included.
QByteArray formatSettingsRecord(float slideInterval, int backColorIndex, int loopMode,
                                const QString& folder, int hideFileName);
// Parses the record into settings, field by field, with the failure rule above.
void parseSettingsRecord(const QByteArray& bytes, ViewerSettings& settings);

// A number in its shortest form with a point: 3, 2.5, 0.5.
QString shortestNumber(float value);
// Whole part of (interval x 1000) as a timer period; throws on overflow.
long slideTimerPeriod(float slideInterval);

} // namespace vistaro
