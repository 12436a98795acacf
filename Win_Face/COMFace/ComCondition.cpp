// The members of `Condition`: a setting of states for a list of nodes, set and read node by
// node, stepped odometer-style and loaded with the most probable configuration. Node names
// are looked up in the net of the list that made it. `Delete` frees the setting, also when
// its net or nodes are gone; the object that goes without it frees the setting then.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/Error.h"
#include "Bn/api/ProbQueriesApi.h"
#include "Bn/api/SettingsApi.h"
#include "Bn/evidence/Case.h"
#include "NetModel/Node.h"
#include "NetModel/Value.h"
#include "Win_Face/COMFace/ComArgs.h"
#include "Win_Face/COMFace/ComReports.h"

namespace pf = platform;
using pf::Method;
using pf::Object;
using pf::ResultCode;
namespace result = platform::result;

namespace {

// Runs a member on the setting; a setting, net or node that is gone is refused first.
template <class Body>
ResultCode conditionmember(Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<ConditionObj_fc&>(self);
    return RunComMember_fc(trace, "Condition", comids_fc::IID_ICondition, [&] {
        if (ComConditionThere_fc(obj)) body(obj, obj.setting.get<setting_bn>());
        return result::Ok;
    });
}

// The state is not looked at when the node does not convert.
ResultCode setState(Object& self, ComArgs_fc& args, pf::Value&) {
    return conditionmember(self, "Condition.SetState", [&](ConditionObj_fc& obj, setting_bn* setting) {
        bnode* node = NodeArg_fc(args[0], obj.net.get<bnet>());
        if (!node) return;
        intstate state = StateArg_fc(args[1], node);
        if (state == UNCONVERTED_STATE_fc) return;
        SetState_bn(setting, node, state);
        NoteConditionNodes_fc(obj); // the node may be new to the setting
    });
}

// A node the condition does not list has no state to give: asking for it is the client's
// mistake, not an unset state.
ResultCode getState(Object& self, ComArgs_fc& args, pf::Value& out) {
    out = pf::Value::int32(UNDEF_STATE);
    return conditionmember(self, "Condition.GetState", [&](ConditionObj_fc& obj, setting_bn* setting) {
        bnode* node = NodeArg_fc(args[0], obj.net.get<bnet>());
        if (!node) return;
        if (setting && setting->icase.Find(node) < 0) {
            showerror_sy(ERROR_SY(comreport::NodeNotInCondition),
                         node->var.name ? node->var.name : "");
            return;
        }
        out = pf::Value::int32(GetState_bn(setting, node));
    });
}

ResultCode zero(Object& self, ComArgs_fc&, pf::Value&) {
    return conditionmember(self, "Condition.Zero", [&](ConditionObj_fc&, setting_bn* setting) { ZeroSetting_bn(setting); });
}

ResultCode next(Object& self, ComArgs_fc&, pf::Value& out) {
    out = pf::Value::boolean(false);
    return conditionmember(self, "Condition.Next", [&](ConditionObj_fc&, setting_bn* setting) {
        out = pf::Value::boolean(NextSetting_bn(setting));
    });
}

ResultCode mostProbable(Object& self, ComArgs_fc& args, pf::Value&) {
    return conditionmember(self, "Condition.MostProbable", [&](ConditionObj_fc&, setting_bn* setting) {
        MostProbableSetting_bn(setting, args[0].integer);
    });
}

// Frees the setting whatever became of its nodes; later calls pass none.
ResultCode deleteCondition(Object& self, ComArgs_fc&, pf::Value&) {
    auto& obj = static_cast<ConditionObj_fc&>(self);
    return RunComMember_fc("Condition.Delete", "Condition", comids_fc::IID_ICondition, [&] {
        if (ComSettingThere_fc(obj.setting)) DeleteSetting_bn(obj.setting.get<setting_bn>());
        obj.setting.clear();
        obj.nodes.clear();
        return result::Ok;
    });
}

} // namespace

void AddConditionMembers_fc(pf::DispatchTable& table) {
    table.on("SetState", Method, setState);
    table.on("GetState", Method, getState);
    table.on("Zero", Method, zero);
    table.on("Next", Method, next);
    table.on("Delete", Method, deleteCondition);
    table.on("MostProbable", Method, mostProbable);
}
