// Brute-force answers for small nets built from records: the joint distribution of the
// nature nodes is enumerated configuration by configuration from the CPTs (cell x factor)
// and weighted by the entered findings (a state, or a likelihood vector). Decision nodes
// are free variables with weight 1; utility nodes add their real function tables.
#pragma once

#include <functional>
#include <vector>

struct bnet;
struct bnode;

struct JointAnswer {
    double probfindings = 0;                   // P(e)
    std::vector<std::vector<double>> beliefs;  // per node of the net; empty unless nature
    std::vector<std::vector<double>> maxbeliefs;  // max-marginals scaled to largest 1
};

// Beliefs and P(e) of every nature node under the nodes' findings. Decision nodes must
// hold state findings.
JointAnswer EnumerateJoint(const bnet* net);

// Visits every configuration of the net's nature and decision nodes (states indexed like
// net->nodes; other nodes stay at 0) with its probability weight: CPT products of the
// nature nodes times the findings' weights.
void ForEachWeightedConfig(const bnet* net,
                           const std::function<void(const std::vector<int>&, double)>& visit);
// The summed utility of a configuration (indexed like net->nodes).
double UtilityOf(const bnet* net, const std::vector<int>& states);
// Expected utility of each state of the decision: sum of weight x utility over sum of
// weights, over the configurations with the decision at that state (0 when that weight is 0).
std::vector<double> BruteExpectedUtils(const bnet* net, const bnode* decision);

// P(nodes = states | findings): the weight of the configurations that agree over the total
// weight (a node may stand twice). 0 when the total is 0.
double BruteJointProb(const bnet* net, const std::vector<bnode*>& nodes, const std::vector<int>& states);

// P(a = i, b = k | findings) as [i][k] (a and b may be the same node); all 0 when the
// findings have no weight.
std::vector<std::vector<double>> BrutePairJoint(const bnet* net, const bnode* a, const bnode* b);

// The largest weight of a configuration, the configurations within a relative 1e-9 of it
// (indexed like net->nodes) and the largest weight of the others.
struct MostProbableAnswer {
    double best = 0;
    std::vector<std::vector<int>> bestconfigs;
    double runnerup = 0;
};
MostProbableAnswer BruteMostProbable(const bnet* net);
// The weight of one configuration (indexed like net->nodes): CPT products times findings.
double BruteConfigWeight(const bnet* net, const std::vector<int>& states);
