// The members of `BNode` that name the node and give its kind, states, texts, place in the
// diagram and user fields, and delete it. An object wraps its node until `Delete`, after
// which every member is refused as on a deleted node, as a node freed by other means is,
// before any member reads it.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeViewsApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/StateEdits.h"
#include "NetModel/Holds.h"
#include "NetModel/Node.h"
#include "NetModel/Value.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComReports.h"

#include <cstring>
#include <string>
#include <vector>

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::Object;
using pf::ObjectRef;
using pf::Put;
using pf::ResultCode;

namespace {

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

// ---- Texts

using TextGetter = const char* (*)(const bnode*);
using TextSetter = void (*)(bnode*, const char*);

// A refused node reads as no text.
ResultCode gettext(Object& self, const char* trace, TextGetter getter, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, trace, [&](bnode* node) { out = TextResult_fc(getter(node)); });
}

// A null text passes none, for the programming interface to judge.
ResultCode settext(Object& self, const char* trace, TextSetter setter, const pf::Value& arg) {
    return ComNodeMember_fc(self, trace, [&](bnode* node) {
        std::string keep;
        setter(node, TextArg_fc(arg, keep, true));
    });
}

ResultCode getName(Object& self, ComArgs_fc&, pf::Value& out) { return gettext(self, "BNode.get_Name", GetNodeName_bn, out); }
ResultCode putName(Object& self, ComArgs_fc& args, pf::Value&) {
    return settext(self, "BNode.put_Name", SetNodeName_bn, args[0]);
}
ResultCode getTitle(Object& self, ComArgs_fc&, pf::Value& out) {
    return gettext(self, "BNode.get_Title", GetNodeTitle_bn, out);
}
ResultCode putTitle(Object& self, ComArgs_fc& args, pf::Value&) {
    return settext(self, "BNode.put_Title", SetNodeTitle_bn, args[0]);
}
ResultCode getComment(Object& self, ComArgs_fc&, pf::Value& out) {
    return gettext(self, "BNode.get_Comment", GetNodeComment_bn, out);
}
ResultCode putComment(Object& self, ComArgs_fc& args, pf::Value&) {
    return settext(self, "BNode.put_Comment", SetNodeComment_bn, args[0]);
}

ResultCode getUserField(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, "BNode.get_UserField", [&](bnode* node) {
        std::string keep;
        out = TextResult_fc(GetNodeUserField_bn(node, TextArg_fc(args[0], keep, true), nullptr, 0));
    });
}

// The terminating NUL is stored with the text.
ResultCode putUserField(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_UserField", [&](bnode* node) {
        std::string keepname, keepdata;
        const char* name = TextArg_fc(args[0], keepname, true);
        const char* data = TextArg_fc(args[1], keepdata, true);
        SetNodeUserField_bn(node, name, data, data ? static_cast<int32_t>(std::strlen(data) + 1) : 0, 0);
    });
}

// ---- Identity and kind

ResultCode getNet(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_Net", [&](bnode* node) {
        ObjectRef made;
        auto* obj = NewComObject_fc<BNetObj_fc>(made);
        obj->net = RecordHandle_fc::of(GetNodeNet_bn(node));
        ComObjectResult_fc(made, out);
    });
}

ResultCode getDiscrete(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_Discrete",
                            [&](bnode* node) { out = pf::Value::boolean(GetNodeDiscrete_bn(node)); });
}

ResultCode getKind(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_Kind", [&](bnode* node) { out = pf::Value::int32(GetNodeKind_bn(node)); });
}

ResultCode putKind(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_Kind", [&](bnode* node) { SetNodeKind_bn(node, args[0].integer); });
}

ResultCode deleteNode(Object& self, ComArgs_fc&, pf::Value&) {
    auto& obj = static_cast<BNodeObj_fc&>(self);
    return ComNodeMember_fc(self, "BNode.Delete", [&](bnode* node) {
        // Whether or not the deletion succeeds, unless refused because the node is held:
        // then it stays the client's, to delete once the person answers.
        if (!IsNodeHeld_bn(node)) {
            obj.node.clear();
            obj.deleted = true;
        }
        DeleteNode_bn(node);
    });
}

// ---- States

ResultCode getNumberStates(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_NumberStates",
                            [&](bnode* node) { out = pf::Value::int32(GetNodeNumberStates_bn(node)); });
}

ResultCode getStateNumber(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = pf::Value::int32(UNDEF_STATE);
    return ComNodeMember_fc(self, "BNode.GetStateNumber", [&](bnode* node) {
        std::string keep;
        out = pf::Value::int32(StateNamed_bn(TextArg_fc(args[0], keep, true), node));
    });
}

ResultCode getStateName(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, "BNode.get_StateName",
                            [&](bnode* node) { out = TextResult_fc(GetNodeStateName_bn(node, args[0].integer)); });
}

ResultCode putStateName(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_StateName", [&](bnode* node) {
        std::string keep;
        SetNodeStateName_bn(node, args[0].integer, TextArg_fc(args[1], keep, true));
    });
}

ResultCode getStateNames(Object& self, ComArgs_fc&, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, "BNode.get_StateNames", [&](bnode* node) {
        std::string names;
        const int32_t n = node->var.numstates;
        for (int32_t i = 0; i < n; ++i) {
            const char* name = GetNodeStateName_bn(node, i);
            names += name ? name : "error";
            if (i + 1 < n) names += ", ";
        }
        out = pf::Value::utf8(names);
    });
}

// The next name of a state-name list: a run of letters, digits, '_' and characters beyond
// ASCII, kept to its first SCANIDENT_MAX_UT bytes of whole characters; anything else
// separates names. A name of characters that no state name may hold still counts as a
// name, for the node to refuse by name. Gives the text after the name.
const char* scanstatename(char* dest, const char* text) {
    auto inname = [](char c) { return cisalnum_ut(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80; };
    *dest = '\0';
    if (!text) return nullptr;
    while (*text && !inname(*text)) ++text;
    size_t kept = 0, whole = 0;
    for (; inname(*text); ++text) {
        if (kept == SCANIDENT_MAX_UT) continue;
        dest[kept++] = *text;
        if ((static_cast<unsigned char>(text[1]) & 0xC0) != 0x80) whole = kept; // a character ends here
    }
    dest[whole] = '\0';
    return text;
}

// A refused call leaves the states as they were: the count is checked before any name is
// set, and a name the node refuses takes back the names set before it, last first (each
// step back is to names the node held a moment before).
ResultCode putStateNames(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_StateNames", [&](bnode* node) {
        std::string keep;
        const char* scan = TextArg_fc(args[0], keep, false);
        const int32_t n = node->var.numstates;
        char name[SCANIDENT_MAX_UT + 1];
        std::vector<std::string> names;
        for (int32_t i = 0; i < n; ++i) {
            scan = scanstatename(name, scan);
            if (!name[0]) {
                showerror_sy(ERROR_SY(comreport::TooFewStateNames), nameof(node), n, i);
                return;
            }
            names.emplace_back(name);
        }
        scanstatename(name, scan);
        if (name[0]) {
            showerror_sy(ERROR_SY(comreport::TooManyStateNames), nameof(node), n, name);
            return;
        }
        std::vector<std::string> before;
        for (int32_t i = 0; i < n; ++i) {
            const char* old = GetNodeStateName_bn(node, i);
            before.emplace_back(old ? old : "");
        }
        for (int32_t i = 0; i < n; ++i) {
            SetNodeStateName_bn(node, i, names[i].c_str());
            if (!ComErrorPending_fc()) continue;
            while (--i >= 0) SetNodeStateName_bn(node, i, before[i].empty() ? nullptr : before[i].c_str());
            return;
        }
    });
}

// A state that does not convert is passed on, for the programming interface to refuse.
ResultCode getStateTitle(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return ComNodeMember_fc(self, "BNode.get_StateTitle", [&](bnode* node) {
        out = TextResult_fc(GetNodeStateTitle_bn(node, StateArg_fc(args[0], node)));
    });
}

ResultCode putStateTitle(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_StateTitle", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        std::string keep;
        SetNodeStateTitle_bn(node, state, TextArg_fc(args[1], keep, true));
    });
}

ResultCode getLevel(Object& self, ComArgs_fc& args, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_Level", [&](bnode* node) {
        out = pf::Value::real8(GetNodeLevel_bn(node, StateArg_fc(args[0], node)));
    });
}

// The level change is no checked entry point, and on a node without levels it would set
// every level whatever the index: a state that did not convert changes nothing.
ResultCode putLevel(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_Level", [&](bnode* node) {
        intstate state = StateArg_fc(args[0], node);
        if (state != UNCONVERTED_STATE_fc) ChangeNodeLevel_bn(node, args[1].deref().real, state);
    });
}

// ---- Place in the diagram (the view name is accepted and not used)

constexpr const char* XY_LABEL = "X and Y coordinates";

ResultCode getVisualCenter(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNodeMember_fc(self, "BNode.get_VisualCenter", [&](bnode* node) {
        int32_t xy[2] = {0, 0};
        GetNodeCenter_bn(node, nullptr, &xy[0], &xy[1]);
        IntVectorToArg_fc(out, xy, 2, XY_LABEL);
    });
}

ResultCode putVisualCenter(Object& self, ComArgs_fc& args, pf::Value&) {
    return ComNodeMember_fc(self, "BNode.put_VisualCenter", [&](bnode* node) {
        int32_t xy[2] = {0, 0};
        if (!ArgToIntVector_fc(xy, args[1], 2, XY_LABEL)) SetNodeCenter_bn(node, nullptr, xy[0], xy[1]);
    });
}

} // namespace

void AddBNodeMembers_fc(pf::DispatchTable& table) {
    table.on("Net", Get, getNet);
    table.on("Name", Get, getName);
    table.on("Name", Put, putName);
    table.on("Discrete", Get, getDiscrete);
    table.on("Kind", Get, getKind);
    table.on("Kind", Put, putKind);
    table.on("NumberStates", Get, getNumberStates);
    table.on("GetStateNumber", Method, getStateNumber);
    table.on("StateName", Get, getStateName);
    table.on("StateName", Put, putStateName);
    table.on("StateNames", Get, getStateNames);
    table.on("StateNames", Put, putStateNames);
    table.on("StateTitle", Get, getStateTitle);
    table.on("StateTitle", Put, putStateTitle);
    table.on("level", Get, getLevel);
    table.on("level", Put, putLevel);
    table.on("title", Get, getTitle);
    table.on("title", Put, putTitle);
    table.on("Comment", Get, getComment);
    table.on("Comment", Put, putComment);
    table.on("VisualCenter", Get, getVisualCenter);
    table.on("VisualCenter", Put, putVisualCenter);
    table.on("UserField", Get, getUserField);
    table.on("UserField", Put, putUserField);
    table.on("Delete", Method, deleteNode);
}
