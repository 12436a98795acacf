// Findings entered, added, replaced, retracted, undone and redone one after another, in
// seeded random order on generated nets with extreme and near-zero tables and likelihoods,
// give after every step what the same findings give a twin net filled afresh, and what the
// joint summed in double gives, on every table road.
#include "support/FindingRoads.h"

#include <gtest/gtest.h>

#include <random>

#include "support/StartedEnvFixture.h"
#include "support/TableWalks.h"

namespace {

class FindingRoadsTest : public StartedEnvFixture, public ::testing::WithParamInterface<tablewalk> {
  protected:
    TableWalkScope scope{GetParam().threads, GetParam().largecells};
};

INSTANTIATE_TEST_SUITE_P(Walks, FindingRoadsTest, ::testing::ValuesIn(TABLE_WALKS),
                         [](const ::testing::TestParamInfo<tablewalk>& info) { return TableWalkName(info.param); });

TEST_P(FindingRoadsTest, EveryStepGivesWhatTheSameFindingsGiveAtOnce) {
    int32_t comparisons = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        ChoiceStream choices([&random] { return static_cast<uint8_t>(random()); });
        const FindingRoadsRun run = RunFindingRoads(env, choices, 30);
        ASSERT_EQ(run.disagreement, "") << "seed " << seed;
        comparisons += run.comparisons;
    }
    EXPECT_GE(comparisons, 40 * 30);
}

}  // namespace
