// The proportional layout: every control keeps its design place as fractions of the
// window's inner area.
#include "startfrm.h"

#include "platform/error.h"
#include "toolkit/file_list.h"
#include "toolkit/image_box.h"
#include "toolkit/twips.h"
#include "viewer_settings.h"

#include <QScreen>
#include <QWidget>

namespace vistaro {

using toolkit::TwipsRect;

void startfrm::CaptureLayout()
{
    const float sw = innerWidthTwips();
    const float sh = innerHeightTwips();
    for (size_t k = 0; k < controls_.size(); ++k) {
        const LayoutEntry& entry = controls_[k];
        if (entry.kind == ControlKind::Skipped)
            continue;
        const TwipsRect g = toolkit::twipsGeometry(static_cast<QWidget*>(entry.control));
        ControlRatio& ratio = ControlRatios[k];
        ratio.WidthRatio = g.width / sw;
        ratio.TopRatio = g.top / sh;
        ratio.LeftRatio = g.left / sw;
        if (entry.kind != ControlKind::FixedHeight)
            ratio.HeightRatio = g.height / sh;
    }
}

void startfrm::ApplyLayout()
{
    ApplyLayout(innerWidthTwips(), innerHeightTwips());
}

void startfrm::ApplyLayout(float sw, float sh)
{
    if (ControlRatios.size() == controls_.size()) {
        for (size_t k = 0; k < controls_.size(); ++k) {
            const LayoutEntry& entry = controls_[k];
            if (entry.kind == ControlKind::Skipped || entry.kind == ControlKind::Fixed)
                continue;
            auto* control = static_cast<QWidget*>(entry.control);
            const ControlRatio& ratio = ControlRatios[k];
            TwipsRect g = toolkit::twipsGeometry(control);
            g.left = ratio.LeftRatio * sw;
            g.top = ratio.TopRatio * sh;
            g.width = ratio.WidthRatio * sw;
            if (entry.kind != ControlKind::FixedHeight)
                g.height = ratio.HeightRatio * sh;
            platform::attempt([&] { toolkit::setTwipsGeometry(control, g); });
        }
    }
    RefitCells();
}

void startfrm::RefitCells()
{
    // Copies kept for another screen may be too small to draw here: read the files again.
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize();
    if (keptForDensity_ != 0 &&
        (keptForScreen_ != screenSize || keptForDensity_ != devicePixelRatioF()))
        cellPictures_.clear();
    for (int i = 0; i < ActiveCells; ++i) {
        const QString& path = browserState().CellTable[i].Path;
        if (path.size() < 2)
            continue;
        // A file gone since it was shown is re-fitted with the picture the cell still
        // holds; a minimised window with no reference size leaves the cell as it is.
        const bool loaded =
            platform::attempt([&] { Picture2->setPicture(cellPictures_.load(path)); });
        if (!loaded && !open[i]->picture().isNull())
            Picture2->setPicture(open[i]->picture());
        platform::attempt([&] {
            FitCell(i, ThumbnailScale());
            open[i]->setPicture(Picture2->picture());
        });
    }
}

void startfrm::innerResized()
{
    ApplyLayout();
}

} // namespace vistaro
