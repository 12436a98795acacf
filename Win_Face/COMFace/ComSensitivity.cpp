// The members of `Sensitivity`: the measures of a query node's sensitivity to a finding at
// another node of its net. `Delete` frees the measurer, also when its query node or net is
// gone; the object that goes without it frees the measurer then.
#include "Win_Face/COMFace/ComMemberKit.h"

#include "Basic/SpecialVals.h"
#include "Bn/api/SensitivityApi.h"
#include "NetModel/Node.h"
#include "Win_Face/COMFace/ComArgs.h"

namespace pf = platform;
using pf::Method;
using pf::Object;
using pf::ResultCode;
namespace result = platform::result;

namespace {

using Measure = double (*)(sensv*, const bnode*);

// A measurer or query node that is gone is refused; a finding node that does not convert
// gives the undefined value with its report.
ResultCode measure(Object& self, const char* trace, const pf::Value& arg, Measure of, pf::Value& out) {
    auto& obj = static_cast<SensitivityObj_fc&>(self);
    out = pf::Value::real8(UNDEF_DBL);
    return RunComMember_fc(trace, "Sensitivity", comids_fc::IID_ISensitivity, [&] {
        if (!ComMeasurerThere_fc(obj.measurer)) return result::Ok;
        sensv* measurer = obj.measurer.get<sensv>();
        if (!measurer) { // after Delete: the programming interface refuses the missing measurer
            out = pf::Value::real8(of(nullptr, nullptr));
            return result::Ok;
        }
        if (!ComNodeThere_fc(obj.node)) return result::Ok;
        if (bnode* node = NodeArg_fc(arg, obj.node.get<bnode>()->innet)) out = pf::Value::real8(of(measurer, node));
        return result::Ok;
    });
}

ResultCode mutualInfo(Object& self, ComArgs_fc& args, pf::Value& out) {
    return measure(self, "Sensitivity.MutualInfo", args[0], MutualInfo_bn, out);
}

ResultCode varianceOfReal(Object& self, ComArgs_fc& args, pf::Value& out) {
    return measure(self, "Sensitivity.VarianceOfReal", args[0], VarianceOfReal_bn, out);
}

ResultCode deleteSensitivity(Object& self, ComArgs_fc&, pf::Value&) {
    auto& obj = static_cast<SensitivityObj_fc&>(self);
    return RunComMember_fc("Sensitivity.Delete", "Sensitivity", comids_fc::IID_ISensitivity, [&] {
        if (ComMeasurerThere_fc(obj.measurer)) DeleteSensToFinding_bn(obj.measurer.get<sensv>());
        obj.measurer.clear();
        return result::Ok;
    });
}

} // namespace

void AddSensitivityMembers_fc(pf::DispatchTable& table) {
    table.on("MutualInfo", Method, mutualInfo);
    table.on("VarianceOfReal", Method, varianceOfReal);
    table.on("Delete", Method, deleteSensitivity);
}
