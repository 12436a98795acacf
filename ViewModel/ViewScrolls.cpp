// The installed scroll requests of view windows.

#include "ViewModel/ViewScrolls.h"

namespace {
// Only the pointer is kept, so an installed table must stay alive until it is replaced.
const viewscrolls_vn* scrolls = nullptr;
}  // namespace

void SetViewScrolls_vn(const viewscrolls_vn* given) { scrolls = given; }

bool ShowViewRect_vn(vnet* view, const rect& box) {
    // A null view, table or entry stops the chain before the call and gives false, as when nothing
    // scrolled.
    return view && scrolls && scrolls->showrect && scrolls->showrect(view, box);
}

bool KeepViewPointVisible_vn(vnet* view, int32_t x, int32_t y) {
    return view && scrolls && scrolls->keepvisible && scrolls->keepvisible(view, x, y);
}
