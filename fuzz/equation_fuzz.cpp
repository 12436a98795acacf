// Fuzz target: node equations. The input is the equation of a discrete node N and of a
// continuous node C, both children of a discrete A (with state values) and a discretized
// B. Each is parsed and bound through the interface's setter, printed, and evaluated at
// every slot configuration of a small grid, as a deterministic or a probability equation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Basic/InChan.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/equations/NodeEquations.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/Equation.h"
#include "NetModel/expr/ProbFunc.h"
#include "fuzz/FuzzEnv.h"

namespace {

const char* const NET =
    "// ~->[DNET-1]->~\n"
    "bnet E {\n"
    "node A {kind = NATURE; discrete = TRUE; states = (a0, a1, a2); levels = (0, 1, 2); parents = ();\n"
    "    probs = (0.2, 0.3, 0.5);};\n"
    "node B {kind = NATURE; discrete = FALSE; levels = (0, 1, 5, 10); parents = ();\n"
    "    probs = (0.5, 0.25, 0.25);};\n"
    "node N {kind = NATURE; discrete = TRUE; states = (n0, n1); parents = (A, B);};\n"
    "node C {kind = NATURE; discrete = FALSE; parents = (A, B);};\n"
    "};\n";

bnet* readnet() {
    inchanrec_sy* chan = openinchan_sy(NET, nullptr, FROM_STRING);
    bnet* net = ReadNetText_bn(chan, nullptr);
    closeinchan_sy(&chan);
    return net;
}

// Evaluates the node's parsed equation at each slot configuration (A, B, the node).
void evaluate(bnode* node, eqncontext* context) {
    const pfunc* parsed = node->rel.pfunc;
    if (!parsed || !parsed->fcn) return;
    const double avalues[] = {0, 1, 2};
    const double bvalues[] = {0.5, 3, 7.5};
    const double ownvalues[] = {0, 1, 4.5};
    const int32_t numargs = parsed->fcn->numargs > 0 ? parsed->fcn->numargs : 0;
    std::vector<double> buffer(static_cast<size_t>(numargs) + 1);
    for (double a : avalues)
        for (double b : bvalues)
            for (double own : ownvalues) {
                const double slots[] = {a, b, own};
                double value = 0;
                if (parsed->determin) {
                    EvalNodeFunction_bn(node, context, slots, &value);
                } else {
                    const double* args = MapEqnArgs_bn(slots, node->rel.argmap, numargs, buffer.data());
                    EvalProbEqnRow_pz(parsed, context, args, &value);
                }
            }
}

void tryequation(bnode* node, const std::string& text) {
    SetNodeEquation_bn(node, text.c_str());
    if (PrepareNodeEquation_bn(node)) return;
    eqncontext* context = node->innet->eqncontext;
    char printed[4096];
    PrintProbEquation_pz(node->rel.pfunc, context, printed, sizeof printed);
    evaluate(node, context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    bnet* net = readnet();
    if (!net) __builtin_trap();  // the fixed net always reads
    const std::string text = FuzzText(data, size);
    tryequation(FindNodeNamed_bn("N", net), text);
    ClearFuzzReports();
    tryequation(FindNodeNamed_bn("C", net), text);
    FreeNetWithViews_bn(net);
    ClearFuzzReports();
    return 0;
}
