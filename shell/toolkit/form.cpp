/*
 * Gives windows a client size kept in twips beside the pixel geometry, along with placement, state
 * codes and a look at keys ahead of the focused control. A filter on the client widget turns its
 * resizes into twips and calls innerResized. A second filter, on the application while key preview
 * is on, feeds previewKey, which picks out a key's first delivery for the virtual handlers. An
 * accepted close or destroyWindow sets destroyed_, which also ends previewing.
 */
#include "form.h"

#include "palette.h"
#include "platform/screen_units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <functional>

namespace toolkit {

namespace {
// Only observes: eventFilter returns false whatever the callback did, so the event still goes on
// to its target.
class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(std::function<void(QObject*, QEvent*)> see, QObject* parent)
        : QObject(parent), see_(std::move(see))
    {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        see_(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> see_;
};
} // namespace

Form::Form(QWidget* parent) : QMainWindow(parent), client_(new QWidget(this))
{
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    client_->installEventFilter(this);
}

Form::~Form()
{
    // Removes the application-wide filter while the members its callback uses are still alive;
    // left to the base class's child clean-up, it could call into a half-destroyed window.
    setKeyPreview(false);
}

void Form::setDesignInnerSize(float widthTwips, float heightTwips)
{
    // The menu takes its height out of the window, so it is added on top to leave the client area
    // the full design height.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    resize(platform::twipsToPixels(widthTwips), platform::twipsToPixels(heightTwips) + menuHeight);
    // Stored after the resize so that the exact design figures replace anything derived from whole
    // pixels.
    innerWidth_ = widthTwips;
    innerHeight_ = heightTwips;
}

void Form::centreOnScreen()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // The screen's offset is added so the window lands on its own screen: on one 1920 wide
    // starting at x = 1920, an 800 wide frame goes to 1920 + 560 = 2480.
    const QRect area = s->geometry();
    const QRect frame = frameGeometry();
    move(area.x() + (area.width() - frame.width()) / 2,
         area.y() + (area.height() - frame.height()) / 2);
}

void Form::showInFrontOf(QWidget* owner)
{
    if (owner) {
        // Native windows first: the window system learns the owner before the window
        // is mapped.
        owner->window()->winId();
        winId();
        // windowHandle() is null until a native window exists, so without the winId() call this
        // would dereference null for a window never shown before.
        windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    show();
    raise();
    activateWindow();
}

void Form::showMaximisedNow()
{
    // Bounded, so a window system that never maps the window cannot hold start-up.
    constexpr int SettleMs = 2000;
    showMaximized();
    QElapsedTimer clock;
    clock.start();
    const QWindow* window = windowHandle();
    // Each pass handles pending events for up to 20 ms. Any slot or timer may therefore run inside
    // this call, before it returns.
    while (window && !window->isExposed() && clock.elapsed() < SettleMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
}

int Form::windowStateCode() const
{
    // Qt can hold the minimised and maximised flags together, so minimised is tested first and
    // wins. A full-screen window reports as maximised.
    if (windowState() & Qt::WindowMinimized)
        return windowstate::Minimised;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return windowstate::Maximised;
    return windowstate::Normal;
}

void Form::setWindowStateCode(int state)
{
    // Each case changes only the minimised and maximised flags and keeps the rest. An unknown code
    // is treated as Normal.
    switch (state) {
    case windowstate::Minimised:
        setWindowState((windowState() & ~Qt::WindowMaximized) | Qt::WindowMinimized);
        break;
    case windowstate::Maximised:
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    default:
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    }
}

void Form::setBackColorIndex(int index)
{
    // Looked up first, so a bad index throws before the client area is changed.
    const QColor colour = paletteColor(index);
    QPalette p = client_->palette();
    p.setColor(QPalette::Window, colour);
    client_->setPalette(p);
    // A plain child widget does not paint its Window colour by itself; without this the new
    // palette entry would not be filled in.
    client_->setAutoFillBackground(true);
}

void Form::setKeyPreview(bool on)
{
    // Asking for the present state does nothing, so there is never a second filter that would go
    // on running after keyPreview_ lost track of it.
    if (on == (keyPreview_ != nullptr))
        return;
    if (on) {
        keyPreview_ = new KeyPreviewFilter(
            [this](QObject* watched, QEvent* event) { previewKey(watched, event); }, this);
        qApp->installEventFilter(keyPreview_);
    } else {
        delete keyPreview_;
        keyPreview_ = nullptr;
    }
}

void Form::destroyWindow()
{
    // Set at once because deleteLater waits for the event loop: until then isDestroyed() already
    // tells holders not to use the window, while code still running in it can finish.
    destroyed_ = true;
    hide();
    deleteLater();
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == client_ && event->type() == QEvent::Resize) {
        const QSize size = client_->size();
        const float w = platform::pixelsToTwips(size.width());
        const float h = platform::pixelsToTwips(size.height());
        // A resize to the pixel size the design size already maps to keeps the exact
        // design figures.
        if (platform::twipsToPixels(innerWidth_) != size.width() ||
            platform::twipsToPixels(innerHeight_) != size.height()) {
            innerWidth_ = w;
            innerHeight_ = h;
        }
        // Called even when the stored figures were kept, so derived windows can lay out their
        // controls on every client resize.
        innerResized();
        return false;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form::previewKey(QObject* watched, QEvent* event)
{
    // A key no control accepts travels on to the parents; when its handling took the
    // focus away (a dialog), the window itself would look like a first delivery.
    if (handlingKey_ || (event == previewed_ && event->type() == previewedType_))
        return;
    // The pointer is only compared, never dereferenced. A different event clears it, because a
    // later key event may reuse the same address and must still be previewed.
    previewed_ = nullptr;
    if (destroyed_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return;
    auto* target = qobject_cast<QWidget*>(watched);
    // The event is delivered once to the focused control (and again to its parents
    // when ignored): preview it once, on its first delivery.
    const QWidget* focus = QApplication::focusWidget();
    const bool firstDelivery = target && (target == focus || (!focus && target == this));
    // The filter sees the whole application, so keys going to other windows are dropped here.
    if (!firstDelivery || target->window() != this)
        return;
    // Recorded before the handler runs: if the handler moves the focus, the same event reaching a
    // parent is still recognised and not previewed twice.
    previewed_ = event;
    previewedType_ = event->type();
    // The events the handling itself sends (focus changes, a dialog's) are not keys of
    // this window and must not end the key's journey.
    handlingKey_ = true;
    // Clears the flag even when a handler throws; left set, it would silence key preview from then
    // on.
    const auto handled = qScopeGuard([this] { handlingKey_ = false; });
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyPress)
        previewKeyPress(key);
    else
        previewKeyRelease(key);
}

void Form::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // Only an accepted close marks the window as gone; a refused one leaves it in use.
    if (event->isAccepted())
        destroyed_ = true;
}

int virtualKeyCode(int qtKey)
{
    // Function keys are consecutive in both numberings, so F4 gives 112 + 3 = 115.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    // Qt's values for letters and digits are their character codes, such as 65 for A, and serve
    // unchanged as virtual-key codes.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    // The main Return key and the keypad's Enter share one code, so callers cannot tell them
    // apart.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Print:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

} // namespace toolkit
