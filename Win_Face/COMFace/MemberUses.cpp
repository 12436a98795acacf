// The declarations of the members that leave the nets as they are, and the guard that refuses
// every other member on a held net before its body runs.
#include "Win_Face/COMFace/MemberUses.h"

#include "NetModel/Holds.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComObjects.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::Put;

namespace {

// Beliefs, expected utilities, probabilities of findings and sensitivities are computed on
// the net's junction tree, which a held command may be using: those members change the net.
const std::vector<MemberUse_fc> LEAVING = {
    {"Application", "Version", Get},
    {"Application", "VersionString", Get},
    {"Application", "UndefDbl", Method},
    {"Application", "Infinity", Method},
    {"Application", "ArgumentChecking", Get},
    {"Application", "ArgumentChecking", Put},
    {"Application", "Quit", Method}, // waits for the commands to end
    {"Application", "CaseFileDelimChar", Get},
    {"Application", "CaseFileDelimChar", Put},
    {"Application", "MissingDataChar", Get},
    {"Application", "MissingDataChar", Put},
    {"Application", "UserControl", Get},
    {"Application", "Visible", Get},
    {"Application", "Visible", Put},
    {"Application", "FileNamed", Method},
    {"Application", "NewBNet", Method},
    {"Streamer", "ReadBNet", Method},

    {"BNet", "Nodes", Get},
    {"BNet", "Name", Get},
    {"BNet", "AutoUpdate", Get},
    {"BNet", "ElimOrder", Get},
    {"BNet", "title", Get},
    {"BNet", "Comment", Get},
    {"BNet", "UserField", Get},
    {"BNet", "NewNodeList", Method},
    {"BNet", "SaveAs", Method},
    {"BNet", "Write", Method},

    {"BNode", "Net", Get},
    {"BNode", "Name", Get},
    {"BNode", "Discrete", Get},
    {"BNode", "Kind", Get},
    {"BNode", "NumberStates", Get},
    {"BNode", "GetStateNumber", Method},
    {"BNode", "StateName", Get},
    {"BNode", "StateNames", Get},
    {"BNode", "StateTitle", Get},
    {"BNode", "level", Get},
    {"BNode", "InputName", Get},
    {"BNode", "title", Get},
    {"BNode", "Comment", Get},
    {"BNode", "VisualCenter", Get},
    {"BNode", "UserField", Get},
    {"BNode", "Parents", Get},
    {"BNode", "Children", Get},
    {"BNode", "GetInputIndex", Method},
    {"BNode", "Equation", Get},
    {"BNode", "IsDeterministic", Method},
    {"BNode", "HasTable", Method},
    {"BNode", "CPTable", Get},
    {"BNode", "StateFuncTable", Get},
    {"BNode", "RealFuncTable", Get},
    {"BNode", "ExperTable", Get},
    {"BNode", "GetFinding", Method},
    {"BNode", "GetValueEntered", Method},
    {"BNode", "GetLikelihood", Method},
    {"BNode", "IsBeliefUpdated", Method},

    // A list a client owns is its own; a list a net or node lends refuses every change.
    {"BNodes", "_NewEnum", Get},
    {"BNodes", "Count", Get},
    {"BNodes", "Item", Get},
    {"BNodes", "Item", Put},
    {"BNodes", "Add", Method},
    {"BNodes", "Remove", Method},
    {"BNodes", "Delete", Method},
    {"BNodes", "WriteCase", Method},
    {"BNodes", "NewCondition", Method},

    // A condition is the client's own list of states.
    {"Condition", "SetState", Method},
    {"Condition", "GetState", Method},
    {"Condition", "Zero", Method},
    {"Condition", "Next", Method},
    {"Condition", "Delete", Method},
};

void addnet(std::vector<const bnet*>& nets, const bnet* net) {
    if (net && std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
}

// The nets an argument reaches: an object of this server's, or an array of them.
void addnets(std::vector<const bnet*>& nets, const pf::Value& arg) {
    const pf::Value& v = arg.deref();
    if (v.array) {
        if (v.items)
            for (const pf::Value& item : v.items->values) addnets(nets, item);
        return;
    }
    if (v.kind != pf::Kind::Object || !v.object) return;
    if (auto* object = dynamic_cast<const ComObject_fc*>(v.object.get())) addnet(nets, object->reachedNet());
}

} // namespace

const std::vector<MemberUse_fc>& MembersLeavingNets_fc() { return LEAVING; }

bool MemberLeavesNets_fc(const char* className, const char* member, uint8_t access) {
    return std::any_of(LEAVING.begin(), LEAVING.end(), [&](const MemberUse_fc& m) {
        return m.access == access && std::string_view(m.className) == className && std::string_view(m.member) == member;
    });
}

pf::ResultCode RefuseChangingHeldNets_fc(pf::Object& self, const pf::MemberInfo& member,
                                         const std::vector<pf::Value>& args) {
    auto* object = dynamic_cast<ComObject_fc*>(&self);
    if (!object || MemberLeavesNets_fc(object->classname(), member.name, member.access)) return pf::result::Ok;
    std::vector<const bnet*> nets;
    addnet(nets, object->reachedNet());
    for (const pf::Value& arg : args) addnets(nets, arg);
    const auto held = std::find_if(nets.begin(), nets.end(), IsNetHeld_bn);
    if (held == nets.end()) return pf::result::Ok;
    // Refused in a frame of the member's own, as a refusal of its body would be.
    const std::string trace = self.table().functionText(member);
    return RunComMember_fc(trace.c_str(), object->classname(), self.interfaceInfo().iid.c_str(), [&] {
        RefuseChangingHeldNet_bn(*held);
        return pf::result::Ok;
    });
}
