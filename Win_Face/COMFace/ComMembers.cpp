// The automation members built so far: Application's NewBNet, Visible and UserControl,
// BNet's NewNode and Compile, BNode's AddLink, CPTable put, EnterFinding and GetBelief.
#include "Win_Face/COMFace/ComMembers.h"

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
#include "Platform/Window.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/COMFace/TypeLib.h"
#include "Win_Face/FaceState.h"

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
using pf::ShowState;
namespace result = platform::result;
namespace ids = comids_fc;

namespace {

using Args = std::vector<pf::Value>;

// True when the call has reported an error of severity 5 or more so far.
bool errorpending() {
    rept* group = env_sy ? env_sy->curgroup : nullptr;
    if (!group || group->severity < ERROR_SEV) return false;
    for (int32_t i = 0; i < group->nummembers; ++i)
        if (group->members[i]->severity >= ERROR_SEV) return true;
    return false;
}

// ---- Nets made by automation

std::vector<RecordHandle_fc>& automationnets() {
    static std::vector<RecordHandle_fc> nets;
    return nets;
}

// Until the view model lands, the untitled net is made by the engine's own net creation
// and has no view or window.
bnet* newuntitlednet(environ_pz* env) {
    static int32_t untitled = 0;
    char name[32];
    std::snprintf(name, sizeof name, "Untitled_%d", untitled);
    untitled = (untitled + 1) % 100;
    bnet* net = NewBNet_bn(nullptr, newstr_ut(name), env);
    net->savedstamp = net->curstamp;
    automationnets().push_back(RecordHandle_fc::of(net));
    return net;
}

// ---- Application

ResultCode newBNet(Object& self, Args& args, pf::Value& result) {
    auto& app = static_cast<ApplicationObj_fc&>(self);
    return RunComMember_fc("Application.NewBNet", "Application", ids::IID_IApplication, [&] {
        ObjectRef made(new BNetObj_fc);
        std::string keep;
        const char* name = TextArg_fc(args[0], keep, true);
        bnet* net = newuntitlednet(app.env);
        SetNetName_bn(net, name);
        if (errorpending()) return result::Ok; // the net stays, under its untitled name
        static_cast<BNetObj_fc*>(made.get())->net = RecordHandle_fc::of(net);
        result = pf::Value::objectOf(made);
        return result::Ok;
    });
}

ResultCode getVisible(Object&, Args&, pf::Value& result) {
    return RunComMember_fc("Application.get_Visible", "Application", ids::IID_IApplication, [&] {
        result = pf::Value::boolean(showStateOf(hwndFrame__fc) != ShowState::Minimised);
        return result::Ok;
    });
}

ResultCode getUserControl(Object&, Args&, pf::Value& result) {
    return RunComMember_fc("Application.get_UserControl", "Application", ids::IID_IApplication, [&] {
        result = pf::Value::boolean(!StartedByCom_fc || UserActed_fc);
        return result::Ok;
    });
}

// ---- BNet

// The net of a BNet object, or NULL after refusing a deleted one (a net never held is
// passed on, for the programming interface to report).
template <class Body>
ResultCode netmember(Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<BNetObj_fc&>(self);
    return RunComMember_fc(trace, "BNet", ids::IID_IBNet, [&] {
        if (ComNetThere_fc(obj.net)) body(obj.net.get<bnet>());
        return result::Ok;
    });
}

ResultCode newNode(Object& self, Args& args, pf::Value& result) {
    return netmember(self, "BNet.NewNode", [&](bnet* net) {
        ObjectRef made(new BNodeObj_fc);
        std::string keep;
        const char* name = TextArg_fc(args[0], keep, true);
        bnode* node = NewNode_bn(name, args[1].integer, net); // style is accepted and not used
        if (errorpending()) return;
        static_cast<BNodeObj_fc*>(made.get())->node = RecordHandle_fc::of(node);
        result = pf::Value::objectOf(made);
    });
}

ResultCode compile(Object& self, Args&, pf::Value&) {
    return netmember(self, "BNet.Compile", [&](bnet* net) { CompileNet_bn(net); });
}

// ---- BNode

template <class Body>
ResultCode nodemember(Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<BNodeObj_fc&>(self);
    return RunComMember_fc(trace, "BNode", ids::IID_IBNode, [&] {
        if (ComNodeThere_fc(obj.node)) body(obj.node.get<bnode>());
        return result::Ok;
    });
}

ResultCode addLink(Object& self, Args& args, pf::Value& result) {
    return nodemember(self, "BNode.AddLink", [&](bnode* node) {
        bnode* parent = NodeArg_fc(args[0], node->innet);
        result = pf::Value::int32(parent ? AddLink_bn(parent, node) : -1);
    });
}

ResultCode putCPTable(Object& self, Args& args, pf::Value&) {
    return nodemember(self, "BNode.put_CPTable", [&](bnode* node) {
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
    return nodemember(self, "BNode.EnterFinding", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        if (state != UNCONVERTED_STATE_fc) EnterFinding_bn(node, state);
    });
}

ResultCode getBelief(Object& self, Args& args, pf::Value& result) {
    return nodemember(self, "BNode.GetBelief", [&](bnode* node) {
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
        table.on("NewBNet", Method, newBNet);
        table.on("Visible", Get, getVisible);
        table.on("UserControl", Get, getUserControl);
    } else if (name == "BNet") {
        table.on("NewNode", Method, newNode);
        table.on("Compile", Method, compile);
    } else if (name == "BNode") {
        table.on("AddLink", Method, addLink);
        table.on("CPTable", Put, putCPTable);
        table.on("EnterFinding", Method, enterFinding);
        table.on("GetBelief", Method, getBelief);
    }
    return table;
}

} // namespace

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
    for (RecordHandle_fc& h : automationnets())
        if (bnet* net = h.get<bnet>()) FreeNet_bn(net);
    automationnets().clear();
}
