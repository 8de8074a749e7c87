#include "form4.h"

#include "identity.h"
#include "platform/error.h"
#include "platform/palette.h"
#include "platform/twips.h"
#include "viewer_settings.h"

#include <QLineEdit>

namespace vistaro {

Form4::Form4()
{
    setObjectName(QStringLiteral("Form4"));
    Text1 = platform::placed(new QLineEdit(client()), "Text1", {2640, 120, 495, 435});
    Text1->setAlignment(Qt::AlignCenter);
    Text2 = platform::placed(new QLineEdit(client()), "Text2", {2340, 2220, 675, 495});
    Text2->setReadOnly(true);
    setDesignInnerSize(3495, 4350);

    setWindowTitle(shell::appIdentity().Title);
    centreOnScreen();
    platform::attempt([] { ReadSettingsRecord(); });
    const ViewerSettings& settings = viewerSettings();
    setIntervalText(shortestNumber(settings.SlideInterval));
    browserState().BackColorIndex = settings.SavedColorIndex;
    platform::attempt([&] { setSwatchColor(browserState().BackColorIndex); });
}

void Form4::setIntervalText(const QString& text)
{
    Text1->setText(text);
}
QString Form4::intervalText() const
{
    return Text1->text();
}

void Form4::setSwatchColor(int paletteIndex)
{
    const QColor colour = platform::paletteColor(paletteIndex);
    Text2->setProperty("paletteIndex", paletteIndex);
    Text2->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(colour.name()));
}

} // namespace vistaro
