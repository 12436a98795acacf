// The dispatch tables of the automation classes, filled by the class modules, and what the
// member modules share.
#include "Win_Face/COMFace/ComMembers.h"

#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NetApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/COMFace/MemberUses.h"
#include "Win_Face/COMFace/TypeLib.h"

#include <cstdio>
#include <vector>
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

// ---- Tables

DispatchTable maketable(const char* classname) {
    DispatchTable table(InterfaceOfClass_fc(classname), classname);
    std::string name = classname;
    if (name == "Application") {
        AddApplicationMembers_fc(table);
    } else if (name == "BNet") {
        AddBNetMembers_fc(table);
    } else if (name == "Streamer") {
        AddStreamerMembers_fc(table);
    } else if (name == "BNode") {
        // Three modules fill the one BNode table, so a member name has to be unique across them.
        AddBNodeMembers_fc(table);
        AddBNodeLinkMembers_fc(table);
        AddBNodeFindingMembers_fc(table);
    } else if (name == "BNodes") {
        AddBNodesMembers_fc(table);
    } else if (name == "Condition") {
        AddConditionMembers_fc(table);
    } else if (name == "Sensitivity") {
        AddSensitivityMembers_fc(table);
    }
    // Set after the branches, so a class added above gets the guard without asking for it.
    table.guardWith(RefuseChangingHeldNets_fc);
    return table;
}

} // namespace

// No environment or no open group counts as no error. The group's own severity can only rule an
// error out: true needs a member of at least ERROR_SEV.
bool ComErrorPending_fc() {
    rept* group = env_sy ? env_sy->curgroup : nullptr;
    if (!group || group->severity < ERROR_SEV) return false;
    for (int32_t i = 0; i < group->nummembers; ++i)
        if (group->members[i]->severity >= ERROR_SEV) return true;
    return false;
}

// With 3 states, 0 to 2 pass, and 3 or -1 is reported with 2 as the highest allowed. The node must
// not be NULL, but its name may be.
bool ComStateInside_fc(intstate state, const bnode* node) {
    const int32_t numstates = node->var.numstates;
    if (0 <= state && state < numstates) return true;
    // Without states the highest allowed state would read as -1, so this case has its own report.
    if (numstates <= 0)
        showerror_sy(ERROR_SY(tarvekreport::StateOfNodeWithoutStates), state,
                     node->var.name ? node->var.name : "");
    else
        showerror_sy(ERROR_SY(tarvekreport::StateOutOfBounds), state,
                     node->var.name ? node->var.name : "", numstates - 1);
    return false;
}

// The index counts from 0: with 2 parents, 0 and 1 pass, and 2 is reported with the count 2 and
// the last index 1. A node without parents refuses every index.
bool ComParentInside_fc(int32_t index, const bnode* node) {
    const int32_t parents = node->preds.count;
    if (0 <= index && index < parents) return true;
    showerror_sy(ERROR_SY(tarvekreport::ParentIndexOutOfBounds), index,
                 node->var.name ? node->var.name : "", parents, parents - 1);
    return false;
}

// Up to 30 entries heap_ stays empty, which is how data() knows to give the fixed array; 31
// entries go to heap_. Both start as zeros.
StateFloats_fc::StateFloats_fc(int32_t count) {
    if (count > static_cast<int32_t>(fixed_.size())) heap_.resize(static_cast<size_t>(count));
}

// Handed out by reference, so that every caller reads and changes the same list.
std::vector<RecordHandle_fc>& AutomationNets_fc() {
    static std::vector<RecordHandle_fc> nets;
    return nets;
}

// The list keeps only the nets that live, however many a long session makes.
void NoteAutomationNet_fc(bnet* net) {
    if (!net) return;
    std::vector<RecordHandle_fc>& nets = AutomationNets_fc();
    // Gone handles are dropped before the new one is added, so the list is swept each time a net
    // is noted.
    std::erase_if(nets, [](const RecordHandle_fc& h) { return h.gone(); });
    nets.push_back(RecordHandle_fc::of(net));
}

// The view model makes the net with its one view and opens its window.
bnet* NewAutomationNet_fc(environ_pz*) {
    // Without a view there is no net: NULL is not listed, and the caller gets it back and must
    // check for it.
    vnet* view = NewUntitledNet_vn();
    bnet* net = view ? view->GetRealNet() : nullptr;
    NoteAutomationNet_fc(net);
    return net;
}

namespace {

// A gone handle gives NULL, so a net at a reused address does not match an old entry. For the same
// reason `net` must not be NULL here.
bool madebyautomation(const bnet* net) {
    for (const RecordHandle_fc& h : AutomationNets_fc())
        if (h.get<bnet>() == net) return true;
    return false;
}

// One view with a window is enough; a net without a list of views has none.
bool haswindow(const bnet* net) {
    if (!net->visnet) return false;
    for (int32_t i = 0; i < net->visnet->count; ++i)
        if (net->visnet->items[i]->Window) return true;
    return false;
}

} // namespace

// Freed in a call frame of its own, as a client's `Delete` would free it: nobody is asked
// anything, and the trace line tells the person why the net went.
void LetGoOfClientNet_fc(bnet* net) {
    // Nets that automation did not make are left alone here, even when they have no window.
    if (!env_sy || !madebyautomation(net) || haswindow(net)) return;
    // The result code is dropped: this runs from an object's destructor, where no client waits for
    // an answer.
    RunComMember_fc("BNet.Release", "BNet", ids::IID_IBNet, [&] {
        FreeNet_bn(net);
        return result::Ok;
    });
}

// Each table is built at the first request for its class and then kept. Adding to a std::map does
// not move its entries, so references given out earlier stay valid.
const DispatchTable& ComDispatchTable_fc(const char* classname) {
    static std::map<std::string, DispatchTable> tables;
    auto it = tables.find(classname);
    if (it == tables.end()) it = tables.emplace(classname, maketable(classname)).first;
    return it->second;
}

// `made` is emptied first, so a refusal or a failed allocation leaves no earlier object in it.
ResultCode CreateApplication_fc(const std::string& iid, ObjectRef& made) {
    made.reset();
    if (!iid.empty() && iid != ids::IID_IApplication) return result::NoInterface;
    // No call frame surrounds this to catch bad_alloc, so the allocation reports failure as NULL.
    auto* app = new (std::nothrow) ApplicationObj_fc;
    if (!app) return result::OutOfMemory;
    app->env = env_sy;
    made = ObjectRef(app);
    return result::Ok;
}

// Nets with a window are freed here too, unlike in LetGoOfClientNet_fc. Each handle is asked just
// before its net is freed, so a net already gone is skipped. The list is cleared after the loop,
// because changing it during the loop would break the iteration.
void FreeAutomationNets_fc() {
    for (RecordHandle_fc& h : AutomationNets_fc())
        if (bnet* net = h.get<bnet>()) FreeHeldNet_bn(net);
    AutomationNets_fc().clear();
}
