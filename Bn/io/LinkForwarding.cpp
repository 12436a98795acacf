// Call texts of a node name the node and its net; of a net, the net. A text that does not
// fit the exchange's limit is refused by the request itself (-2346).
#include "Bn/io/LinkForwarding.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/io/NetFileReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Remote.h"

#include <cstdio>
#include <cstring>

namespace {

// Room for any call text the exchange accepts, and one character more to be refused.
constexpr size_t CALL_ROOM = 512;

const char* nameof(const char* name) { return name ? name : ""; }
const char* netnameof(const bnode* node) { return node && node->innet ? nameof(node->innet->name) : ""; }

// The text of a node call, or of a net call when `node` is NULL; NULL when it cannot be made.
struct CallText {
    char text[CALL_ROOM];
    bool made = false;
    CallText(const char* function, const bnode* node, const bnet* net, const char* more) {
        made = node ? RemoteNodeCall_fc(text, sizeof text, function, nameof(node->var.name), netnameof(node), more)
                    : RemoteNetCall_fc(text, sizeof text, function, net ? nameof(net->name) : "", more);
        if (!made) std::snprintf(text, sizeof text, "%s", function);
    }
};

bool send(const char* function, const bnode* node, const bnet* net, const char* more = nullptr) {
    CallText call(function, node, net, more);
    return SendRemoteCommand_fc(call.text);
}

}  // namespace

bool RemoteEnterFinding_fc(const bnode* node, int32_t state) {
    char more[16];
    std::snprintf(more, sizeof more, ", %d", static_cast<int>(state));
    return send("EnterFinding_bn", node, nullptr, more);
}

bool RemoteRetractNodeFindings_fc(const bnode* node) { return send("RetractNodeFindings_bn", node, nullptr); }
bool RemoteRetractAllFindings_fc(const bnet* net) { return send("RetractAllFindings_bn", nullptr, net); }
bool RemoteCompileNet_fc(const bnet* net) { return send("CompileNet_bn", nullptr, net); }

bool RemoteSetNetAutoUpdate_fc(const bnet* net, int32_t autoupdate) {
    char more[16];
    std::snprintf(more, sizeof more, ", %d", static_cast<int>(autoupdate));
    return send("SetNetAutoUpdate_bn", nullptr, net, more);
}

bool RemoteFreeNet_fc(const bnet* net) { return send("FreeNet_bn", nullptr, net); }

int32_t RemoteGetNodeFinding_fc(const bnode* node) {
    return RemoteIntRequest_fc(CallText("GetNodeFinding_bn", node, nullptr, nullptr).text);
}

double RemoteGetNodeValue_fc(const bnode* node) {
    return RemoteRealRequest_fc(CallText("GetNodeValue_bn", node, nullptr, nullptr).text);
}

const float* RemoteGetNodeBeliefs_fc(bnode* node) {
    if (!node) return nullptr;
    char* answer = RequestRemoteAppl_fc(CallText("GetNodeBeliefs_bn", node, nullptr, nullptr).text);
    if (!answer) return nullptr;
    const int32_t count = CountRemoteBeliefs_fc(answer);
    if (count <= 0) {
        showerror_sy(ERROR_SY(netfilereport::NotBeliefList), PRODUCT_NAME_pz,
                     nameof(node->var.name), answer);
        freemem_ut(answer);
        return nullptr;
    }
    // The application's node is the one that counts: ours takes its number of states.
    if (count != node->var.numstates &&
        ChangeNodeStates_bn(node, count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == STATE_EDIT_REFUSED_bn) {
        freemem_ut(answer);
        return nullptr;
    }
    float* beliefs = newarray_ut<float>(static_cast<size_t>(count));
    ReadRemoteBeliefs_fc(answer, beliefs, count);
    freemem_ut(answer);
    freemem_ut(node->belief);
    node->belief = beliefs;
    return beliefs;
}
