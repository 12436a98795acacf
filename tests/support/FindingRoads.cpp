// Each step enters, adds, replaces or retracts a finding or a likelihood, or undoes or redoes
// one, then updates the net as it stands (tables kept, only the change multiplied in where
// the engine can). The twin net, built alike, takes the same findings as records and fills
// its tables afresh; the joint summed in double is the truth both must meet. A road may
// answer findings whose probability float cannot hold (their likelihoods scaled to at most
// 1) with the inconsistent-findings report, never with a number the truth does not give.
#include "support/FindingRoads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/CompileApi.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/FindingOps.h"
#include "Bn/evidence/Findings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/BruteForce.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"

namespace {

constexpr int32_t MAX_NODES = 7;
// The probability of the findings as float tables hold it: with every likelihood scaled to
// at most 1 (the scale is kept apart, in double). Below this a table may hold the findings
// with cells among float's subnormal numbers, of few digits or none, and the update may
// report them as it reports findings of probability 0 instead of answering them.
constexpr double BEYOND_FLOAT = 1e-30;
constexpr double BELIEF_TOLERANCE = 2e-4;
constexpr double PROBABILITY_TOLERANCE = 1e-3;
// Below this probability of the findings (scaled so), tables (whose entries may be
// subnormal floats) hold cells among float's subnormals, with few digits left.
constexpr double FEW_DIGITS = 1e-20;
constexpr double DENORMAL_BELIEF_TOLERANCE = 1e-2;
constexpr double DENORMAL_PROBABILITY_TOLERANCE = 5e-2;

// Table entries and likelihoods: the extremes a person or a learned table may give, and
// plain ones.
constexpr float CPT_ENTRIES[] = {0, 1e-40f, 1e-30f, 1e-12f, 1e-6f, 0.01f, 0.3f, 0.5f, 1};
constexpr float LIKELIHOODS[] = {0, 1e-40f, 1e-25f, 1e-6f, 0.01f, 0.2f, 0.5f, 1, 3, 1e10f};

template <size_t N> float pick(ChoiceStream& choices, const float (&pool)[N]) {
    const int32_t at = choices.below(static_cast<int32_t>(N) + 1);
    return at < static_cast<int32_t>(N) ? pool[at] : static_cast<float>(choices.byte()) / 255.0f;
}

// A row summing to 1 (in double), never all zeros.
std::vector<float> row(ChoiceStream& choices, int32_t n) {
    std::vector<float> cells(static_cast<size_t>(n));
    double sum = 0;
    for (float& c : cells) sum += c = pick(choices, CPT_ENTRIES);
    if (sum == 0) {
        cells[static_cast<size_t>(choices.below(n))] = 1;
        sum = 1;
    }
    for (float& c : cells) c = static_cast<float>(c / sum);
    return cells;
}

struct shape {
    std::vector<int32_t> states;
    std::vector<std::vector<int32_t>> parents;
    std::vector<std::vector<float>> cpts;
};

shape drawshape(ChoiceStream& choices) {
    shape s;
    const int32_t n = 3 + choices.below(MAX_NODES - 2);
    for (int32_t i = 0; i < n; ++i) {
        s.states.push_back(2 + choices.below(2));
        std::vector<int32_t> parents;
        for (int32_t j = i - 1; j >= 0 && parents.size() < 3; --j)
            if (choices.below(3) == 0) parents.push_back(j);
        s.parents.push_back(parents);
        int32_t rows = 1;
        for (int32_t p : parents) rows *= s.states[static_cast<size_t>(p)];
        std::vector<float> cpt;
        for (int32_t r = 0; r < rows; ++r)
            for (float c : row(choices, s.states[static_cast<size_t>(i)])) cpt.push_back(c);
        s.cpts.push_back(cpt);
    }
    return s;
}

void build(GraphNet& graph, const shape& s) {
    std::vector<bnode*> nodes;
    for (size_t i = 0; i < s.states.size(); ++i) {
        const std::string name = "N" + std::to_string(i);
        nodes.push_back(graph.Node(name.c_str(), NATURE_NODE, s.states[i]));
        for (int32_t p : s.parents[i]) graph.Link(nodes[static_cast<size_t>(p)], nodes.back());
    }
    for (size_t i = 0; i < nodes.size(); ++i) GiveCPT(nodes[i], s.cpts[i]);
    CompileNet_bn(graph.net);
}

// Only finding steps are undone and redone: the compile's would take the net back to no
// junction tree.
bool findingstep(const undorec* step) {
    if (!step) return false;
    const int32_t code = step->opencode ? step->opencode : step->code;
    return code == STATE_FINDING_UNDO_bn || code == VALUE_FINDING_UNDO_bn || code == LIKELIHOOD_FINDING_UNDO_bn ||
           code == REMOVE_FINDINGS_CMD_bn;
}

// What the step did, for the description of a disagreement.
std::string operate(ChoiceStream& choices, bnet* net) {
    bnode* node = net->nodes.items[choices.below(net->nodes.count)];
    const int32_t n = node->var.numstates;
    const std::string name = node->var.name;
    const int32_t op = choices.below(8);
    const bool add = op % 2 == 0;
    switch (op) {
    case 0:
    case 1: {
        const intstate st = choices.below(n);
        EnterStateFinding_bn(node, st, add);
        return (add ? "add " : "replace ") + name + " = " + std::to_string(st);
    }
    case 2:
    case 3: {
        float* likelihood = newarray_ut<float>(static_cast<size_t>(n));
        std::string text;
        for (int32_t s = 0; s < n; ++s) {
            likelihood[s] = pick(choices, LIKELIHOODS);
            char entry[32];
            std::snprintf(entry, sizeof entry, "%s%g", s ? ", " : "", static_cast<double>(likelihood[s]));
            text += entry;
        }
        EnterLikelihoodFinding_bn(node, likelihood, add);
        return (add ? "add likelihood (" : "replace likelihood (") + text + ") to " + name;
    }
    case 4:
        ClearNodeFindings_bn(node);
        return "retract " + name;
    case 5:
        if (!findingstep(net->undos)) return "no undo";
        UndoLast_bn(net, 0, false);
        return "undo";
    case 6:
        if (!findingstep(net->redos)) return "no redo";
        RedoLast_bn(net, ~tik{0} >> 1);
        return "redo";
    default:
        RetractListFindings_bn(net->nodes);
        return "retract all";
    }
}

// The twin's findings become the net's, as records; its tables are filled afresh.
void copyfindings(bnet* from, bnet* to) {
    for (int32_t i = 0; i < from->nodes.count; ++i) {
        bnode* node = to->nodes.items[i];
        CopyValueRecord_bn(&node->finding, from->nodes.items[i]->finding, node->var.numstates);
    }
    InvalidateCliqueTables_bn(to);
}

bool hasfinding(const Value& finding) {
    return finding.state >= 0 || finding.likelihood;
}

// The joint summed in double with the findings' weights taken out (their logarithms summed
// apart): multiplied into every configuration's weight they could leave double's range
// where the probability of the findings does not. `scale` is what the likelihoods' largest
// entries multiply that probability by; `inrange`, that every weight and the probability of
// the findings lie within double's normal range, where they keep their digits.
struct jointtruth {
    JointAnswer joint;
    double logweights = 0;
    double scale = 1;
    bool inrange = true;
};

jointtruth sumjoint(bnet* net) {
    jointtruth answer;
    std::vector<double> kept;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes.items[i];
        Value& f = node->finding;
        kept.push_back(f.weight);
        if (!hasfinding(f)) continue;
        answer.inrange = answer.inrange && normaldouble_ut(f.weight);
        answer.logweights += std::log(f.weight);
        if (f.state < 0) answer.scale *= *std::max_element(f.likelihood, f.likelihood + node->var.numstates);
        f.weight = 1;
    }
    answer.joint = EnumerateJoint(net);
    for (int32_t i = 0; i < net->nodes.count; ++i) net->nodes.items[i]->finding.weight = kept[static_cast<size_t>(i)];
    const double logprob = std::log(answer.joint.probfindings) + answer.logweights;
    answer.inrange = answer.inrange && logprob >= std::log(std::numeric_limits<double>::min()) &&
                     logprob <= std::log(std::numeric_limits<double>::max());
    return answer;
}

std::string judge(const char* road, bnet* net, const rept* report, const jointtruth& truth) {
    char text[300];
    const double probfindings = truth.joint.probfindings;  // without the weights
    const double scaledprob = probfindings / truth.scale;
    if (report && report->severity >= ERROR_SEV) {
        const bool inconsistent = rept::hasflags(report, INCONSISTENT_FINDINGS_MASK);
        if (inconsistent && (!(scaledprob >= BEYOND_FLOAT) || !truth.inrange)) return "";
        std::snprintf(text, sizeof text, "%s road reports %d where P(e) is %g x exp(%g)", road, report->number,
                      probfindings, truth.logweights);
        return text;
    }
    if (probfindings == 0 || !truth.inrange) {
        std::snprintf(text, sizeof text, "%s road answers P(e) %g where the findings are impossible or out of range",
                      road, net->findingsprob);
        return text;
    }
    const bool denormal = scaledprob < FEW_DIGITS;
    const double probtolerance = denormal ? DENORMAL_PROBABILITY_TOLERANCE : PROBABILITY_TOLERANCE;
    const double belieftolerance = denormal ? DENORMAL_BELIEF_TOLERANCE : BELIEF_TOLERANCE;
    const double ratio = std::exp(std::log(net->findingsprob) - std::log(probfindings) - truth.logweights);
    if (!(std::fabs(ratio - 1) <= probtolerance)) {
        std::snprintf(text, sizeof text, "%s road: P(e) %.9g, the joint's %.9g x exp(%g)", road, net->findingsprob,
                      probfindings, truth.logweights);
        return text;
    }
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        for (int32_t s = 0; s < node->var.numstates; ++s) {
            const double want = truth.joint.beliefs[static_cast<size_t>(i)][static_cast<size_t>(s)];
            const double got = node->belief ? node->belief[s] : NAN;
            if (std::fabs(got - want) <= belieftolerance) continue;
            std::snprintf(text, sizeof text, "%s road: belief of %s state %d is %.9g, the joint's %.9g", road,
                          node->var.name, s, got, want);
            return text;
        }
    }
    return "";
}

// Every node's findings, for the description of a disagreement.
std::string findingsof(const bnet* net) {
    std::string text;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        const Value& f = node->finding;
        char entry[120];
        if (f.state >= 0)
            std::snprintf(entry, sizeof entry, " %s=%d(w %g)", node->var.name, f.state, f.weight);
        else if (f.likelihood)
            std::snprintf(entry, sizeof entry, " %s=L(%g, %g, ..)(w %g)", node->var.name,
                          static_cast<double>(f.likelihood[0]), static_cast<double>(f.likelihood[1]), f.weight);
        else
            continue;
        text += entry;
    }
    return text;
}

}  // namespace

ChoiceStream::ChoiceStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

uint8_t ChoiceStream::byte() {
    if (next_) return next_();
    if (size_ == 0) {
        spent_ = true;
        return 0;
    }
    --size_;
    return *data_++;
}

FindingRoadsRun RunFindingRoads(environ_pz* env, ChoiceStream& choices, int32_t maxsteps) {
    FindingRoadsRun run;
    const shape s = drawshape(choices);
    GraphNet graph(env, "Roads");
    GraphNet twin(env, "Twin");
    build(graph, s);
    build(twin, s);
    bnet* net = graph.net;
    if (net->JuncStep < HAS_JUNC_TREE_JS || twin.net->JuncStep < HAS_JUNC_TREE_JS) return run;
    net->autoupdate = false;
    twin.net->autoupdate = false;
    UpdateBeliefs_bn(net, false, false, true);
    std::string history;
    for (; run.steps < maxsteps && !choices.spent(); ++run.steps) {
        history += "; " + operate(choices, net);
        const rept* incremental = UpdateBeliefs_bn(net, false, false, true);
        copyfindings(net, twin.net);
        const rept* fresh = UpdateBeliefs_bn(twin.net, false, false, true);
        const jointtruth truth = sumjoint(net);
        ++run.comparisons;
        std::string verdict = judge("incremental", net, incremental, truth);
        if (verdict.empty()) verdict = judge("fresh", twin.net, fresh, truth);
        if (!verdict.empty()) {
            run.disagreement = verdict + " after" + history + "; findings" + findingsof(net);
            return run;
        }
    }
    return run;
}
