#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace snaprill {

// The capture options and file names, as the three-line settings file holds them.
struct CaptureSettings {
    QString BitmapBase;
    QString TextFilePath;
    int16_t PrintFlag = 0;
    int16_t SaveFlag = 0;
    int16_t BothFlag = 0;
    int16_t ClipboardFlag = 0;
    int16_t TextCaptureFlag = 0;
};

// The capture state beside the settings; neither is stored.
struct CaptureState {
    QString BitmapCounter;      // the number of the bitmap file last chosen, "" at start
    int16_t BitmapViewOpen = 0; // 1 while the bitmap viewer was opened with View Bitmap
};

CaptureSettings& captureSettings();
CaptureState& captureState();

// <output folder>/screen, <output folder>/screen.TXT, 0,1,0,0,1: "Save to a file"
// chosen and text capture on. The output folder is the program's own where it is
// portable, and is made when missing.
CaptureSettings defaultCaptureSettings();

// The file as written: the two names unchanged, then the five flags, each line ended
// by CR LF.
QByteArray formatCaptureSettings(const CaptureSettings& settings);
// Lines 1 and 2 are taken whole, so names with commas survive; the flags follow as
// comma- or line-separated numbers, as every earlier file wrote them. Throws
// platform::Error at the first field that cannot be read; the fields before it keep
// their new values.
void parseCaptureSettings(const QByteArray& bytes, CaptureSettings& settings);

void ReadCaptureSettings();
void WriteCaptureSettings();
// Replaces the file with the default lines; the settings in memory stay as they are.
void WriteDefaultCaptureSettings();

} // namespace snaprill
