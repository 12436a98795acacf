// Sensitivity measurers through the programming interface: the measures against the
// enumerated joint, getter errors becoming -1 after the catch-all, and the argument checks
// at each checking level, with records the measurer would read refused at every level.
#include "Bn/api/SensitivityApi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Bn/inference/Sensitivity.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/BruteForce.h"
#include "support/SensitivityNets.h"

namespace {

constexpr double TOL = 1e-5;

// The mutual information of the query and the node from their enumerated joint.
double TrueMutualInfo(const bnet* net, const bnode* q, const bnode* f) {
    // Rows are the query's states and columns the other node's, so one pass over the joint yields
    // both marginals.
    const auto joint = BrutePairJoint(net, q, f);
    std::vector<double> pq(joint.size(), 0), pf(joint[0].size(), 0);
    for (size_t i = 0; i < joint.size(); ++i)
        for (size_t k = 0; k < pf.size(); ++k) pq[i] += joint[i][k], pf[k] += joint[i][k];
    // Sums p * log2(p / (pq * pf)), so the result is in bits: independent nodes give 0, and two
    // nodes moving together between two equally likely states give 2 * 0.5 * log2(0.5 / 0.25) = 1.
    // Cells of probability 0 add nothing and are skipped, as their logarithm is infinite.
    double mi = 0;
    for (size_t i = 0; i < joint.size(); ++i)
        for (size_t k = 0; k < pf.size(); ++k)
            if (joint[i][k] > 0) mi += joint[i][k] * std::log2(joint[i][k] / (pq[i] * pf[k]));
    return mi;
}

// Fixture with two separate copies of the same small net: one to measure, the other to supply
// nodes of a foreign net.
class SensitivityApiTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        handnet = std::make_unique<SensitivityNet>();
        othernet = std::make_unique<SensitivityNet>();
        q = hand()["Q"], f = hand()["F"], g = hand()["G"], h = hand()["H"], k = hand()["K"];
        // Only F and H become finding nodes. G is left out on purpose, so that a test can ask for
        // a node its measurer doesn't cover.
        list.add(f);
        list.add(h);
    }
    void TearDown() override {
        list.freearray();
        handnet.reset();
        othernet.reset();
        ApiFixture::TearDown();
    }

    // Read once the system has started.
    std::unique_ptr<SensitivityNet> handnet, othernet;
    SensitivityNet& hand() { return *handnet; }
    SensitivityNet& other() { return *othernet; }
    bndlist list;  // F and H
    bnode *q = nullptr, *f = nullptr, *g = nullptr, *h = nullptr, *k = nullptr;
};

TEST_F(SensitivityApiTest, TheMeasuresAreThoseOfTheJointAndErrorsGiveMinusOne) {
    // The flags fix at creation which measures the measurer can answer later; the second one below
    // lacks those for the variance.
    sensv* sv = CreateSensToFinding_bn(q, &list, ENTROPY_SENSV | REAL_SENSV | VARIANCE_SENSV);
    ASSERT_NE(sv, nullptr);
    EXPECT_NEAR(MutualInfo_bn(sv, f), TrueMutualInfo(hand().net, q, f), TOL);
    EXPECT_NEAR(MutualInfo_bn(sv, h), TrueMutualInfo(hand().net, q, h), TOL);
    // The expected number is the mean of the squared conditional means less the squared overall
    // mean. The overall mean is 0.41 * 140/41 + 0.59 * 560/59 = 1.4 + 5.6 = 7, hence the 49, and
    // the result is about 8.933.
    EXPECT_NEAR(VarianceOfReal_bn(sv, f), 0.41 * std::pow(140.0 / 41, 2) + 0.59 * std::pow(560.0 / 59, 2) - 49,
                TOL);
    double result = 0;
    // Two reports are expected in this order: the getter's own error and then that of the
    // interface's catch-all, which turns the failure into -1.
    EXPECT_EQ(ReportsOf([&] { result = MutualInfo_bn(sv, g); }), (std::vector<int32_t>{-2516, -5580}));
    EXPECT_EQ(result, -1);
    DeleteSensToFinding_bn(sv);

    sv = CreateSensToFinding_bn(q, &list, ENTROPY_SENSV);
    EXPECT_EQ(ReportsOf([&] { result = VarianceOfReal_bn(sv, f); }), (std::vector<int32_t>{-2517, -5580}));
    EXPECT_EQ(result, -1);
    DeleteSensToFinding_bn(sv);
}

TEST_F(SensitivityApiTest, AMeasurerThatCantBeMadeIsNull) {
    sensv* sv = nullptr;
    EXPECT_EQ(ReportsOf([&] { sv = CreateSensToFinding_bn(k, &list, ENTROPY_SENSV); }),
              (std::vector<int32_t>{-2375, -5580}));
    EXPECT_EQ(sv, nullptr);
    // A measurer that failed to build must not stay registered with the net, which would leave the
    // net pointing at it.
    EXPECT_EQ(hand().net->sensitivities.count, 0);
}

// The automation wrapper deletes the net before its measurer: the measurer answers -1.
TEST_F(SensitivityApiTest, AMeasurerOfAFreedNetAnswersMinusOneAndIsStillDeleted) {
    sensv* sv = CreateSensToFinding_bn(q, &list, ENTROPY_SENSV);
    // The nodes of the first net go with it, so a live node from the other net is passed. The
    // report then concerns the measurer's lost net and not a dead node argument.
    bnode* survivor = other()["F"];
    hand().Free();
    EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(MutualInfo_bn(sv, survivor), -1); }), (std::vector<int32_t>{-2575, -5580}));
    DeleteSensToFinding_bn(sv);
}

TEST_F(SensitivityApiTest, ArgumentsAreCheckedByLevelAndUnreadableOnesAlwaysRefused) {
    // Local records marked as deleted imitate freed ones without the test reading freed memory.
    bnode damaged;
    damaged.type = DELETED_TYPE;
    sensv deleted;
    deleted.type = DELETED_TYPE;
    bndlist foreign;
    foreign.add(other()["F"]);
    bndlist withdamaged;
    withdamaged.add(f);
    withdamaged.add(&damaged);

    const auto create = [&](bnode* node, const bndlist* nodes) {
        // The inner lambda captures by copy because node and nodes are parameters that end with
        // this call, while the case runs later. The lists they point to live until the test ends.
        return [=] { EXPECT_EQ(CreateSensToFinding_bn(node, nodes, ENTROPY_SENSV), nullptr); };
    };
    const auto measure = [&](sensv* sv, const bnode* node) {
        return [=] { EXPECT_EQ(MutualInfo_bn(sv, node), -1); };
    };
    struct Case {
        const char* what;
        std::function<void()> call;
        // Expected reports at QuickCheck. The refusal itself is tested inside call, by its NULL or
        // -1, and so holds at NoCheck too, where only the report is dropped.
        std::vector<int32_t> quick;  // from QuickCheck; nothing at NoCheck
    };
    // The case with both a NULL node and a deleted measurer expects the node's number, which pins
    // down that the node is checked first.
    const Case cases[] = {
        {"NULL query", create(nullptr, &list), {-5105}},
        {"deleted query", create(&damaged, &list), {-5144}},
        {"NULL list", create(q, nullptr), {-5110}},
        {"finding nodes of another net", create(q, &foreign), {-5601}},
        {"a damaged entry", create(q, &withdamaged), {-5145}},
        {"NULL measurer", measure(nullptr, f), {-5155}},
        {"deleted measurer", measure(&deleted, f), {-5156}},
        {"NULL node", measure(&deleted, nullptr), {-5105}},
        {"deleting a deleted measurer", [&] { DeleteSensToFinding_bn(&deleted); }, {-5156}},
        {"deleting NULL", [] { DeleteSensToFinding_bn(nullptr); }, {}},
    };
    for (CheckingLevel level : {NoCheck, QuickCheck}) {
        ArgumentChecking_pz(level, env);
        for (const Case& c : cases) {
            const std::vector<int32_t> expected = level == NoCheck ? std::vector<int32_t>{} : c.quick;
            EXPECT_EQ(ReportsOf(c.call), expected) << c.what << " at " << level;
        }
    }
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_EQ(ReportsOf(create(q, &withdamaged)), (std::vector<int32_t>{-5145})) << "the list's own check";
    // At the strictest level, sound arguments must still pass and give a real measure; otherwise a
    // check that refused everything would go unnoticed.
    ArgumentChecking_pz(CompleteCheck, env);
    sensv* sv = CreateSensToFinding_bn(q, &list, ENTROPY_SENSV);
    EXPECT_NE(sv, nullptr);
    EXPECT_GT(MutualInfo_bn(sv, f), 0);
    DeleteSensToFinding_bn(sv);
    foreign.freearray();
    withdamaged.freearray();
}

}  // namespace
