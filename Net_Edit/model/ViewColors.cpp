// Default colours of views. The standard colours come with the face's graphics; until
// they do, the entries are empty and only the counts are set.

#include "Net_Edit/model/ViewColors.h"

#include "Basic/Memory.h"
#include "Net_Edit/model/ViewFaceRefs.h"
#include "Net_Edit/model/ViewRecords.h"

namespace {

brush** newcolors(int32_t count) {
    return static_cast<brush**>(newzeromem_ut(static_cast<size_t>(count), sizeof(brush*)));
}

void freecolors(brush**& colors, int32_t& count) {
    for (int32_t i = 0; colors && i < count; ++i)
        FreeColorRef_vn(colors[i]);
    freemem_ut(colors);
    colors = nullptr;
    count = 0;
}

}  // namespace

void SetDefaultViewColors_vn(vnet* view) {
    view->nodecolors = newcolors(1);
    view->numnodecolors = 1;
    view->linkcolors = newcolors(1);
    view->numlinkcolors = 1;
}

void ResetViewColors_vn(vnet* view) {
    freecolors(view->nodecolors, view->numnodecolors);
    freecolors(view->linkcolors, view->numlinkcolors);
    view->nodecolors = newcolors(8);
    view->numnodecolors = 8;
    view->linkcolors = newcolors(2);
    view->numlinkcolors = 2;
}
