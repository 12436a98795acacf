// The members of `BNet`: the net's texts, user fields, automatic updating and elimination
// order, its node lists, new nodes, compiling, retracting findings, the probability of the findings, writing
// it to a file, and deleting the net. After `Delete` the object holds no net, so every later call is refused
// as one passing none; a net freed by other means is refused as deleted.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NetApi.h"
#include "Bn/api/NetFileApi.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Compile.h"
#include "Bn/api/CompileApi.h"
#include "NetModel/Net.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComReports.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pf = platform;
using pf::ResultCode;
using pf::Object;
using pf::ObjectRef;
using pf::Method;
using pf::Get;
using pf::Put;
namespace ids = comids_fc;

namespace {

template <class Body>
ResultCode netmember(Object& self, const char* trace, Body&& body) {
    return ComNetMember_fc(self, trace, ids::IID_IBNet, std::forward<Body>(body));
}

// ---- Texts

using TextGetter = const char* (*)(const bnet*);
using TextSetter = void (*)(bnet*, const char*);

// A refused net reads as no text, as the programming interface gives for none.
ResultCode gettext(Object& self, const char* trace, TextGetter getter, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return netmember(self, trace, [&](bnet* net) { out = TextResult_fc(getter(net)); });
}

// A null text sets the empty text.
ResultCode settext(Object& self, const char* trace, TextSetter setter, const pf::Value& arg) {
    return netmember(self, trace, [&](bnet* net) {
        std::string keep;
        setter(net, TextArg_fc(arg, keep, false));
    });
}

ResultCode getName(Object& self, ComArgs_fc&, pf::Value& out) { return gettext(self, "BNet.get_Name", GetNetName_bn, out); }
ResultCode putName(Object& self, ComArgs_fc& args, pf::Value&) { return settext(self, "BNet.put_Name", SetNetName_bn, args[0]); }
ResultCode getTitle(Object& self, ComArgs_fc&, pf::Value& out) { return gettext(self, "BNet.get_Title", GetNetTitle_bn, out); }
ResultCode putTitle(Object& self, ComArgs_fc& args, pf::Value&) { return settext(self, "BNet.put_Title", SetNetTitle_bn, args[0]); }
ResultCode getComment(Object& self, ComArgs_fc&, pf::Value& out) {
    return gettext(self, "BNet.get_Comment", GetNetComment_bn, out);
}
ResultCode putComment(Object& self, ComArgs_fc& args, pf::Value&) {
    return settext(self, "BNet.put_Comment", SetNetComment_bn, args[0]);
}

ResultCode getUserField(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = TextResult_fc(nullptr);
    return netmember(self, "BNet.get_UserField", [&](bnet* net) {
        std::string keep;
        out = TextResult_fc(GetNetUserField_bn(net, TextArg_fc(args[0], keep, false), nullptr, 0));
    });
}

// The terminating NUL is stored with the text, so a reader in any language gets it whole.
ResultCode putUserField(Object& self, ComArgs_fc& args, pf::Value&) {
    return netmember(self, "BNet.put_UserField", [&](bnet* net) {
        std::string keepname, keepdata;
        const char* name = TextArg_fc(args[0], keepname, false);
        const char* data = TextArg_fc(args[1], keepdata, false);
        SetNetUserField_bn(net, name, data, static_cast<int32_t>(std::strlen(data) + 1), 0);
    });
}

// ---- Settings

ResultCode getAutoUpdate(Object& self, ComArgs_fc&, pf::Value& out) {
    return netmember(self, "BNet.get_AutoUpdate",
                     [&](bnet* net) { out = pf::Value::int16(static_cast<int16_t>(GetNetAutoUpdate_bn(net))); });
}

ResultCode putAutoUpdate(Object& self, ComArgs_fc& args, pf::Value&) {
    // A boolean true reaches a 16-bit integer as -1, as automation's true is: it means on.
    const int32_t value = FlagArg_fc(args[0]);
    return netmember(self, "BNet.put_AutoUpdate", [&](bnet* net) { SetNetAutoUpdate_bn(net, value); });
}

// ---- Node lists

// Makes the object lend a list of the net: it asks the net for the list on every call.
void lend(const ObjectRef& made, bnet* net, LentList_fc which) {
    auto* obj = static_cast<BNodesObj_fc*>(made.get());
    obj->lent = which;
    obj->lender = RecordHandle_fc::of(net);
    obj->net = obj->lender;
}

ResultCode getNodes(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNetMember_fc(self, "BNet.get_Nodes", ids::IID_IBNodes, [&](bnet* net) {
        ObjectRef made(new BNodesObj_fc);
        GetNetNodes_bn(net);
        if (ComErrorPending_fc()) return;
        lend(made, net, LentList_fc::NetNodes);
        out = pf::Value::objectOf(made);
    });
}

// With no elimination order the object holds no list.
ResultCode getElimOrder(Object& self, ComArgs_fc&, pf::Value& out) {
    return ComNetMember_fc(self, "BNet.get_ElimOrder", ids::IID_IBNodes, [&](bnet* net) {
        ObjectRef made(new BNodesObj_fc);
        const nodelist_bn* order = GetNetElimOrder_bn(net);
        if (ComErrorPending_fc()) return;
        if (order) lend(made, net, LentList_fc::NetElimOrder);
        else static_cast<BNodesObj_fc*>(made.get())->net = RecordHandle_fc::of(net);
        out = pf::Value::objectOf(made);
    });
}

// No object removes the order; an object not one of this server's lists changes nothing.
ResultCode putElimOrder(Object& self, ComArgs_fc& args, pf::Value&) {
    return netmember(self, "BNet.put_ElimOrder", [&](bnet* net) {
        const pf::Value& v = args[0].deref();
        if (v.kind == pf::Kind::Object && !v.array && !v.object) {
            SetNetElimOrder_bn(net, nullptr);
            return;
        }
        auto* list = ComObjectOf_fc<BNodesObj_fc>(v, "BNodes");
        if (!list || list->marker != BNODES_MARKER_fc) {
            showerror_sy(ERROR_SY(comreport::NotNodes));
            return;
        }
        if (ComListThere_fc(*list) && ComEntriesThere_fc(*list)) SetNetElimOrder_bn(net, list->list());
    });
}

// The new object owns a new list; on an error both go.
ResultCode newNodeList(Object& self, ComArgs_fc& args, pf::Value& out) {
    return netmember(self, "BNet.NewNodeList", [&](bnet* net) {
        ObjectRef made(new BNodesObj_fc);
        auto* obj = static_cast<BNodesObj_fc*>(made.get());
        obj->owned = NodeListArg_fc(args[0], net);
        // An entry that is no node (Empty, Null or a null object) is refused as a number or
        // a text is: the list would hold an entry its members cannot use.
        if (obj->owned && !ComErrorPending_fc() &&
            std::find(obj->owned->items, obj->owned->items + obj->owned->count, nullptr) != obj->owned->items + obj->owned->count) {
            showerror_sy(ERROR_SY(comreport::NodesArrayType), "BNode");
            FreeNodeList_bn(obj->owned);
            obj->owned = nullptr;
        }
        obj->net = RecordHandle_fc::of(net);
        NoteListEntries_fc(*obj);
        if (ComErrorPending_fc() || !obj->owned) return;
        out = pf::Value::objectOf(made);
    });
}

// ---- The net as a whole

ResultCode newNode(Object& self, ComArgs_fc& args, pf::Value& out) {
    return netmember(self, "BNet.NewNode", [&](bnet* net) {
        ObjectRef made(new BNodeObj_fc);
        std::string keep;
        const char* name = TextArg_fc(args[0], keep, true);
        bnode* node = NewNode_bn(name, args[1].integer, net); // style is accepted and not used
        if (ComErrorPending_fc()) return;
        static_cast<BNodeObj_fc*>(made.get())->node = RecordHandle_fc::of(node);
        out = pf::Value::objectOf(made);
    });
}

ResultCode compile(Object& self, ComArgs_fc&, pf::Value&) {
    return netmember(self, "BNet.Compile", [&](bnet* net) { CompileNet_bn(net); });
}

ResultCode deleteNet(Object& self, ComArgs_fc&, pf::Value&) {
    return netmember(self, "BNet.Delete", [&](bnet* net) {
        // A refused Delete (a held net) leaves the net the client's, to delete once the
        // person answers; a net gone says so on every member after.
        auto& obj = static_cast<BNetObj_fc&>(self);
        FreeNet_bn(net);
        if (!obj.net.gone()) return;
        obj.net.clear();
        obj.deleted = true;
    });
}

ResultCode retractFindings(Object& self, ComArgs_fc&, pf::Value&) {
    return netmember(self, "BNet.RetractFindings", [&](bnet* net) { RetractAllFindings_bn(net); });
}

ResultCode getCaseProbability(Object& self, ComArgs_fc&, pf::Value& out) {
    return netmember(self, "BNet.GetCaseProbability", [&](bnet* net) { out = pf::Value::real8(CaseProbability_bn(net)); });
}

// ---- Writing the net: the safe whole-net save, views and all

ResultCode saveAs(Object& self, ComArgs_fc& args, pf::Value&) {
    return netmember(self, "BNet.SaveAs", [&](bnet* net) {
        std::string keep;
        const char* name = FileNameArg_fc(args[0], keep, true);
        if (ComErrorPending_fc()) return;
        filespec* file = newfilespec_ut(newstr_ut(name ? name : ""), net->env);
        if (!file) return;
        WriteNet_bn(net, file);
        freefilespec_ut(file);
    });
}

// No object, or one that is no `Streamer`, passes no file spec: the interface refuses it.
ResultCode writeNet(Object& self, ComArgs_fc& args, pf::Value&) {
    return netmember(self, "BNet.Write", [&](bnet* net) {
        bool gone = false;
        filespec* file = StreamerFileArg_fc(args[0], &gone);
        if (!gone) WriteNet_bn(net, file);
    });
}

} // namespace

void AddBNetMembers_fc(pf::DispatchTable& table) {
    table.on("Nodes", Get, getNodes);
    table.on("Name", Get, getName);
    table.on("Name", Put, putName);
    table.on("AutoUpdate", Get, getAutoUpdate);
    table.on("AutoUpdate", Put, putAutoUpdate);
    table.on("ElimOrder", Get, getElimOrder);
    table.on("ElimOrder", Put, putElimOrder);
    table.on("title", Get, getTitle);
    table.on("title", Put, putTitle);
    table.on("Comment", Get, getComment);
    table.on("Comment", Put, putComment);
    table.on("UserField", Get, getUserField);
    table.on("UserField", Put, putUserField);
    table.on("NewNode", Method, newNode);
    table.on("Delete", Method, deleteNet);
    table.on("Compile", Method, compile);
    table.on("RetractFindings", Method, retractFindings);
    table.on("GetCaseProbability", Method, getCaseProbability);
    table.on("NewNodeList", Method, newNodeList);
    table.on("SaveAs", Method, saveAs);
    table.on("Write", Method, writeNet);
}
