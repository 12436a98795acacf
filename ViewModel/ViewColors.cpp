// Default colours of views: the face's permanent standard colours, shared.

#include "ViewModel/ViewColors.h"

#include <initializer_list>

#include "Basic/Memory.h"
#include "Face/Colors.h"
#include "ViewModel/ViewFaceRefs.h"
#include "ViewModel/ViewRecords.h"

namespace {

brush** newcolors(std::initializer_list<brush*> colors) {
    brush** array = static_cast<brush**>(newzeromem_ut(colors.size(), sizeof(brush*)));
    int32_t i = 0;
    for (brush* color : colors)
        array[i++] = color;
    return array;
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
    view->nodecolors = newcolors({IvoryColor_fc});
    view->numnodecolors = 1;
    view->linkcolors = newcolors({BlackColor_fc});
    view->numlinkcolors = 1;
    view->backcolor = WhiteColor_fc;
    view->pagebreakcolor = PaleBlueColor_fc;
}

void ResetViewColors_vn(vnet* view) {
    freecolors(view->nodecolors, view->numnodecolors);
    freecolors(view->linkcolors, view->numlinkcolors);
    // By kind and finding: nature, constant, decision, utility without; nature, constant,
    // decision with; the last unused by the drawers.
    view->nodecolors = newcolors({IvoryColor_fc, WhiteColor_fc, CyanColor_fc, PaleGreenColor_fc, LightGrayColor_fc,
                                  YellowColor_fc, CyanColor_fc, RedColor_fc});
    view->numnodecolors = 8;
    view->linkcolors = newcolors({BlackColor_fc, DarkRedColor_fc});
    view->numlinkcolors = 2;
}
