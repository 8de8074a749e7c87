// The Utilities menu commands. They are not built yet: each does nothing, so the
// capture engine's retry after a failed write goes on with the file names it has.
#include "startfrm.h"

namespace snaprill {

void startfrm::ChangeTextFile() {}
void startfrm::DeleteTextFile() {}
void startfrm::ChangeBitmapBase() {}
void startfrm::DeleteBitmapGroup() {}
void startfrm::DeleteBitmapFile() {}

} // namespace snaprill
