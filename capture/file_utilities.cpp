// The Utilities menu: where captures are written, and deleting them. Every command
// works through the file dialog; a cancelled dialog ends it with nothing more changed.
#include "capture_settings.h"
#include "identity.h"
#include "platform/error.h"
#include "platform/files.h"
#include "startfrm.h"
#include "toolkit/dialogs.h"

#include <QFile>
#include <optional>

namespace snaprill {

namespace {
using toolkit::FileDialogRequest;

const QString SaveAsTitle = QStringLiteral("Save As");
const QString TextFilter = QStringLiteral("Text (*.txt)|*.txt");
const QString PicturesFilter = QStringLiteral("Pictures(*.bmp)|*.bmp");
const QString BitmapFilter = QStringLiteral("Bitmap (*.bmp)|*.bmp");
// The base's name, its separator included, may have this many characters.
constexpr int MaxBaseNameWithSeparator = 7;
constexpr int LastGroupNumber = 99;

bool cancelled(const platform::Error& error)
{
    return error.number() == platform::errors::DialogCancelled;
}

void showError(const platform::Error& error)
{
    toolkit::messageBox(error.description(), toolkit::msgbox::OkOnly);
}

int askYesNo(const QString& question)
{
    return toolkit::messageBox(question, toolkit::msgbox::YesNo | toolkit::msgbox::Question,
                               shell::appIdentity().Title);
}

// Both names go back to their defaults, in memory and in a fresh default file.
void restoreDefaultNames(bool deleteSettingsFile)
{
    if (deleteSettingsFile)
        QFile::remove(shell::appPaths().SettingsFilePath);
    const CaptureSettings defaults = defaultCaptureSettings();
    captureSettings().BitmapBase = defaults.BitmapBase;
    captureSettings().TextFilePath = defaults.TextFilePath;
    platform::attempt([] { WriteDefaultCaptureSettings(); });
}

// The number of characters of the base's own name with its separator, counted from
// the end and stopping as soon as the limit is passed.
int baseNameLength(const QString& base)
{
    int count = 0;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        if (++count > MaxBaseNameWithSeparator || base[i] == QLatin1Char('/'))
            break;
    }
    return count;
}

// The delete commands' dialog: the chosen file, or nothing when the dialog was
// cancelled or failed (its error is shown) or no file was chosen.
std::optional<QString> chooseFileToDelete(const QString& title, const QString& preset,
                                          const QString& filter)
{
    try {
        QString chosen =
            toolkit::fileDialog({FileDialogRequest::Kind::Open, title, preset, filter, true});
        if (!chosen.isEmpty())
            return chosen;
    } catch (const platform::Error& error) {
        if (!cancelled(error))
            showError(error);
    }
    return std::nullopt;
}

// Linux tells SHOT1.bmp from SHOT1.BMP, where the group's own system did not: the group
// takes every spelling of the extension (".BMP", ".bmp", ".Bmp" ...), while the base and
// the number are matched as they are.
QStringList bitmapExtensionSpellings()
{
    const QString lower = QStringLiteral(".bmp");
    QStringList spellings;
    for (int capitals = 0; capitals < 8; ++capitals) {
        QString spelling = lower;
        for (int letter = 0; letter < 3; ++letter)
            if (capitals & (1 << letter))
                spelling[letter + 1] = spelling[letter + 1].toUpper();
        spellings << spelling;
    }
    return spellings;
}

void deleteSingleFile(const QString& title, const QString& preset, const QString& filter)
{
    const std::optional<QString> chosen = chooseFileToDelete(title, preset, filter);
    // Deleting is the last step: a file that cannot be deleted is left as it is.
    if (chosen && askYesNo(texts::DeleteQuestion.arg(*chosen)) == toolkit::msgbox::Yes)
        QFile::remove(*chosen);
}
} // namespace

QString StripPictureExtension(const QString& name)
{
    const QString rest = name.left(qMax<qsizetype>(0, name.size() - 3));
    return rest.endsWith(QLatin1Char('.')) ? rest.chopped(1) : name;
}

bool startfrm::ChangeTextFile()
{
    // A failing step other than the dialog's cancel puts the default names back, shows
    // the error and the command goes on with the next step.
    const auto step = [](auto&& action) {
        try {
            action();
            return true;
        } catch (const platform::Error& error) {
            if (cancelled(error))
                return false;
            restoreDefaultNames(error.number() == platform::errors::InvalidFileName);
            showError(error);
            return true;
        }
    };
    step([] { ReadCaptureSettings(); });
    ApplyOutputOptions();
    QString chosen;
    if (!step([&] {
            chosen = toolkit::fileDialog({FileDialogRequest::Kind::Save, SaveAsTitle,
                                          captureSettings().TextFilePath, TextFilter, true});
        }))
        return false;
    if (!chosen.isEmpty())
        captureSettings().TextFilePath = chosen;
    step([] { WriteCaptureSettings(); });
    return true;
}

bool startfrm::ChangeBitmapBase()
{
    // A failure other than a cancel starts the command over from the default names,
    // once: a second one could only repeat.
    for (int round = 0; round < 2; ++round) {
        try {
            chooseBitmapBase();
            return true;
        } catch (const platform::Error& error) {
            if (cancelled(error))
                return false;
            restoreDefaultNames(true);
        }
    }
    return false;
}

// Asks for a name until one follows the rule; throws platform::Error at the first
// failing step, the dialog's cancel included.
void startfrm::chooseBitmapBase()
{
    ReadCaptureSettings();
    ApplyOutputOptions();
    CaptureSettings& settings = captureSettings();
    QString preset = settings.BitmapBase;
    int status = 0;
    for (;;) {
        const QString rule =
            status > 1 ? texts::BitmapRuleBroken + QStringLiteral("\n\n") + texts::BitmapRule
                       : texts::BitmapRule;
        toolkit::messageBox(rule, toolkit::msgbox::OkOnly, shell::appIdentity().Title);
        QString chosen = toolkit::fileDialog(
            {FileDialogRequest::Kind::Save, SaveAsTitle, preset, PicturesFilter, true});
        // The dialog opens again on the name it returned.
        preset = chosen;
        if (chosen.isEmpty() || chosen == settings.BitmapBase) {
            // The current base again: numbering goes on where it was.
            WriteCaptureSettings();
            return;
        }
        chosen = StripPictureExtension(chosen);
        if (chosen.isEmpty() ||
            (chosen.back() >= QLatin1Char('0') && chosen.back() <= QLatin1Char('9'))) {
            status = 2;
            continue;
        }
        if (const int length = baseNameLength(chosen); length > MaxBaseNameWithSeparator) {
            preset = chosen;
            status = length;
            continue;
        }
        captureState().BitmapCounter = QStringLiteral("0");
        settings.BitmapBase = chosen;
        WriteCaptureSettings();
        return;
    }
}

void startfrm::DeleteTextFile()
{
    deleteSingleFile(QStringLiteral("Delete Single .txt File"), captureSettings().TextFilePath,
                     TextFilter);
}

void startfrm::DeleteBitmapFile()
{
    deleteSingleFile(QStringLiteral("Delete Single Bitmap File"), captureSettings().BitmapBase,
                     BitmapFilter);
}

void startfrm::DeleteBitmapGroup()
{
    const std::optional<QString> chosen =
        chooseFileToDelete(QStringLiteral("Delete All Bitmap Files in The Group"),
                           captureSettings().BitmapBase, PicturesFilter);
    if (!chosen)
        return;
    // The group of the file picked, which need not be the current base.
    const QString group = StripPictureExtension(*chosen);
    const QString question = texts::DeleteGroupQuestion.arg(group + QStringLiteral("1.BMP"),
                                                            group + QStringLiteral("99.BMP"));
    if (askYesNo(question) != toolkit::msgbox::Yes)
        return;
    // Missing numbers are skipped without a word.
    const QStringList extensions = bitmapExtensionSpellings();
    for (int n = 1; n <= LastGroupNumber; ++n) {
        const QString numbered = group + QString::number(n);
        for (const QString& extension : extensions)
            platform::attempt([&] { platform::deleteFile(numbered + extension); });
    }
}

} // namespace snaprill
