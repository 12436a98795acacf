// The holds in force, innermost last: few at any time (one per modal loop open), so a walk
// is all a look-up needs.

#include "NetModel/Holds.h"

#include <algorithm>
#include <vector>

#include "Basic/Error.h"
#include "NetModel/ModelReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {

// Each guard object adds one record to a shared vector when constructed and takes it out when
// destroyed. The queries walk that vector from its end, so the latest matching hold decides both
// the answer and the wording of the refusal. A record owns nothing; the guard's address is its
// identity.
struct hold {
    const Hold_bn* guard;
    const bnet* net;
    const bnode* node;  // null for a hold of the whole net
    Holder_bn holder;
};

std::vector<hold>& holds() {
    static std::vector<hold> all;
    return all;
}

// With `byEditors` false, an editor's hold does not count.
const hold* innermost(const bnet* net, const bnode* node, bool byEditors = true) {
    const std::vector<hold>& all = holds();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        // With an editor's hold taken after a menu's, this steps past the editor and still finds
        // the menu.
        if (!byEditors && it->holder == Holder_bn::Editor) continue;
        // A node matches only its own record, not a hold of its whole net; a net matches records
        // made for its nodes too. The pointer returned lasts only until the vector next changes.
        if (node ? it->node == node : it->net == net) return &*it;
    }
    return nullptr;
}

// What holds, and when the client may try again.
const char* holdername(Holder_bn holder) {
    switch (holder) {
    case Holder_bn::Menu: return "a menu Tarvek is showing";
    case Holder_bn::Command: return "a command Tarvek is running";
    case Holder_bn::Editor: return "a window of Tarvek with changes not applied";
    default: return "a question Tarvek is asking";
    }
}
const char* holderend(Holder_bn holder) {
    switch (holder) {
    case Holder_bn::Menu: return "closed";
    case Holder_bn::Command: return "finished";
    case Holder_bn::Editor: return "applied or closed";
    default: return "answered";
    }
}

}  // namespace

Hold_bn::Hold_bn(const bnet* net, Holder_bn holder) { holds().push_back({this, net, nullptr, holder}); }

Hold_bn::Hold_bn(const bnode* node, Holder_bn holder) {
    // The node's net is stored here, which lets a look-up by net find this hold. A null node
    // leaves both pointers null, a record no query matches.
    holds().push_back({this, node ? node->innet : nullptr, node, holder});
}

Hold_bn::~Hold_bn() {
    std::vector<hold>& all = holds();
    // Matching the guard's address instead of popping the last record lets holds end in any order.
    all.erase(std::remove_if(all.begin(), all.end(), [this](const hold& h) { return h.guard == this; }), all.end());
}

bool IsNodeHeld_bn(const bnode* node) { return node && innermost(nullptr, node); }

bool IsNetHeld_bn(const bnet* net) { return net && innermost(net, nullptr); }

namespace {

bool refuseheld(const bnet* net, const hold* held) {
    if (!held) return false;
    showerror_sy(ERROR_SY(modelreport::NetHeld), net->name ? net->name : "",
                 holdername(held->holder), holderend(held->holder));
    return true;
}

}  // namespace

bool RefuseFreeingHeldNet_bn(const bnet* net) { return net && refuseheld(net, innermost(net, nullptr, false)); }

bool RefuseChangingHeldNet_bn(const bnet* net) { return net && refuseheld(net, innermost(net, nullptr)); }

bool RefuseDeletingHeldNode_bn(const bnode* node) {
    const hold* held = node ? innermost(nullptr, node, false) : nullptr;
    if (!held) return false;
    showerror_sy(ERROR_SY(modelreport::NodeHeld),
                 node->var.name ? node->var.name : "", node->innet && node->innet->name ? node->innet->name : "",
                 holdername(held->holder), holderend(held->holder));
    return true;
}
