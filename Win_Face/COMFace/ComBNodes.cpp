// The members of `BNodes`: indexed and enumerated access to the list's nodes as new `BNode`
// objects, editing a list the object owns (a lent list is constant), and the operations on
// a list of nodes: duplicating and absorbing them, cases, learning, joint probability and
// conditions. After `Delete` the object has no list: members that read one are refused as
// passing none, but `Count` counts it as empty.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/SpecialVals.h"
#include "Bn/api/CaseFileApi.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/NodeViewsApi.h"
#include "Bn/api/ProbQueriesApi.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/api/SettingsApi.h"
#include "Bn/io/LearnCases.h"
#include "Bn/api/LearnCasesApi.h"
#include "Bn/inference/Simulate.h"
#include "Bn/api/SimulateApi.h"
#include "NetModel/NodeList.h"
#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComReports.h"

#include <climits>

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::Object;
using pf::ObjectRef;
using pf::Put;
using pf::ResultCode;
namespace result = platform::result;

namespace {

// The object's list; none (after Delete) is refused as the programming interface refuses it.
// An owned list holding a node that is gone is refused before its entries are read.
bndlist* needlist(const BNodesObj_fc& obj) {
    bndlist* list = obj.list();
    if (!list) showerror_sy(ERROR_SY(tarvekreport::NullNodeList));
    return list && ComEntriesThere_fc(obj) ? list : nullptr;
}

// The owned list, which alone may change; a constant list is refused with `refusal`.
bndlist* needowned(const BNodesObj_fc& obj, const ReportDef& refusal) {
    if (!obj.owned) showerror_sy(refusal.num, "%s", refusal.text);
    return obj.owned && ComEntriesThere_fc(obj) ? obj.owned : nullptr;
}

bnet* netof(const BNodesObj_fc& obj) { return obj.net.get<bnet>(); }

// A new `BNode` object for the list's entry at `index` (an empty entry wraps no node).
ResultCode itemObject(const bndlist* list, int32_t index, pf::Value& out) {
    out = pf::Value::objectOf({});
    auto* obj = new (std::nothrow) BNodeObj_fc;
    if (!obj) return result::OutOfMemory;
    ObjectRef made(obj);
    obj->node = RecordHandle_fc::of(NthNode_bn(list, index));
    out = pf::Value::objectOf(made);
    return result::Ok;
}

// ---- Access

// A snapshot of new objects, one per entry now; reports stay pending, with no error
// information, unless the list itself is gone or holds a node that is.
ResultCode getNewEnum(Object& self, ComArgs_fc&, pf::Value& out) {
    auto& obj = static_cast<BNodesObj_fc&>(self);
    ComCallFrame_fc frame("BNodes.get__NewEnum");
    if (!ComListThere_fc(obj) || !ComEntriesThere_fc(obj))
        return ComCallResult_fc(frame, "BNodes", comids_fc::IID_IBNodes);
    const bndlist* list = obj.list();
    int32_t n = LengthNodeList_bn(list);
    std::vector<pf::Value> items(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        items[static_cast<size_t>(i)].kind = pf::Kind::Object;
        ResultCode code = itemObject(list, i, items[static_cast<size_t>(i)]);
        if (pf::failed(code)) return code;
        // The enumerator is the client's: each object it holds keeps its net, as one handed
        // out would, so a client that keeps only the enumerator keeps what it walks.
        items[static_cast<size_t>(i)].object->handedOut();
    }
    auto* e = new (std::nothrow) pf::ValueEnumerator(std::move(items));
    if (!e) {
        ASSERT_FAILED_SY("the enumerator of a node list could be made");
        return result::OutOfMemory;
    }
    out = pf::Value::objectOf(ObjectRef(e));
    return result::Ok;
}

ResultCode getCount(Object& self, ComArgs_fc&, pf::Value& out) {
    // The full checks read the entries: an owned list holding a gone node is refused.
    return ComListMember_fc(self, "BNodes.get_Count", [&](BNodesObj_fc& obj) {
        if (ComEntriesThere_fc(obj)) out = pf::Value::int32(LengthNodeList_bn(obj.list()));
    });
}

ResultCode getItem(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComListMember_fc(self, "BNodes.get_Item", [&](BNodesObj_fc& obj) {
        ObjectRef made;
        auto* node = NewComObject_fc<BNodeObj_fc>(made);
        const bndlist* list = needlist(obj);
        if (!list) return;
        int32_t index = ListIndexArg_fc(args[0], list);
        if (index != -1) node->node = RecordHandle_fc::of(NthNode_bn(list, index));
        ComObjectResult_fc(made, out);
    });
}

ResultCode putItem(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComListMember_fc(self, "BNodes.put_Item", [&](BNodesObj_fc& obj) {
        bndlist* list = needowned(obj, tarvekreport::ConstantListPut);
        if (!list) return;
        int32_t index = ListIndexArg_fc(args[0], list);
        bnode* node = NodeArg_fc(args[1], netof(obj));
        if (index != -1 && node) SetNthNode_bn(list, index, node);
        NoteListEntries_fc(obj);
    });
}

// Index -1 is the end, which the list takes as the largest position.
ResultCode addItem(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComListMember_fc(self, "BNodes.Add", [&](BNodesObj_fc& obj) {
        bndlist* list = needowned(obj, tarvekreport::ConstantListAdd);
        if (!list) return;
        bnode* node = NodeArg_fc(args[0], netof(obj));
        int32_t index = args[1].integer == -1 ? INT32_MAX : args[1].integer;
        if (node) AddNodeToList_bn(node, list, index);
        NoteListEntries_fc(obj);
    });
}

// The index goes on as converted, also when the conversion failed.
ResultCode removeItem(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComListMember_fc(self, "BNodes.Remove", [&](BNodesObj_fc& obj) {
        ObjectRef made;
        auto* node = NewComObject_fc<BNodeObj_fc>(made);
        bndlist* list = needowned(obj, tarvekreport::ConstantListRemove);
        if (!list) return;
        node->node = RecordHandle_fc::of(RemoveNthNode_bn(list, ListIndexArg_fc(args[0], list)));
        NoteListEntries_fc(obj);
        ComObjectResult_fc(made, out);
    });
}

// Frees what the object owns, whatever became of its net; a lent list is let go.
ResultCode deleteList(Object& self, ComArgs_fc&, pf::Value&) {
    auto& obj = static_cast<BNodesObj_fc&>(self);
    return RunComMember_fc("BNodes.Delete", "BNodes", comids_fc::IID_IBNodes, [&] {
        if (obj.owned) FreeNodeList_bn(obj.owned);
        obj.owned = nullptr;
        obj.entries.clear();
        obj.lent = LentList_fc::None;
        obj.lender.clear();
        return result::Ok;
    });
}

// ---- Operations on the nodes

ResultCode duplicateNodes(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComListMember_fc(self, "BNodes.DuplicateNodes", [&](BNodesObj_fc& obj) {
        ObjectRef made;
        auto* dups = NewComObject_fc<BNodesObj_fc>(made);
        const bndlist* list = needlist(obj);
        if (!list) return;
        auto* target = ComObjectOf_fc<BNetObj_fc>(args[0], "BNet");
        if (target && !ComNetThere_fc(target->net)) return;
        bnet* net = target ? target->net.get<bnet>() : nullptr;
        dups->owned = DuplicateNodes_bn(list, net);
        dups->net = RecordHandle_fc::of(net);
        NoteListEntries_fc(*dups);
        ComObjectResult_fc(made, out);
    });
}

// The absorbing function consumes the list it is given: an owned list is handed over, a
// lent one copied. A list it refuses is freed here, so nothing is lost either way.
ResultCode absorb(Object& self, ComArgs_fc&, pf::Value&) {
    return ComListMember_fc(self, "BNodes.Absorb", [&](BNodesObj_fc& obj) {
        const bndlist* list = needlist(obj);
        if (!list) return;
        bndlist* given = obj.owned ? obj.owned : DupNodeList_bn(list);
        obj.owned = nullptr;
        obj.entries.clear();
        obj.lent = LentList_fc::ConstantEmpty;
        obj.lender.clear();
        if (!given) return;
        RecordHandle_fc consumed = RecordHandle_fc::of(given);
        AbsorbNodes_bn(given);
        if (!consumed.gone()) FreeNodeList_bn(given);
    });
}

// An integer argument the client passed by reference: written through its reference, or
// replaced by one that the transport hands back.
void writeback(pf::Value& arg, int32_t value) {
    if (arg.byRef && arg.target) arg.deref() = pf::Value::int32(value);
    else arg = pf::Value::reference(pf::Value::int32(value));
}

int32_t intof(const pf::Value& arg) {
    pf::Value v;
    return pf::failed(pf::convert(arg.deref(), pf::Kind::Int32, v)) ? 0 : v.integer;
}

// A 64-bit number the engine gives back must fit the client's integer; it is never cut.
bool fitsclient(int64_t value, const char* what) {
    if (value >= INT32_MIN && value <= INT32_MAX) return true;
    showerror_sy(ERROR_SY(comreport::IntegerTooLarge), what, static_cast<long long>(value));
    return false;
}

ResultCode readCase(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = pf::Value::real8(0);
    return ComListMember_fc(self, "BNodes.ReadCase", [&](BNodesObj_fc& obj) {
        const bndlist* list = needlist(obj);
        bool gone = false;
        filespec* file = StreamerFileArg_fc(args[1], &gone);
        if (!list || gone) return;
        int64_t posn = intof(args[0]), id = intof(args[2]);
        double freq = 0;
        ReadCase_bn(&posn, file, list, &id, &freq);
        out = pf::Value::real8(freq);
        if (fitsclient(posn, "case_posn")) writeback(args[0], static_cast<int32_t>(posn));
        if (fitsclient(id, "IDnum")) writeback(args[2], static_cast<int32_t>(id));
    });
}

ResultCode writeCase(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComListMember_fc(self, "BNodes.WriteCase", [&](BNodesObj_fc& obj) {
        const bndlist* list = needlist(obj);
        bool gone = false;
        filespec* file = StreamerFileArg_fc(args[0], &gone);
        if (list && !gone) WriteCase_bn(list, file, args[1].integer, args[2].deref().real);
    });
}

ResultCode randomCase(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = pf::Value::int32(-1);
    return ComListMember_fc(self, "BNodes.RandomCase", [&](BNodesObj_fc& obj) {
        if (const bndlist* list = needlist(obj))
            out = pf::Value::int32(RandomCase_bn(list, args[0].integer, args[1].deref().real));
    });
}

ResultCode caseRevisesCPTs(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComListMember_fc(self, "BNodes.CaseRevisesCPTs", [&](BNodesObj_fc& obj) {
        if (const bndlist* list = needlist(obj)) CaseRevisesProbs_bn(list, args[0].integer, args[1].deref().real);
    });
}

ResultCode caseFileRevisesCPTs(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComListMember_fc(self, "BNodes.CaseFileRevisesCPTs", [&](BNodesObj_fc& obj) {
        const bndlist* list = needlist(obj);
        bool gone = false;
        filespec* file = StreamerFileArg_fc(args[0], &gone);
        if (list && !gone) CaseFileRevisesProbs_bn(file, list, args[1].integer, args[2].deref().real);
    });
}

ResultCode jointProbability(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = pf::Value::real8(UNDEF_DBL);
    return ComListMember_fc(self, "BNodes.JointProbability", [&](BNodesObj_fc& obj) {
        const bndlist* list = needlist(obj);
        if (!list) return;
        std::vector<intstate> buffer;
        if (const intstate* states = ParentStatesArg_fc(args[0], list, nullptr, buffer))
            out = pf::Value::real8(GetJointProb_bn(list, states));
    });
}

// The condition records the nodes it starts with, so that it can tell when one is gone.
ResultCode newCondition(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComListMember_fc(self, "BNodes.NewCondition", [&](BNodesObj_fc& obj) {
        ObjectRef made;
        auto* condition = NewComObject_fc<ConditionObj_fc>(made);
        const bndlist* list = needlist(obj);
        if (!list) return;
        setting_bn* setting = NewSetting_bn(list, args[0].integer == -1);
        if (ComErrorPending_fc()) {
            if (setting) DeleteSetting_bn(setting);
            return;
        }
        condition->setting = RecordHandle_fc::of(setting);
        condition->net = obj.net;
        NoteConditionNodes_fc(*condition);
        out = pf::Value::objectOf(made);
    });
}

} // namespace

void AddBNodesMembers_fc(pf::DispatchTable& table) {
    table.on("_NewEnum", Get, getNewEnum);
    table.on("Count", Get, getCount);
    table.on("Item", Get, getItem);
    table.on("Item", Put, putItem);
    table.on("Add", Method, addItem);
    table.on("Remove", Method, removeItem);
    table.on("Delete", Method, deleteList);
    table.on("DuplicateNodes", Method, duplicateNodes);
    table.on("Absorb", Method, absorb);
    table.on("ReadCase", Method, readCase);
    table.on("WriteCase", Method, writeCase);
    table.on("RandomCase", Method, randomCase);
    table.on("CaseRevisesCPTs", Method, caseRevisesCPTs);
    table.on("CaseFileRevisesCPTs", Method, caseFileRevisesCPTs);
    table.on("JointProbability", Method, jointProbability);
    table.on("NewCondition", Method, newCondition);
}
