// The grid editing handlers of the main window.

#include "app/tncadvnxform.h"

namespace app {

void TncadVNXForm::wireGridEvents() {}

} // namespace app
