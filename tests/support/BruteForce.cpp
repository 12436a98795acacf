// Enumeration of the joint distribution of small nets, last node fastest.
#include "support/BruteForce.h"

#include <algorithm>
#include <unordered_map>

#include "Basic/SpecialVals.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

namespace {
// Answers questions about a small net by walking through every combination of states of its nature
// and decision nodes. ForEachWeightedConfig does the walking and weighting; the other functions
// hand it a visitor that sums or compares the weights, and then normalise where a probability is
// wanted. Configurations are indexed by a node's place in net->nodes, which positions looks up.
// The work grows with the product of the state counts.
bool isvariable(const bnode* node) {
    return node->kind == NATURE_NODE || node->kind == DECISION_NODE;
}

// The pointer can hold the marker values NADDR and UNDEF_PTR as well as null, and none of these
// may be read as a vector.
bool hasreallikelihood(const bnode* node) {
    const float* l = node->finding.likelihood;
    return l && l != NADDR && l != UNDEF_PTR;
}

std::unordered_map<const bnode*, int> positions(const bnet* net) {
    std::unordered_map<const bnode*, int> where;
    for (int i = 0; i < net->nodes.count; ++i) where[net->nodes.items[i]] = i;
    return where;
}

// Row-major index of the list's configuration (last node fastest).
int indexof(const bndlist& list, const std::vector<int>& states,
            const std::unordered_map<const bnode*, int>& where) {
    // For nodes with 2, 3 and 2 states in states 1, 2 and 0 the index goes 1, then 1*3+2 = 5, then
    // 5*2+0 = 10. An empty list gives 0, the single cell of a table without parents. A listed node
    // must belong to the net, or the lookup throws.
    int index = 0;
    for (int i = 0; i < list.count; ++i)
        index = index * list.items[i]->var.numstates + states[static_cast<size_t>(where.at(list.items[i]))];
    return index;
}
}  // namespace

void ForEachWeightedConfig(const bnet* net,
                           const std::function<void(const std::vector<int>&, double)>& visit) {
    const auto where = positions(net);
    std::vector<int> vars;
    for (int i = 0; i < net->nodes.count; ++i)
        if (isvariable(net->nodes.items[i])) vars.push_back(i);
    std::vector<int> states(static_cast<size_t>(net->nodes.count), 0);
    // The visit comes before the step, so a net without variables still gets one visit, with
    // weight 1.
    for (;;) {
        double weight = 1;
        for (int v : vars) {
            const bnode* node = net->nodes.items[v];
            const int s = states[static_cast<size_t>(v)];
            // A configuration that contradicts a finding is still visited, with weight 0, so
            // visitors see the full set.
            if (node->finding.state >= 0 && node->finding.state != s) weight = 0;
            if (hasreallikelihood(node)) weight *= node->finding.likelihood[s];
            // What a finding keeps besides its vector: a likelihood's weight on the state it
            // became, or the scale of a tiny likelihood.
            if (node->finding.state >= 0 || hasreallikelihood(node)) weight *= node->finding.weight;
            if (node->kind == NATURE_NODE)
                weight *= node->rel.probs.table[indexof(node->preds_self, states, where)] *
                          node->rel.probs.factor;
        }
        visit(states, weight);
        // Counts like an odometer from the last variable: a state that runs over returns to 0 and
        // carries to the variable before it. With 2 and 3 states, (0,2) is followed by (1,0);
        // after (1,2) both run over, k reaches 0 and the walk ends after 6 visits.
        size_t k = vars.size();
        while (k > 0) {
            const int v = vars[k - 1];
            if (++states[static_cast<size_t>(v)] < net->nodes.items[v]->var.numstates) break;
            states[static_cast<size_t>(v)] = 0;
            --k;
        }
        if (k == 0) return;
    }
}

double UtilityOf(const bnet* net, const std::vector<int>& states) {
    const auto where = positions(net);
    double total = 0;
    for (int i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        // A utility node without a function table adds nothing to the total.
        if (node->kind != UTILITY_NODE || !node->rel.realfunctable) continue;
        // Indexed by the parents alone, whereas a nature node's table is indexed by preds_self.
        total += node->rel.realfunctable[indexof(node->preds, states, where)];
    }
    return total;
}

JointAnswer EnumerateJoint(const bnet* net) {
    JointAnswer answer;
    const size_t n = static_cast<size_t>(net->nodes.count);
    answer.beliefs.resize(n);
    answer.maxbeliefs.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const bnode* node = net->nodes.items[i];
        // Other kinds keep an empty vector, which the loops below use as the sign to skip them.
        if (node->kind != NATURE_NODE) continue;
        answer.beliefs[i].assign(static_cast<size_t>(node->var.numstates), 0.0);
        answer.maxbeliefs[i].assign(static_cast<size_t>(node->var.numstates), 0.0);
    }
    ForEachWeightedConfig(net, [&](const std::vector<int>& states, double weight) {
        answer.probfindings += weight;
        for (size_t i = 0; i < n; ++i) {
            if (answer.beliefs[i].empty()) continue;
            const size_t s = static_cast<size_t>(states[i]);
            answer.beliefs[i][s] += weight;
            answer.maxbeliefs[i][s] = std::max(answer.maxbeliefs[i][s], weight);
        }
    });
    for (size_t i = 0; i < n; ++i) {
        // When the findings have no weight the sums stay 0 instead of being divided by 0.
        if (answer.beliefs[i].empty() || answer.probfindings == 0) continue;
        for (double& b : answer.beliefs[i]) b /= answer.probfindings;
        // Max-marginals are scaled by their own largest value, not by the total: 0.1 and 0.4
        // become 0.25 and 1.
        const double top = *std::max_element(answer.maxbeliefs[i].begin(), answer.maxbeliefs[i].end());
        if (top > 0)
            for (double& m : answer.maxbeliefs[i]) m /= top;
    }
    return answer;
}

std::vector<double> BruteExpectedUtils(const bnet* net, const bnode* decision) {
    // The decision must be a node of this net, since nothing else stops the search.
    int at = 0;
    while (net->nodes.items[at] != decision) ++at;
    const size_t n = static_cast<size_t>(decision->var.numstates);
    std::vector<double> weights(n, 0.0), utilities(n, 0.0);
    ForEachWeightedConfig(net, [&](const std::vector<int>& states, double weight) {
        const size_t d = static_cast<size_t>(states[static_cast<size_t>(at)]);
        weights[d] += weight;
        utilities[d] += weight * UtilityOf(net, states);
    });
    // Each state is divided by its own weight, not the total: utility 10 at weight 0.2 and 5 at
    // weight 0.6 give (2 + 3) / 0.8 = 6.25.
    for (size_t d = 0; d < n; ++d) utilities[d] = weights[d] != 0 ? utilities[d] / weights[d] : 0;
    return utilities;
}

double BruteJointProb(const bnet* net, const std::vector<bnode*>& nodes, const std::vector<int>& states) {
    const auto where = positions(net);
    double total = 0, agreeing = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& config, double weight) {
        // Counted before the comparison, because a mismatch leaves the visitor early and its
        // weight still belongs in the total. A node listed twice with different states can never
        // agree, which gives 0.
        total += weight;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (config[static_cast<size_t>(where.at(nodes[i]))] != states[i]) return;
        agreeing += weight;
    });
    return total > 0 ? agreeing / total : 0;
}

std::vector<std::vector<double>> BrutePairJoint(const bnet* net, const bnode* a, const bnode* b) {
    const auto where = positions(net);
    const size_t at = static_cast<size_t>(where.at(a)), bt = static_cast<size_t>(where.at(b));
    std::vector<std::vector<double>> joint(static_cast<size_t>(a->var.numstates),
                                           std::vector<double>(static_cast<size_t>(b->var.numstates), 0.0));
    double total = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& config, double weight) {
        total += weight;
        // When a and b are the same node, just the diagonal cells receive weight.
        joint[static_cast<size_t>(config[at])][static_cast<size_t>(config[bt])] += weight;
    });
    if (total > 0)
        for (auto& row : joint)
            for (double& cell : row) cell /= total;
    return joint;
}

MostProbableAnswer BruteMostProbable(const bnet* net) {
    // All configurations are kept because the best weight must be known before ties and the
    // runner-up can be told apart.
    std::vector<std::pair<double, std::vector<int>>> all;
    ForEachWeightedConfig(net, [&](const std::vector<int>& config, double weight) { all.emplace_back(weight, config); });
    MostProbableAnswer answer;
    for (const auto& [weight, config] : all) answer.best = std::max(answer.best, weight);
    for (const auto& [weight, config] : all) {
        // The margin keeps ties together when rounding makes equal products differ slightly. If
        // the best weight is 0, every configuration counts as best and the runner-up stays 0.
        if (weight >= answer.best * (1 - 1e-9))
            answer.bestconfigs.push_back(config);
        else
            answer.runnerup = std::max(answer.runnerup, weight);
    }
    return answer;
}

double BruteConfigWeight(const bnet* net, const std::vector<int>& states) {
    double found = 0;
    ForEachWeightedConfig(net, [&](const std::vector<int>& config, double weight) {
        bool same = true;
        for (int i = 0; i < net->nodes.count && same; ++i) {
            const int kind = net->nodes.items[i]->kind;
            // Entries for other kinds of node are ignored, so the caller may put anything there.
            if (kind == NATURE_NODE || kind == DECISION_NODE) same = config[static_cast<size_t>(i)] == states[static_cast<size_t>(i)];
        }
        // Each configuration is visited once, so at most one matches and a plain assignment is
        // enough; without a match the answer is 0.
        if (same) found = weight;
    });
    return found;
}
