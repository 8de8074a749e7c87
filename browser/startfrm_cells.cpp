// Cell selection, the cell commands and the Loop command.
#include "startfrm.h"

#include "form2.h"
#include "viewer_settings.h"

#include <QEvent>
#include <QLineEdit>

namespace vistaro
{

void startfrm::OpenCellFullScreen(int) {}
void startfrm::ShowHotKeys() {}
void startfrm::ClearPage() {}
void startfrm::LoopCommand() {}
void startfrm::StartPaging(int) {}
void startfrm::onNameBoxFocus(int, bool) {}
void startfrm::onKeyDown(int) {}
void startfrm::previewKeyPress(QKeyEvent*) {}
bool startfrm::eventFilter(QObject* watched, QEvent* event)
{
    return Form::eventFilter(watched, event);
}

} // namespace vistaro
