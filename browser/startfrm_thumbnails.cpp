// Folder navigation and thumbnail placement in the four rotating cells.
#include "startfrm.h"

#include "platform/error.h"
#include "toolkit/file_list.h"
#include "toolkit/folder_list.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/path_text.h"
#include "toolkit/twips.h"
#include "toolkit/virtual_keys.h"
#include "viewer_settings.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace vistaro {

using toolkit::TwipsRect;

namespace {
constexpr double WideWidths = 5.7;
constexpr double TallHeights = 4.525;

[[noreturn]] void noReferenceSize()
{
    throw platform::Error(platform::errors::Overflow, QStringLiteral("Division by zero"));
}
} // namespace

QString startfrm::CurrentFilePath() const
{
    return toolkit::joinPath(File1->path(), File1->fileName());
}

double startfrm::ThumbnailScale() const
{
    const TwipsRect measured = toolkit::twipsGeometry(Picture2);
    const TwipsRect reference = toolkit::twipsGeometry(Image1);
    const double w = measured.width;
    const double h = measured.height;
    const bool wide = measured.width > float(1.2 * double(measured.height));
    const double divisor = wide ? reference.width : reference.height;
    if (divisor <= 0)
        noReferenceSize();
    const double scale = wide ? w / divisor / WideWidths : h / divisor / TallHeights;
    if (!std::isfinite(scale) || scale <= 0)
        noReferenceSize();
    return scale;
}

void startfrm::FitCell(int i, double scale)
{
    const TwipsRect measured = toolkit::twipsGeometry(Picture2);
    const double w = measured.width;
    const double h = measured.height;
    QWidget* cell = open[i];
    const TwipsRect g = toolkit::twipsGeometry(cell);
    toolkit::setTwipsTop(cell, float(g.top + (g.height - h / scale) / 2));
    toolkit::setTwipsLeft(cell, float(g.left + (g.width - w / scale) / 2));
    toolkit::setTwipsHeight(cell, float(h / scale));
    toolkit::setTwipsWidth(cell, float(w / scale));
}

void startfrm::PlaceThumbnail(bool markBeforeAdvance)
{
    using platform::attempt;
    BrowserState& state = browserState();
    attempt([&] { setPathLabel(CurrentFilePath()); });
    const QString path = pathLabel();
    // A picture is decoded once per placement: every cell takes the measuring box's
    // picture. A file that cannot be loaded leaves the measuring box as it was.
    const bool loaded = attempt([&] { Picture2->setPicture(cellPictures_.reload(path)); });
    double scale = 0;
    const bool scaled = attempt([&] { scale = ThumbnailScale(); });
    if (state.NextCell > 3)
        state.NextCell = 0;
    const int n = state.NextCell;
    if (scaled)
        attempt([&] { FitCell(n, scale); });
    if (n == 0 || loaded)
        open[n]->setPicture(Picture2->picture());
    state.CellTable[n].Path = path;
    toolkit::setPathText(filename[n], path);
    if (markBeforeAdvance)
        MarkCurrentCell();
    state.NextCell = int16_t(state.NextCell + 1);
}

void startfrm::MarkCurrentCell()
{
    const QString current = pathLabel();
    for (int i = 0; i < ActiveCells; ++i) {
        const QString text = toolkit::pathText(filename[i]);
        if (text.compare(current, Qt::CaseInsensitive) == 0) {
            if (!text.isEmpty())
                setNameBoxColor(i, toolkit::PaletteYellow);
        } else {
            setNameBoxColor(i, toolkit::PaletteWhite);
        }
    }
}

void startfrm::onFileMousePress()
{
    File1->setFocus();
    if (File1->listIndex() >= 0)
        PlaceThumbnail();
}

void startfrm::onFileKeyUp(int virtualKey)
{
    namespace keys = toolkit::keys;
    if ((virtualKey == keys::Left || virtualKey == keys::Right) && File1->listIndex() >= 0)
        PlaceThumbnail(true);
}

// Enter on the file list opens its current file full screen, as a click on the cell
// that shows it would; a file not in a cell yet is placed first, as Left and Right do.
void startfrm::onFileEnter()
{
    if (File1->listIndex() < 0)
        return;
    const QString path = CurrentFilePath();
    const BrowserState& state = browserState();
    for (int i = 0; i < ActiveCells; ++i) {
        if (state.CellTable[i].Path == path) {
            OpenCellFullScreen(i);
            return;
        }
    }
    PlaceThumbnail(true);
    OpenCellFullScreen(state.NextCell - 1);
}

} // namespace vistaro
