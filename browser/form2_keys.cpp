// The full-screen view's keys: stepping, holding and resuming the show, zoom, colour,
// leaving.
#include "form2.h"

#include "platform/error.h"
#include "startfrm.h"
#include "toolkit/file_list.h"
#include "toolkit/image_box.h"
#include "toolkit/palette.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"
#include "toolkit/virtual_keys.h"
#include "viewer_settings.h"

#include <QLabel>

namespace vistaro {

using platform::attempt;

namespace keys = toolkit::keys;

namespace {
int16_t showLoopsForLoopMode()
{
    return viewerSettings().LoopMode == 1 ? 1 : 0;
}
} // namespace

void Form2::onKeyDown(int virtualKey)
{
    BrowserState& state = browserState();
    switch (virtualKey) {
    case keys::F1:
        browser_.showHelpContents();
        break;
    case keys::F7:
        attempt([&] { browser_.renameCurrentFile(labelText()); });
        break;
    case keys::Pause:
        if (Timer1->isEnabled()) {
            Timer1->setEnabled(false);
            setLabelColor(toolkit::PaletteYellow);
        } else {
            Timer1->setEnabled(true);
            setLabelColor(toolkit::PaletteWhite);
        }
        break;
    case keys::Delete:
        attempt([&] { browser_.deleteCurrentFile(); });
        break;
    case keys::F2:
        nextBackgroundColour();
        break;
    case keys::Left:
        previousPicture();
        break;
    case keys::Up:
        Timer1->setEnabled(true);
        state.MenuShowActive = 1;
        state.ShowLoops = showLoopsForLoopMode();
        setLabelColor(toolkit::PaletteWhite);
        break;
    case keys::Right:
        state.ShowLoops = showLoopsForLoopMode();
        AdvanceSlide();
        break;
    case keys::Down:
        Timer1->setEnabled(false);
        setLabelColor(toolkit::PaletteYellow);
        break;
    case keys::PageUp:
        zoom(1.1);
        break;
    case keys::PageDown:
        zoom(0.9);
        break;
    case keys::Escape:
        // Leaves the view as a click on the picture does, for a user without a mouse.
        CloseFullScreen(false);
        break;
    case keys::Home:
        Image1->setStretch(false);
        CentreOnScreen();
        break;
    default:
        break;
    }
}

// Each press multiplies the current box again; there is no limit either way.
void Form2::zoom(double factor)
{
    Image1->setStretch(true);
    attempt([&] {
        const toolkit::TwipsRect box = toolkit::twipsGeometry(Image1);
        toolkit::setTwipsWidth(Image1, float(box.width * factor));
        toolkit::setTwipsHeight(Image1, float(box.height * factor));
    });
    CentreOnScreen();
}

void Form2::nextBackgroundColour()
{
    BrowserState& state = browserState();
    state.BackColorIndex = int16_t(state.BackColorIndex + 1);
    if (state.BackColorIndex > 15)
        state.BackColorIndex = 0;
    attempt([&] { browser_.setBackColorIndex(state.BackColorIndex); });
    attempt([&] { setBackColorIndex(state.BackColorIndex); });
    attempt([] { WriteSettingsRecord(viewerSettings().LastFolder); });
}

// SlideIndex points one past the picture shown, so stepping back two shows the one
// before it, wrapping from the first picture to the last.
int previousSlideIndex(int slideIndex, int count)
{
    const int index = slideIndex - 2;
    if (index == -1)
        return count - 1;
    if (index == -2)
        return count - 2;
    return index;
}

void Form2::previousPicture()
{
    BrowserState& state = browserState();
    state.SlideIndex = int16_t(previousSlideIndex(state.SlideIndex, browser_.File1->listCount()));
    state.ShowLoops = showLoopsForLoopMode();
    AdvanceSlide();
}

} // namespace vistaro
