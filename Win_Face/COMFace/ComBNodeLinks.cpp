// The members of `BNode` on its links, equation and tables: the parent and child lists it
// lends, adding, deleting, switching and reversing links, the input names, the equation
// and its table, and the four tables read and written one row of parent states at a time.
// A parent of -1 is a conversion that found nothing: the member changes nothing.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Bn/api/Getters.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/api/ReversalApi.h"
#include "Bn/api/Setters.h"
#include "Bn/api/TableOpsApi.h"
#include "NetModel/Node.h"
#include "Win_Face/COMFace/ComArgs.h"

#include <string>

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::Object;
using pf::ObjectRef;
using pf::Put;
using pf::ResultCode;

namespace {

// Both directions of CPTable pass this one label to the vector converters, so reading and writing
// describe the vector in the same words.
constexpr const char* PROBS_LABEL = "probabilities for each state";

// ---- Links

ResultCode lendlist(Object& self, const char* trace, LentList_fc which, pf::Value& out) {
    // The new object holds no list of its own. It records which list it lends and from which node,
    // and since `owned` is not set here, the members of `BNodes` that edit a list refuse it and
    // its `Delete` frees no list.
    return ComNodeMember_fc(self, trace, [&](bnode* node) {
        ObjectRef made;
        auto* obj = NewComObject_fc<BNodesObj_fc>(made);
        // The returned list is dropped on purpose: only the kind of list and its lender are stored
        // below, not a pointer to the list.
        if (which == LentList_fc::NodeParents) GetNodeParents_bn(node);
        else GetNodeChildren_bn(node);
        obj->lent = which;
        obj->lender = RecordHandle_fc::of(node);
        obj->net = RecordHandle_fc::of(node->innet);
        ComObjectResult_fc(made, out);
    });
}

ResultCode getParents(Object& self, ComArgs_fc&, pf::Value& out) {
    return lendlist(self, "BNode.get_Parents", LentList_fc::NodeParents, out);
}
ResultCode getChildren(Object& self, ComArgs_fc&, pf::Value& out) {
    return lendlist(self, "BNode.get_Children", LentList_fc::NodeChildren, out);
}

ResultCode addLink(Object& self, ComArgs_fc& args, pf::Value& out) {
    // Set before the node is checked, so a refused node and an argument that gives no node both
    // leave -1 as the result.
    out = pf::Value::int32(-1);
    return ComNodeMember_fc(self, "BNode.AddLink", [&](bnode* node) {
        bnode* parent = NodeArg_fc(args[0], node->innet);
        // The interface takes the parent first and the child second; this node is the child.
        if (parent) out = pf::Value::int32(AddLink_bn(parent, node));
    });
}

// Whether the parent argument converted to one of the node's inputs. The -1 of a failed
// conversion is also an index a client can pass, and is refused as any other out of range.
bool parentgiven(int32_t index, const bnode* node) {
    // The pending report is tested first because the index alone can't tell the two cases apart: a
    // failed conversion and a client's own -1 look the same. With two parents, 0 and 1 pass, while
    // -1 and 2 are refused. Call this only after the conversion of the index, since it relies on
    // the report that conversion leaves.
    return !ComErrorPending_fc() && ComParentInside_fc(index, node);
}

ResultCode deleteLink(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.DeleteLink", [&](bnode* node) {
        int32_t index = ParentIndexArg_fc(args[0], node);
        if (parentgiven(index, node)) DeleteLink_bn(index, node);
    });
}

ResultCode switchParent(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.SwitchParent", [&](bnode* node) {
        int32_t index = ParentIndexArg_fc(args[0], node);
        // Both arguments are converted before either is judged, so a report left by the second
        // conversion also makes `parentgiven` false. The link is switched only when the old index
        // and the new parent are both good.
        bnode* newparent = NodeArg_fc(args[1], node->innet);
        if (parentgiven(index, node) && newparent) SwitchNodeParent_bn(index, node, newparent);
    });
}

// No programming-interface call: an integer comes back as it was passed.
ResultCode getInputIndex(Object& self, ComArgs_fc& args, pf::Value& out) {
    // The same -1 that a failed conversion gives. The index is not passed through `parentgiven`
    // here, so a result other than -1 does not prove that the node has such an input.
    out = pf::Value::int32(-1);
    return ComNodeMember_fc(self, "BNode.GetInputIndex",
                            [&](bnode* node) { out = pf::Value::int32(ParentIndexArg_fc(args[0], node)); });
}

// The parent is read from the node's list only at an index inside it.
ResultCode reverseLink(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.ReverseLink", [&](bnode* node) {
        int32_t index = ParentIndexArg_fc(args[0], node);
        // This call wants the parent node itself, where deleting and switching take its index. The
        // check has to come before the subscript, which would otherwise read outside the parent
        // list.
        if (parentgiven(index, node)) ReverseLink_bn(node->preds.items[index], node);
    });
}

ResultCode getInputName(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = TextResult_fc(nullptr);
    // The input is chosen by a plain integer, not through `ParentIndexArg_fc` as in the link
    // members, and it goes to the interface as it came.
    return ComNodeMember_fc(self, "BNode.get_InputName",
                            [&](bnode* node) { out = TextResult_fc(GetNodeInputName_bn(node, args[0].integer)); });
}

ResultCode putInputName(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_InputName", [&](bnode* node) {
        // Storage for the converted text. It is declared outside the call so that a pointer into
        // it stays valid until the setter returns.
        std::string keep;
        SetNodeInputName_bn(node, args[0].integer, TextArg_fc(args[1], keep, true));
    });
}

// ---- Equation

ResultCode getEquation(Object& self, ComArgs_fc&, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, "BNode.get_Equation",
                            [&](bnode* node) { out = TextResult_fc(GetNodeEquation_bn(node)); });
}

ResultCode putEquation(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_Equation", [&](bnode* node) {
        std::string keep;
        SetNodeEquation_bn(node, TextArg_fc(args[0], keep, true));
    });
}

// The two flags are true only as the automation boolean true.
ResultCode equationToTable(Object& self, ComArgs_fc& args, pf::Value&) {
    // The automation boolean true is -1, not 1, which is why the flags go through `FlagArg_fc`
    // while the first argument is passed as a plain integer.
    return ComNodeMember_fc(self, "BNode.EquationToTable", [&](bnode* node) {
        EquationToTable_bn(node, args[0].integer, FlagArg_fc(args[1]), FlagArg_fc(args[2]));
    });
}

ResultCode isDeterministic(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.IsDeterministic",
                            [&](bnode* node) { out = pf::Value::boolean(IsNodeDeterministic_bn(node)); });
}

// What clients call a table is a relation in the programming interface; DeleteTable follows the
// same naming.
ResultCode hasTable(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.HasTable", [&](bnode* node) { out = pf::Value::boolean(HasRelation_bn(node)); });
}

// ---- Tables

// Runs `body` with the row of parent states the client named; nothing when they don't convert.
template <class Body>
ResultCode tablemember(Object& self, const char* trace, const pf::Value& parentstates, Body&& body) {
    return ComNodeMember_fc(self, trace, [&](bnode* node) {
        // `states` may point into this buffer, which lives only for this call, so a body must use
        // the row at once and never keep the pointer. The states are matched against the node's
        // own parent list.
        std::vector<intstate> buffer;
        if (const intstate* states = ParentStatesArg_fc(parentstates, &node->preds, node, buffer))
            body(node, states);
    });
}

ResultCode getCPTable(Object& self, ComArgs_fc& args, pf::Value& out) {
    return tablemember(self, "BNode.get_CPTable", args[0], [&](bnode* node, const intstate* states) {
        // A null row leaves `out` unwritten. Otherwise the row holds one float for each state of
        // the node.
        if (const float* probs = GetNodeProbs_bn(node, states))
            RealVectorToArg_fc(out, probs, node->var.numstates, PROBS_LABEL);
    });
}

// A vector that does not convert whole leaves the table as it was.
ResultCode putCPTable(Object& self, ComArgs_fc& args, pf::Value&) {
    // For a table being written, the parent states come first and the new value second.
    return tablemember(self, "BNode.put_CPTable", args[0], [&](bnode* node, const intstate* states) {
        const int32_t numstates = node->var.numstates;
        StateFloats_fc probs(numstates);
        // The converter returns true on failure, hence the negation. It fills a local vector, so a
        // conversion that stops halfway never reaches the table.
        if (!ArgToRealVector_fc(probs.data(), args[1], numstates, PROBS_LABEL)) SetNodeProbs_bn(node, states, probs.data());
    });
}

ResultCode getStateFuncTable(Object& self, ComArgs_fc& args, pf::Value& out) {
    return tablemember(self, "BNode.get_StateFuncTable", args[0], [&](bnode* node, const intstate* states) {
        out = pf::Value::int32(GetNodeFuncState_bn(node, states));
    });
}

// A state that does not convert is passed on, for the programming interface to refuse.
ResultCode putStateFuncTable(Object& self, ComArgs_fc& args, pf::Value&) {
    return tablemember(self, "BNode.put_StateFuncTable", args[0], [&](bnode* node, const intstate* states) {
        SetNodeFuncState_bn(node, states, StateArg_fc(args[1], node));
    });
}

// `out` is not preset: it is written only when the node is accepted and the parent states convert.
ResultCode getRealFuncTable(Object& self, ComArgs_fc& args, pf::Value& out) {
    return tablemember(self, "BNode.get_RealFuncTable", args[0], [&](bnode* node, const intstate* states) {
        out = pf::Value::real8(GetNodeFuncReal_bn(node, states));
    });
}

ResultCode putRealFuncTable(Object& self, ComArgs_fc& args, pf::Value&) {
    return tablemember(self, "BNode.put_RealFuncTable", args[0], [&](bnode* node, const intstate* states) {
        // `deref` follows a value passed by reference. The real is then read without conversion,
        // so the argument must already hold one.
        SetNodeFuncReal_bn(node, states, args[1].deref().real);
    });
}

// One number for the whole row of parent states, not one for each state of the node as in CPTable.
ResultCode getExperTable(Object& self, ComArgs_fc& args, pf::Value& out) {
    return tablemember(self, "BNode.get_ExperTable", args[0], [&](bnode* node, const intstate* states) {
        out = pf::Value::real8(GetNodeExperience_bn(node, states));
    });
}

ResultCode putExperTable(Object& self, ComArgs_fc& args, pf::Value&) {
    return tablemember(self, "BNode.put_ExperTable", args[0], [&](bnode* node, const intstate* states) {
        SetNodeExperience_bn(node, states, args[1].deref().real);
    });
}

ResultCode fadeCPTable(Object& self, ComArgs_fc& args, pf::Value&) {
    // No parent states are taken, so this goes straight to the node check and not through
    // `tablemember`.
    return ComNodeMember_fc(self, "BNode.FadeCPTable", [&](bnode* node) { FadeProbs_bn(node, args[0].deref().real); });
}

ResultCode deleteTable(Object& self, ComArgs_fc&, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.DeleteTable", [&](bnode* node) { DeleteNodeRelation_bn(node); });
}

} // namespace

// Clients reach the members by these strings, so changing one breaks its callers. A property that
// can be written needs two entries under one name, one for Get and one for Put.
void AddBNodeLinkMembers_fc(pf::DispatchTable& table) {
    table.on("InputName", Get, getInputName);
    table.on("InputName", Put, putInputName);
    // Parents and Children have no Put entry: links change through the link methods, not by
    // assigning a list.
    table.on("Parents", Get, getParents);
    table.on("Children", Get, getChildren);
    table.on("AddLink", Method, addLink);
    table.on("DeleteLink", Method, deleteLink);
    table.on("SwitchParent", Method, switchParent);
    table.on("GetInputIndex", Method, getInputIndex);
    table.on("Equation", Get, getEquation);
    table.on("Equation", Put, putEquation);
    table.on("EquationToTable", Method, equationToTable);
    table.on("IsDeterministic", Method, isDeterministic);
    table.on("HasTable", Method, hasTable);
    // All eight table handlers expect the parent states as their first argument, because each
    // hands `args[0]` to `tablemember`.
    table.on("CPTable", Get, getCPTable);
    table.on("CPTable", Put, putCPTable);
    table.on("StateFuncTable", Get, getStateFuncTable);
    table.on("StateFuncTable", Put, putStateFuncTable);
    table.on("RealFuncTable", Get, getRealFuncTable);
    table.on("RealFuncTable", Put, putRealFuncTable);
    table.on("ExperTable", Get, getExperTable);
    table.on("ExperTable", Put, putExperTable);
    table.on("FadeCPTable", Method, fadeCPTable);
    table.on("DeleteTable", Method, deleteTable);
    table.on("ReverseLink", Method, reverseLink);
}
