#include "viewers.h"

#include "capture_settings.h"
#include "identity.h"
#include "platform/error.h"
#include "platform/screen_units.h"
#include "startfrm.h"
#include "toolkit/image_box.h"
#include "toolkit/timer.h"
#include "toolkit/twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>

namespace snaprill {

namespace {
bool isDoubleClick(const QEvent* event)
{
    return event->type() == QEvent::MouseButtonDblClick;
}
} // namespace

Form2::Form2(startfrm& main) : main_(main)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    QPalette p = client()->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Base));
    client()->setPalette(p);
    client()->setAutoFillBackground(true);
    Picture1 = new toolkit::PictureBox(client(), false);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    toolkit::setTwipsGeometry(Picture1, {0, 0, 0, 0});
    Picture1->installEventFilter(this);
    Timer1 = new toolkit::Timer(this, 10000, false);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &toolkit::Timer::tick, this, &Form2::onGuardTimer);
}

void Form2::showCovering()
{
    const QScreen* s = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    if (s)
        setGeometry(s->geometry());
    showMaximized();
}

void Form2::centrePicture()
{
    const float height = platform::pixelsToTwips(frameGeometry().height());
    const float width = platform::pixelsToTwips(frameGeometry().width());
    const toolkit::TwipsRect box = toolkit::twipsGeometry(Picture1);
    toolkit::setTwipsTop(Picture1, (height - box.height) / 2);
    toolkit::setTwipsLeft(Picture1, (width - box.width) / 2);
}

void Form2::onDoubleClick()
{
    if (captureState().BitmapViewOpen == 1)
        main_.show();
    hide();
    captureState().BitmapViewOpen = 0;
}

void Form2::onGuardTimer()
{
    main_.Timer1->setEnabled(true);
    hide();
}

bool Form2::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == client() || watched == Picture1) && isDoubleClick(event)) {
        onDoubleClick();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void Form2::closeEvent(QCloseEvent* event)
{
    Form::closeEvent(event);
    main_.returnFromViewer();
}

Form4::Form4(startfrm& main) : main_(main)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowIcon(main.windowIcon());
    Text1 = new QPlainTextEdit(client());
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    toolkit::setTwipsGeometry(Text1, {0, 0, 6735, 4215});
    Text1->viewport()->installEventFilter(this);
    setDesignInnerSize(6720, 4230);
    setWindowTitle(shell::appIdentity().Title);
}

// The box takes the window's outer size, so its right and bottom edges reach under
// the frame.
void Form4::innerResized()
{
    if (!Text1)
        return;
    platform::attempt([&] {
        toolkit::setTwipsWidth(Text1, platform::pixelsToTwips(frameGeometry().width()));
        toolkit::setTwipsHeight(Text1, platform::pixelsToTwips(frameGeometry().height()));
    });
}

bool Form4::eventFilter(QObject* watched, QEvent* event)
{
    if (Text1 && watched == Text1->viewport() && isDoubleClick(event)) {
        main_.show();
        hide();
        return true;
    }
    return Form::eventFilter(watched, event);
}

void Form4::closeEvent(QCloseEvent* event)
{
    Form::closeEvent(event);
    main_.returnFromViewer();
}

} // namespace snaprill
