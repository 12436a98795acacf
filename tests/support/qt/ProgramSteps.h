// Steps of the in-program gui tests on the Qt backend: letting the program's queue run a
// while, a command as the menu sends it, a new net window by the program's own New, and a
// node placed in a view.
#pragma once

#include <cstdint>

#include "Bn/api/NodeApi.h"
#include "Net_Edit/model/VNBNFace.h"
#include "Net_Edit/model/ViewRecords.h"
#include "Platform/Queue.h"
#include "Tarvek/app/CommandRunner.h"
#include "Tarvek/app/Documents.h"
#include "Win_Face/FaceEvents.h"

inline void Settle(int64_t ms = 300) {
    const int64_t until = platform::tickCount() + ms;
    while (platform::tickCount() < until) platform::pumpOne(until);
}

inline void RunCommand(int32_t kind) {
    event_fc ev;
    ClearEvent_fc(&ev);
    ev.kind = kind;
    DoUserCommand_fc(&ev);
}

// The window New Network opened, once it had time to show.
inline vnet* NewNetWindow() {
    RunCommand(201);
    Settle();
    return static_cast<vnet*>(CurrentDocument_fc);
}

inline vnode* PlaceNode(vnet* view, const char* name, int32_t x, int32_t y) {
    bnode* made = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
    return VNodeInView_vn(made, view);
}
