// Steps of the in-program gui tests on the Qt backend: letting the program's queue run until
// it is idle or until the state a test checks holds, a command as the menu sends it, a new
// net window by the program's own New, and a node placed in a view. A test waits for a
// state, never for a time: a loaded machine stretches any time.
#pragma once

#include <cstdint>
#include <utility>

#include "Bn/edit/NewNodes.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"

// The program's queue run until it is idle: every message posted and every repaint due has
// run, and the toolkit has had its turn, three times over with nothing coming.
inline void Settle() {
    for (int quiet = 0; quiet < 3;) quiet = platform::pumpOne(platform::tickCount() + 2) ? 0 : quiet + 1;
}

// The program's queue run until `holds()` is true, within a generous limit of the program's
// clock; answers whether it holds.
template <class Holds>
inline bool SettleUntil(Holds&& holds, int64_t limitMs = 60000) {
    const int64_t until = platform::tickCount() + limitMs;
    while (!holds()) {
        if (platform::tickCount() >= until) return holds();
        platform::pumpOne(platform::tickCount() + 10);
    }
    return true;
}

// The program's clock moved on by `ms`, the queue running meanwhile: only for gaps the clock
// itself judges (two clicks that must not make a double click), never to wait for the program.
inline void LetTimePass(int64_t ms) {
    const int64_t until = platform::tickCount() + ms;
    while (platform::tickCount() < until) platform::pumpOne(until);
}
// The same, by the name the desktop session test still uses.
inline void Settle(int64_t ms) { LetTimePass(ms); }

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
