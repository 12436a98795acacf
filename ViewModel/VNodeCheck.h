// The check of a visual node with its link records: every field against its legal range,
// reported by number under the check context "VISUAL node", and in repair mode replaced by
// a sound value. A check without repair (and not silent) changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct rept;
struct vnode;

// The name of a visual node's node for messages, "?" when it has none that is a node.
const char* vnodename_vn(const vnode* vnd);

// The record name of a check: the two names, each cut to 15 characters with an ellipsis,
// joined by a colon.
std::string checklabel_vn(const char* outer, const char* inner);

// What node checks leave to the view check: nodes that need placing (a centre not set, a
// size just made, or a parent not placed), and the -1261 reports of unset centres, which
// become patched once the view has placed the nodes.
struct vnodeplacement_vn {
    bool pending = false;
    std::vector<rept*> unsetcentres;
};

// Pass 1 checks everything; pass 2 (after placement) only the bounds and the links. With
// `silent`, messages that only say a part is missing are left out and the part is made as
// in repair mode. True when the check added no error.
bool CheckVNode_vn(vnode* vnd, int32_t pass, bool show, bool repair, bool silent);
bool CheckVNodeFor_vn(vnode* vnd, int32_t pass, bool show, bool repair, bool silent,
                      vnodeplacement_vn* placement);
