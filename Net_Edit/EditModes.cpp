// Until the tools exist only the given view keeps the mode.

#include "Net_Edit/EditModes.h"

#include "Net_Edit/model/ViewRecords.h"

void SetEditMode_vn(vnet* view, int32_t mode, bool repeat, int32_t) {
    if (!view) return;
    view->editmode = mode;
    view->editrepeat = repeat;
}
