// Sensitivity measurers against the posterior joint of the query node and each finding
// node enumerated from the CPTs, with the measures' formulas applied to it; what each flag
// makes; the cache against the findings-change stamp; the net as it was after every
// computation (a halt and an error included); and measurers whose nodes or net go away.
#include "Bn/inference/Sensitivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/edit/Undo.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Face/Waits.h"
#include "support/BruteForce.h"
#include "support/GraphNets.h"
#include "support/JuncTreeNets.h"
#include "support/NetFindings.h"
#include "support/SensitivityNets.h"
#include "support/StartedEnvFixture.h"

namespace {

constexpr double TOL = 1e-5;
constexpr int32_t ALL_MEASURES = BELIEF_SENSV | ENTROPY_SENSV | REAL_SENSV | NODEVAR_SENSV | VARIANCE_SENSV |
                                 RANGE_SENSV;

// ---- The measures from the enumerated joint ----

struct NodeTruth {
    std::vector<double> changevariance, minimum, maximum;  // per query state
    double beliefvariance = 0, mutualinfo = 0, realvariance = 0, minreal = 0, maxreal = 0;
};

struct QueryTruth {
    std::vector<double> beliefs;
    double mean = 0, realvariance = 0, entropy = 0, largestvariance = 0;
};

std::vector<double> ValuesOf(const bnode* q) {
    std::vector<double> v;
    for (int i = 0; i < q->var.numstates; ++i) v.push_back(q->var.HasLevels() ? SensStateValue_bn(q, i) : 0);
    return v;
}

QueryTruth TruthOfQuery(const bnet* net, const bnode* q) {
    const auto joint = BrutePairJoint(net, q, q);
    const std::vector<double> v = ValuesOf(q);
    QueryTruth t;
    for (size_t i = 0; i < joint.size(); ++i) t.beliefs.push_back(joint[i][i]);
    for (size_t i = 0; i < v.size(); ++i) t.mean += v[i] * t.beliefs[i];
    for (size_t i = 0; i < v.size(); ++i) {
        const double p = t.beliefs[i];
        t.realvariance += (v[i] - t.mean) * (v[i] - t.mean) * p;
        if (p > 0) t.entropy -= p * std::log2(p);
        t.largestvariance += p * (1 - p) * (1 - p);
    }
    return t;
}

// r = P(Q = i | F = k) / P(Q = i), 1 where F = k is impossible; the running range starts at 1.
NodeTruth TruthOfNode(const bnet* net, const bnode* q, const bnode* f) {
    const auto joint = BrutePairJoint(net, q, f);
    const std::vector<double> v = ValuesOf(q);
    const size_t nq = joint.size(), nf = joint[0].size();
    std::vector<double> pq(nq, 0), pf(nf, 0), means(nf, 0);
    for (size_t i = 0; i < nq; ++i)
        for (size_t k = 0; k < nf; ++k) pq[i] += joint[i][k], pf[k] += joint[i][k];
    double m = 0;
    for (size_t i = 0; i < nq; ++i) m += v[i] * pq[i];
    NodeTruth t;
    for (size_t i = 0; i < nq; ++i) {
        double variance = 0, lowest = 1, highest = 1;
        for (size_t k = 0; k < nf; ++k) {
            const double r = pf[k] == 0 || pq[i] == 0 ? 1 : joint[i][k] / (pq[i] * pf[k]);
            const double change = (r - 1) * pq[i];
            lowest = std::min(lowest, r), highest = std::max(highest, r);
            variance += pf[k] * change * change;
            t.beliefvariance += joint[i][k] * change * change;
            if (r > 0) t.mutualinfo += joint[i][k] * std::log2(r);
            means[k] += r * v[i] * pq[i];
        }
        t.changevariance.push_back(variance);
        t.minimum.push_back(lowest * pq[i]);
        t.maximum.push_back(highest * pq[i]);
    }
    for (size_t k = 0; k < nf; ++k) t.realvariance += pf[k] * (means[k] - m) * (means[k] - m);
    t.minreal = *std::min_element(means.begin(), means.end());
    t.maxreal = *std::max_element(means.begin(), means.end());
    return t;
}

// ---- Fixtures ----

struct SensvDeleter {
    void operator()(sensv* sv) const { DeleteSensv_bn(sv); }
};
using SensvPtr = std::unique_ptr<sensv, SensvDeleter>;

bndlist ListOf(const std::vector<bnode*>& nodes) {
    bndlist list;
    for (bnode* node : nodes) list.add(node);
    return list;
}

// A node list freed with the holder.
struct OwnedList {
    explicit OwnedList(const std::vector<bnode*>& nodes) : list(ListOf(nodes)) {}
    ~OwnedList() { list.freearray(); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    bndlist list;
};

SensvPtr Make(bnode* q, const std::vector<bnode*>& nodes, int32_t flags) {
    OwnedList list(nodes);
    return SensvPtr(NewSensv_bn(q, list.list, flags));
}

void GiveLevels(bnode* node, const std::vector<double>& levels) {
    freemem_ut(node->var.levels);
    node->var.levels = static_cast<double*>(newmem_ut(levels.size() * sizeof(double)));
    std::copy(levels.begin(), levels.end(), node->var.levels);
}

// The measurer's every result against the truth.
void ExpectMeasures(sensv* sv, const bnet* net, bnode* q, const std::vector<bnode*>& nodes, const std::string& where) {
    const QueryTruth qt = TruthOfQuery(net, q);
    EXPECT_NEAR(GetEntropy_bn(sv), qt.entropy, TOL) << where;
    EXPECT_NEAR(GetBeliefVariance_bn(sv), qt.largestvariance, TOL) << where;
    EXPECT_NEAR(GetRealVariance_bn(sv), qt.realvariance, TOL) << where;
    for (bnode* f : nodes) {
        const NodeTruth t = TruthOfNode(net, q, f);
        const std::string at = where + " node " + f->var.name;
        EXPECT_NEAR(GetMutualInfoSens_bn(sv, f), t.mutualinfo, TOL) << at;
        EXPECT_NEAR(GetBeliefVarianceSens_bn(sv, f), t.beliefvariance, TOL) << at;
        EXPECT_NEAR(GetRealVarianceSens_bn(sv, f), t.realvariance, TOL) << at;
        double variance, minimum, maximum, current;
        GetRealSens_bn(sv, f, &variance, &minimum, &maximum, &current);
        EXPECT_NEAR(minimum, t.minreal, TOL) << at;
        EXPECT_NEAR(maximum, t.maxreal, TOL) << at;
        EXPECT_NEAR(current, qt.mean, TOL) << at;
        for (int i = 0; i < q->var.numstates; ++i) {
            GetBeliefSens_bn(sv, f, i, &variance, &minimum, &maximum, &current);
            EXPECT_NEAR(variance, t.changevariance[static_cast<size_t>(i)], TOL) << at << " state " << i;
            EXPECT_NEAR(minimum, t.minimum[static_cast<size_t>(i)], TOL) << at << " state " << i;
            EXPECT_NEAR(maximum, t.maximum[static_cast<size_t>(i)], TOL) << at << " state " << i;
            EXPECT_NEAR(current, qt.beliefs[static_cast<size_t>(i)], TOL) << at << " state " << i;
        }
    }
}

// What a computation must leave as it found it.
// Each node's finding, whatever order the net keeps its nodes in.
std::map<const bnode*, FindingCopy> FindingsByNode(const bnet* net) {
    const std::vector<FindingCopy> copies = FindingsOf(net);
    std::map<const bnode*, FindingCopy> byNode;
    for (int32_t i = 0; i < net->nodes.count; ++i) byNode.emplace(net->nodes.items[i], copies[static_cast<size_t>(i)]);
    return byNode;
}

struct NetSnapshot {
    explicit NetSnapshot(const bnet* net)
        : findings(FindingsByNode(net)), autoupdate(net->autoupdate), mpemode(net->mpemode), undos(net->undos),
          redos(net->redos), curstamp(net->curstamp), secondstamp(net->secondstamp), sublevel(net->sublevel) {}
    void ExpectSameAs(const NetSnapshot& before, const char* where) const {
        EXPECT_EQ(findings, before.findings) << where;
        EXPECT_EQ(autoupdate, before.autoupdate) << where;
        EXPECT_EQ(mpemode, before.mpemode) << where;
        EXPECT_EQ(undos, before.undos) << where;
        EXPECT_EQ(redos, before.redos) << where;
        EXPECT_EQ(curstamp, before.curstamp) << where;
        EXPECT_EQ(secondstamp, before.secondstamp) << where;
        EXPECT_EQ(sublevel, before.sublevel) << where;
    }

    std::map<const bnode*, FindingCopy> findings;
    bool autoupdate, mpemode;
    const undorec* undos;
    const undorec* redos;
    tik curstamp, secondstamp;
    int32_t sublevel;
};

class SensitivityTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        SetSensitivityWait_bn(nullptr);
        memsystemfails_ut = nullptr;
        StartedEnvFixture::TearDown();
    }
    // The numbers of the reports `call` adds to the root group.
    template <typename Call> std::vector<int32_t> ReportsOf(Call&& call) {
        const int32_t before = env->rootgroup->nummembers;
        call();
        std::vector<int32_t> numbers;
        for (int32_t i = before; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // The number of the report `call` throws, 0 when it throws none.
    template <typename Call> static int32_t ThrownBy(Call&& call) {
        try {
            call();
        } catch (rept* report) {
            return report->number;
        }
        return 0;
    }
};

// ---- Random nets against enumeration ----

TEST_F(SensitivityTest, EveryMeasureAgreesWithTheEnumeratedJointOnRandomNets) {
    int compared = 0;
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        GraphNet graph(env);
        BuildRandomNet(graph, random, 3 + static_cast<int>(seed % 8));
        bnet* net = graph.net;
        bnode* q = net->nodes.items[std::uniform_int_distribution<int>(0, net->nodes.count - 1)(random)];
        // Levels in a small range, so that the real-mean variance keeps its digits in floats.
        std::uniform_real_distribution<double> level(-2, 3);
        std::vector<double> levels;
        const bool discretised = seed % 2 == 1;
        for (int i = 0; i < q->var.numstates + (discretised ? 1 : 0); ++i) levels.push_back(level(random));
        if (discretised) {
            std::sort(levels.begin(), levels.end());
            q->var.discrete = CONTINUOUS;
        }
        GiveLevels(q, levels);
        EnterRandomFindings(net, random);
        MakeJunctionTree(net);
        if (EnumerateJoint(net).probfindings < 1e-9) continue;
        std::vector<bnode*> others;
        for (int32_t i = 0; i < net->nodes.count; ++i)
            if (net->nodes.items[i] != q) others.push_back(net->nodes.items[i]);
        const NetSnapshot before(net);
        SensvPtr sv = Make(q, others, ALL_MEASURES);
        ExpectMeasures(sv.get(), net, q, others, "seed " + std::to_string(seed));
        NetSnapshot(net).ExpectSameAs(before, std::to_string(seed).c_str());
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

// ---- A hand-worked net ----

class HandNetTest : public SensitivityTest {
  protected:
    void SetUp() override {
        SensitivityTest::SetUp();
        hand = std::make_unique<SensitivityNet>();
        net = hand->net;
        ASSERT_NE(net, nullptr);
        q = Named("Q"), f = Named("F"), g = Named("G"), h = Named("H"), k = Named("K"), u = Named("U");
    }
    void TearDown() override {
        hand.reset();
        SensitivityTest::TearDown();
    }
    bnode* Named(const char* name) const { return (*hand)[name]; }

    std::unique_ptr<SensitivityNet> hand;
    bnet* net = nullptr;
    bnode *q = nullptr, *f = nullptr, *g = nullptr, *h = nullptr, *k = nullptr, *u = nullptr;
};

TEST_F(HandNetTest, TheMeasuresOfAChildAreThoseWorkedByHand) {
    SensvPtr sv = Make(q, {f, g, h}, ALL_MEASURES);
    // P(F = no) = 0.41; P(Q = low | no) = 27/41, P(Q = low | yes) = 3/59.
    const double lowgivenno = 0.27 / 0.41, lowgivenyes = 0.03 / 0.59;
    double variance, minimum, maximum, current;
    GetBeliefSens_bn(sv.get(), f, 0, &variance, &minimum, &maximum, &current);
    EXPECT_NEAR(minimum, lowgivenyes, TOL);
    EXPECT_NEAR(maximum, lowgivenno, TOL);
    EXPECT_NEAR(current, 0.3, TOL);
    EXPECT_NEAR(variance, 0.41 * std::pow(lowgivenno - 0.3, 2) + 0.59 * std::pow(lowgivenyes - 0.3, 2), TOL);
    // Real means 10 P(high | F): 10 x 14/41 and 10 x 56/59 around the mean 7.
    GetRealSens_bn(sv.get(), f, &variance, &minimum, &maximum, &current);
    EXPECT_NEAR(minimum, 140.0 / 41, TOL);
    EXPECT_NEAR(maximum, 560.0 / 59, TOL);
    EXPECT_NEAR(current, 7, TOL);
    EXPECT_NEAR(variance, 0.41 * std::pow(140.0 / 41, 2) + 0.59 * std::pow(560.0 / 59, 2) - 49, TOL);
    EXPECT_NEAR(GetRealVariance_bn(sv.get()), 21, TOL);
    const double hq = -(0.3 * std::log2(0.3) + 0.7 * std::log2(0.7));
    EXPECT_NEAR(GetEntropy_bn(sv.get()), hq, TOL);
    EXPECT_NEAR(GetBeliefVariance_bn(sv.get()), 0.3 * 0.49 + 0.7 * 0.09, TOL);
    const double hqgivenf = -(0.27 * std::log2(lowgivenno) + 0.14 * std::log2(1 - lowgivenno) +
                              0.03 * std::log2(lowgivenyes) + 0.56 * std::log2(1 - lowgivenyes));
    EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), f), hq - hqgivenf, TOL);
    EXPECT_FALSE(SensIsNil_bn(sv.get(), f));
    EXPECT_FALSE(SensIsNil_bn(sv.get(), h));
}

struct SmallVarianceCase {
    double low, high;  // Q's levels
};

// With Q's levels at low and high, E[Q | F] = low + (high - low) P(high | F): the variance
// reduction is (high - low)^2 times that of P(high | F), 0.0893303, and Q's own variance
// (high - low)^2 0.21. Far from 0 both are small beside the mean squared, and keep their
// digits only when summed around the mean.
TEST_F(HandNetTest, SmallVariancesFarFromZeroKeepTheirDigits) {
    const double ofbelief = 0.41 * std::pow(14.0 / 41, 2) + 0.59 * std::pow(56.0 / 59, 2) - 0.49;
    const SmallVarianceCase cases[] = {{0, 10}, {1000, 1000.01}, {1e4, 1e4 + 10}, {-5e5, -5e5 + 1}};
    for (const SmallVarianceCase& c : cases) {
        SCOPED_TRACE(c.low);
        GiveLevels(q, {c.low, c.high});
        SensvPtr sv = Make(q, {f}, ALL_MEASURES);
        const double width2 = (c.high - c.low) * (c.high - c.low);
        EXPECT_NEAR(GetRealVarianceSens_bn(sv.get(), f), width2 * ofbelief, 1e-5 * width2 * ofbelief);
        EXPECT_NEAR(GetRealVariance_bn(sv.get()), width2 * 0.21, 1e-6 * width2 * 0.21);
        double variance, minimum, maximum, current;
        GetRealSens_bn(sv.get(), f, &variance, &minimum, &maximum, &current);
        EXPECT_NEAR(maximum - minimum, (c.high - c.low) * (56.0 / 59 - 14.0 / 41), 1e-5 * (c.high - c.low));
    }
}

// G reaches Q only through their common child H, which has no finding: d-separated, so
// every measure is 0 and each state's range is its current belief. A finding at H connects
// them.
TEST_F(HandNetTest, ANodeDSeparatedFromTheQueryChangesNothingUntilAFindingConnectsIt) {
    SensvPtr sv = Make(q, {g}, ALL_MEASURES);
    EXPECT_TRUE(SensIsNil_bn(sv.get(), g));
    EXPECT_EQ(GetMutualInfoSens_bn(sv.get(), g), 0);
    EXPECT_EQ(GetBeliefVarianceSens_bn(sv.get(), g), 0);
    EXPECT_EQ(GetRealVarianceSens_bn(sv.get(), g), 0);
    for (int i = 0; i < 2; ++i) {
        double variance, minimum, maximum, current;
        GetBeliefSens_bn(sv.get(), g, i, &variance, &minimum, &maximum, &current);
        EXPECT_EQ(variance, 0);
        EXPECT_EQ(minimum, current);
        EXPECT_EQ(maximum, current);
    }
    EnterFinding_bn(h, 0);
    EXPECT_FALSE(SensIsNil_bn(sv.get(), g));
    EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), g), TruthOfNode(net, q, g).mutualinfo, TOL);
    EXPECT_GT(GetMutualInfoSens_bn(sv.get(), g), 1e-4);
}

TEST_F(HandNetTest, AnObservedQueryNeedsNoUpdateAndEveryMeasureIsZero) {
    EnterFinding_bn(q, 1);
    SensvPtr sv = Make(q, {f, h}, ALL_MEASURES);
    for (bnode* node : {f, h}) {
        EXPECT_TRUE(SensIsNil_bn(sv.get(), node));
        EXPECT_EQ(GetBeliefVarianceSens_bn(sv.get(), node), 0);
        EXPECT_EQ(GetRealVarianceSens_bn(sv.get(), node), 0);
        double variance, minimum, maximum, current;
        GetBeliefSens_bn(sv.get(), node, 1, &variance, &minimum, &maximum, &current);
        EXPECT_EQ(variance, 0);
        EXPECT_EQ(minimum, 1);
        EXPECT_EQ(maximum, 1);
    }
    EXPECT_EQ(q->finding.state, 1);
}

// ---- Construction ----

struct ConstructionCase {
    const char* what;
    int32_t number;
};

TEST_F(HandNetTest, ConstructionErrorsLeaveNoMeasurer) {
    const auto attempt = [&](bnode* query, int32_t flags) {
        return ThrownBy([&] { SensvPtr sv = Make(query, {f}, flags); });
    };
    EXPECT_EQ(attempt(k, BELIEF_SENSV), -2375);
    // Q without levels asked for real values: discrete, then discretised without levels.
    freemem_ut(q->var.levels);
    q->var.levels = nullptr;
    EXPECT_EQ(attempt(q, REAL_SENSV), -2331);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("haven't been assigned real values"), std::string::npos);
    q->var.discrete = CONTINUOUS;
    EXPECT_EQ(attempt(q, REAL_SENSV), -2331);
    EXPECT_NE(std::string(lasterror_sy(env)->text).find("it hasn't been discretized"), std::string::npos);
    EXPECT_EQ(attempt(q, BELIEF_SENSV), 0);
    q->var.numstates = 0;
    EXPECT_EQ(attempt(q, BELIEF_SENSV), -2330);
    q->var.numstates = 2;
    q->var.discrete = DISCRETE;
    GiveLevels(q, {0, 10});
    // The tables of the finding beliefs can't be had: 2 + 2 doubles for F and G.
    memsystemfails_ut = [](size_t size) { return size == 4 * sizeof(double); };
    EXPECT_EQ(ThrownBy([&] { SensvPtr sv = Make(q, {f, g}, ALL_MEASURES); }), -2333);
    memsystemfails_ut = nullptr;
    EXPECT_EQ(net->sensitivities.count, 0);
}

TEST_F(HandNetTest, ANetWithAUtilityNodeIsRefused) {
    k->kind = UTILITY_NODE;
    net->hasdecnutil = -1;
    EXPECT_EQ(ThrownBy([&] { SensvPtr sv = Make(q, {f}, BELIEF_SENSV); }), -2362);
}

// An infinite end warns at construction and again at each computation, and the real
// results read UNDEF_DBL; the other results are made.
TEST_F(HandNetTest, AQueryWithAnInfiniteEndWarnsAndHasNoRealResults) {
    SensvPtr sv;
    EXPECT_EQ(ReportsOf([&] { sv = Make(u, {f}, ALL_MEASURES); }), std::vector<int32_t>{-2332});
    double mi = 0;
    EXPECT_EQ(ReportsOf([&] { mi = GetMutualInfoSens_bn(sv.get(), f); }), std::vector<int32_t>{-2332});
    EXPECT_NEAR(mi, TruthOfNode(net, u, f).mutualinfo, TOL);
    EXPECT_EQ(GetRealVarianceSens_bn(sv.get(), f), UNDEF_DBL);
    EXPECT_EQ(GetRealVariance_bn(sv.get()), UNDEF_DBL);
    double variance, minimum, maximum, current;
    GetRealSens_bn(sv.get(), f, &variance, &minimum, &maximum, &current);
    EXPECT_EQ(variance, UNDEF_DBL);
    EXPECT_EQ(minimum, UNDEF_DBL);
    EXPECT_EQ(maximum, UNDEF_DBL);
    EXPECT_EQ(current, UNDEF_DBL);
}

// ---- Flags ----

TEST_F(HandNetTest, EachGetterRefusesAMeasureItsFlagsDidNotAskFor) {
    struct Case {
        int32_t flags;
        int32_t number;
        void (*call)(sensv*, bnode*);
    };
    const Case cases[] = {
        {ALL_MEASURES & ~ENTROPY_SENSV, -2520, [](sensv* s, bnode* n) { GetMutualInfoSens_bn(s, n); }},
        {ALL_MEASURES & ~NODEVAR_SENSV, -2521, [](sensv* s, bnode* n) { GetBeliefVarianceSens_bn(s, n); }},
        {ALL_MEASURES & ~REAL_SENSV, -2517, [](sensv* s, bnode* n) { GetRealVarianceSens_bn(s, n); }},
        {ALL_MEASURES & ~VARIANCE_SENSV, -2518, [](sensv* s, bnode* n) { GetRealVarianceSens_bn(s, n); }},
        {ALL_MEASURES & ~REAL_SENSV, -2519, [](sensv* s, bnode*) { GetRealVariance_bn(s); }},
        {ALL_MEASURES & ~BELIEF_SENSV, -2523,
         [](sensv* s, bnode* n) { GetBeliefSens_bn(s, n, 0, nullptr, nullptr, nullptr, nullptr); }},
        {ALL_MEASURES & ~VARIANCE_SENSV, -2524,
         [](sensv* s, bnode* n) { double v; GetBeliefSens_bn(s, n, 0, &v, nullptr, nullptr, nullptr); }},
        {ALL_MEASURES & ~RANGE_SENSV, -2525,
         [](sensv* s, bnode* n) { double v; GetBeliefSens_bn(s, n, 0, nullptr, nullptr, &v, nullptr); }},
        {ALL_MEASURES & ~REAL_SENSV, -2526,
         [](sensv* s, bnode* n) { GetRealSens_bn(s, n, nullptr, nullptr, nullptr, nullptr); }},
        {ALL_MEASURES & ~VARIANCE_SENSV, -2527,
         [](sensv* s, bnode* n) { double v; GetRealSens_bn(s, n, &v, nullptr, nullptr, nullptr); }},
        {ALL_MEASURES & ~RANGE_SENSV, -2528,
         [](sensv* s, bnode* n) { double v; GetRealSens_bn(s, n, nullptr, &v, nullptr, nullptr); }},
        // Asking about nodes: a constant, and one not in the list.
        {ALL_MEASURES, -2376, [](sensv* s, bnode* n) { GetMutualInfoSens_bn(s, FindNodeNamed_bn("K", n->innet)); }},
        {ALL_MEASURES, -2516, [](sensv* s, bnode* n) { GetMutualInfoSens_bn(s, FindNodeNamed_bn("H", n->innet)); }},
    };
    for (const Case& c : cases) {
        SensvPtr sv = Make(q, {f, k}, c.flags);
        EXPECT_EQ(ThrownBy([&] { c.call(sv.get(), f); }), c.number);
    }
}

// Automation's EntropyMeasure alone: only the mutual informations, right, and no other
// table made (the sanitizers would see a write through a missing one).
TEST_F(HandNetTest, EntropyAloneMakesOnlyTheMutualInformations) {
    EnterNodeValue_bn(u, 2.0);
    SensvPtr sv = Make(q, {f, g, h}, ENTROPY_SENSV);
    for (bnode* node : {f, g, h})
        EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), node), TruthOfNode(net, q, node).mutualinfo, TOL);
    EXPECT_EQ(sv->minbeliefs, nullptr);
    EXPECT_EQ(sv->beliefchangevars, nullptr);
    EXPECT_EQ(sv->beliefvars, nullptr);
    EXPECT_EQ(sv->realmeans.values, nullptr);
    EXPECT_EQ(sv->realmeanvars, nullptr);
    EXPECT_EQ(sv->minrealmeans, nullptr);
}

TEST_F(HandNetTest, ResultsAreCachedUntilTheFindingsChange) {
    SensvPtr sv = Make(q, {f, h}, ALL_MEASURES);
    GetMutualInfoSens_bn(sv.get(), h);
    const tik stamp = sv->stamp;
    const NetSnapshot before(net);
    // A result planted in the cache is what the next request reads.
    sv->mutualinfos[1] = 42;
    EXPECT_EQ(GetMutualInfoSens_bn(sv.get(), h), 42);
    EXPECT_EQ(sv->stamp, stamp);
    NetSnapshot(net).ExpectSameAs(before, "");
    EnterFinding_bn(f, 1);
    EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), h), TruthOfNode(net, q, h).mutualinfo, TOL);
    EXPECT_NE(sv->stamp, stamp);
}

TEST_F(HandNetTest, SortingPutsTheLargestMeasureFirstAndOutsidersAtZero) {
    EnterFinding_bn(h, 1);
    SensvPtr sv = Make(q, {g, f, h}, ALL_MEASURES);
    bndlist list = ListOf({g, k, h, f});
    SortBySens_bn(sv.get(), &list, ENTROPY_SENSV);
    for (int32_t i = 0; i + 1 < list.count; ++i) {
        const auto mi = [&](bnode* node) {
            return node == k ? 0.0 : GetMutualInfoSens_bn(sv.get(), node);
        };
        EXPECT_GE(mi(list.items[i]), mi(list.items[i + 1]));
    }
    // H is observed: it and the constant K count 0, last in either order.
    EXPECT_EQ(list.items[0], f);
    EXPECT_EQ(list.items[1], g);
    list.freearray();
}

// ---- The net as it was ----

// Findings of every kind (Q's own likelihood, a negative one, a real value), the modes, the
// undo and redo lists and the change stamps come back after a computation that succeeds,
// one that halts and one that fails.
TEST_F(HandNetTest, EveryComputationLeavesTheNetAsItFoundIt) {
    const float likelihood[] = {0.3f, 1.0f};
    EnterNodeLikelihood_bn(q, likelihood);
    EnterFindingNot_bn(g, 0);
    EnterNodeValue_bn(u, 2.0);
    ChangeNetMPEMode_bn(net, true);
    EnterFinding_bn(h, 0);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_NE(net->redos, nullptr);
    const NetSnapshot before(net);

    SensvPtr sv = Make(q, {f, g, h}, ALL_MEASURES);
    // The truth with the mode off: MPE mode does not change the posterior joint.
    EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), f), TruthOfNode(net, q, f).mutualinfo, TOL);
    NetSnapshot(net).ExpectSameAs(before, "after a computation");

    wait_fc wait;
    WaitF_fc(&wait, "finding sensitivity");
    SetSensitivityWait_bn(&wait);
    sv->stamp = 0;
    ScriptHalt_fc(2);
    EXPECT_EQ(ThrownBy([&] { GetMutualInfoSens_bn(sv.get(), f); }), aborted_sy->number);
    NetSnapshot(net).ExpectSameAs(before, "after a halt");
    // The command runner clears the halt before the next command.
    abortstate_ut = 0;
    SetSensitivityWait_bn(nullptr);
    EndWait_fc(&wait);
    // A halted computation is not taken for a result.
    EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), f), TruthOfNode(net, q, f).mutualinfo, TOL);

    // Findings of probability 0: the update fails, and the failure is no result either.
    EnterFinding_bn(f, 0);
    const float never[] = {0.0f, 1.0f};
    for (intstate state : {0, 1}) SetNodeProbs_bn(f, &state, never);
    const NetSnapshot withf(net);
    EXPECT_NE(ThrownBy([&] { GetMutualInfoSens_bn(sv.get(), h); }), 0);
    NetSnapshot(net).ExpectSameAs(withf, "after a failure");
    EXPECT_EQ(sv->stamp, 0);
}

// Each kind of finding on the query itself is entered over by the query states and comes
// back exactly: a likelihood, a negative finding, and a real value (which also puts the
// query in a state, so that nothing is entered over it).
TEST_F(HandNetTest, EachKindOfFindingOnTheQueryComesBackExactly) {
    const float likelihood[] = {0.2f, 0.5f, 1.0f};
    const std::vector<std::function<void()>> entries = {
        [&] { EnterNodeLikelihood_bn(u, likelihood); },
        [&] { EnterFindingNot_bn(u, 1); },
        [&] { EnterNodeValue_bn(u, 2.5); },
    };
    for (size_t e = 0; e < entries.size(); ++e) {
        RetractNodeFindings_bn(u);
        entries[e]();
        const NetSnapshot before(net);
        SensvPtr sv = Make(u, {f, h}, ENTROPY_SENSV | BELIEF_SENSV | RANGE_SENSV);
        EXPECT_NEAR(GetMutualInfoSens_bn(sv.get(), f), TruthOfNode(net, u, f).mutualinfo, TOL) << e;
        NetSnapshot(net).ExpectSameAs(before, std::to_string(e).c_str());
        EXPECT_EQ(u->finding.value, e == 2 ? 2.5 : UNDEF_DBL) << e;
    }
}

// ---- Measurers whose nodes or net go away ----

TEST_F(HandNetTest, AMeasurerWhoseNodesOrNetGoAwayAnswersWithAnError) {
    SensvPtr byquery = Make(q, {f}, ALL_MEASURES);
    SensvPtr byfinding = Make(f, {g, h}, ENTROPY_SENSV);
    SensvPtr untouched = Make(f, {q}, ENTROPY_SENSV);
    DeleteNode_bn(h);
    EXPECT_EQ(ThrownBy([&] { GetMutualInfoSens_bn(byfinding.get(), g); }), -2575);
    EXPECT_NEAR(GetMutualInfoSens_bn(untouched.get(), q), TruthOfNode(net, f, q).mutualinfo, TOL);
    DeleteNode_bn(q);
    EXPECT_EQ(ThrownBy([&] { GetEntropy_bn(byquery.get()); }), -2575);
    EXPECT_EQ(ThrownBy([&] { GetEntropy_bn(untouched.get()); }), -2575);
    SensvPtr lasting = Make(f, {g}, ENTROPY_SENSV);
    hand->Free();
    EXPECT_EQ(ThrownBy([&] { GetEntropy_bn(lasting.get()); }), -2575);
    // Each is still freed (by its holder) without touching the net.
}

}  // namespace
