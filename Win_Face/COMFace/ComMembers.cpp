// The dispatch tables of the automation classes, filled by the class modules, what the
// member modules share, and the BNode members built so far: AddLink, CPTable put,
// EnterFinding and GetBelief.
#include "Win_Face/COMFace/ComMembers.h"

#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "Bn/model/Net.h"
#include "Bn/model/Node.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/COMFace/TypeLib.h"

#include <cstdio>
#include <map>

namespace pf = platform;
using pf::Kind;
using pf::ValueArray;
using pf::ResultCode;
using pf::ObjectRef;
using pf::Object;
using pf::DispatchTable;
using pf::Method;
using pf::Get;
using pf::Put;
namespace result = platform::result;
namespace ids = comids_fc;

namespace {

using Args = ComArgs_fc;

// ---- BNode

ResultCode addLink(Object& self, Args& args, pf::Value& result) {
    return ComNodeMember_fc(self, "BNode.AddLink", [&](bnode* node) {
        bnode* parent = NodeArg_fc(args[0], node->innet);
        result = pf::Value::int32(parent ? AddLink_bn(parent, node) : -1);
    });
}

ResultCode putCPTable(Object& self, Args& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_CPTable", [&](bnode* node) {
        std::vector<intstate> parentstates;
        intstate* states = ParentStatesArg_fc(args[0], &node->preds, node, parentstates);
        if (!states) return;
        int32_t numstates = node->var.numstates;
        std::vector<float> probs(static_cast<size_t>(numstates > 0 ? numstates : 0));
        if (!ArgToRealVector_fc(probs.data(), args[1], numstates, "probabilities for each state"))
            SetNodeProbs_bn(node, states, probs.data());
    });
}

ResultCode enterFinding(Object& self, Args& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.EnterFinding", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        if (state != UNCONVERTED_STATE_fc) EnterFinding_bn(node, state);
    });
}

ResultCode getBelief(Object& self, Args& args, pf::Value& result) {
    return ComNodeMember_fc(self, "BNode.GetBelief", [&](bnode* node) {
        result = pf::Value::real8(0);
        intstate state = StateArg_fc(args[0], node);
        if (state == UNCONVERTED_STATE_fc) return;
        int32_t numstates = node->var.numstates;
        if (state < 0 || state >= numstates) {
            showerror_sy(-5106, "passed >-intstate (=%d) for node '%s' is out of bounds (it must be between 0 and %d "
                                "inclusive)",
                         state, node->var.name ? node->var.name : "", numstates - 1);
            return;
        }
        const float* beliefs = GetNodeBeliefs_bn(node);
        if (beliefs) result = pf::Value::real8(beliefs[state]);
    });
}

// ---- Tables

DispatchTable maketable(const char* classname) {
    DispatchTable table(InterfaceOfClass_fc(classname));
    std::string name = classname;
    if (name == "Application") {
        AddApplicationMembers_fc(table);
    } else if (name == "BNet") {
        AddBNetMembers_fc(table);
    } else if (name == "BNode") {
        table.on("AddLink", Method, addLink);
        table.on("CPTable", Put, putCPTable);
        table.on("EnterFinding", Method, enterFinding);
        table.on("GetBelief", Method, getBelief);
    }
    return table;
}

} // namespace

bool ComErrorPending_fc() {
    rept* group = env_sy ? env_sy->curgroup : nullptr;
    if (!group || group->severity < ERROR_SEV) return false;
    for (int32_t i = 0; i < group->nummembers; ++i)
        if (group->members[i]->severity >= ERROR_SEV) return true;
    return false;
}

std::vector<RecordHandle_fc>& AutomationNets_fc() {
    static std::vector<RecordHandle_fc> nets;
    return nets;
}

// Until the view model lands, the untitled net is made by the engine's own net creation
// and has no view or window.
bnet* NewAutomationNet_fc(environ_pz* env) {
    static int32_t untitled = 0;
    char name[32];
    std::snprintf(name, sizeof name, "Untitled_%d", untitled);
    untitled = (untitled + 1) % 100;
    bnet* net = NewBNet_bn(nullptr, newstr_ut(name), env);
    net->savedstamp = net->curstamp;
    AutomationNets_fc().push_back(RecordHandle_fc::of(net));
    return net;
}

const DispatchTable& ComDispatchTable_fc(const char* classname) {
    static std::map<std::string, DispatchTable> tables;
    auto it = tables.find(classname);
    if (it == tables.end()) it = tables.emplace(classname, maketable(classname)).first;
    return it->second;
}

ResultCode CreateApplication_fc(const std::string& iid, ObjectRef& made) {
    made.reset();
    if (!iid.empty() && iid != ids::IID_IApplication) return result::NoInterface;
    auto* app = new (std::nothrow) ApplicationObj_fc;
    if (!app) return result::OutOfMemory;
    app->env = env_sy;
    made = ObjectRef(app);
    return result::Ok;
}

void FreeAutomationNets_fc() {
    for (RecordHandle_fc& h : AutomationNets_fc())
        if (bnet* net = h.get<bnet>()) FreeNet_bn(net);
    AutomationNets_fc().clear();
}
