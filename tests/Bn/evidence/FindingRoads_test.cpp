// Findings entered, added, replaced, retracted, undone and redone one after another, in
// seeded random order on generated nets with extreme and near-zero tables and likelihoods
// and in sequences that once went wrong, give after every step what the same findings give
// a twin net filled afresh, and what the joint summed in double gives, on every table road.
#include "support/FindingRoads.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// Sequences that once went wrong, as the choices that make them (the net, then the steps),
// in hexadecimal: the fuzz target's kept inputs without their first byte, the table road,
// which the test's walks stand for.
struct keptroad {
    const char* what;
    const char* choices;
};
const keptroad KEPT_ROADS[] = {
    {"a finding of subnormal probability on a propagated net: a ratio beyond float's range",
     "42426f12004242420100000707001270073209cc07474709000991"},
    {"findings of subnormal probability after replacements", "00000b000000016100800000bbbbbbbb01000900680909"},
    {"a finding of subnormal probability whose cells lost their digits",
     "003801ff0890043861e3020000d06000000066666638610066"},
    {"likelihoods far above 1 filled afresh",
     "00000000000000070700095e090019dadadadadadaffdadadadadadadadadadadada0000dada29"},
    {"likelihoods far above 1 added one by one", "00dadadadadada9ada66dadadada66dadadada9adada66dadadada9adada66"},
    {"likelihoods far above 1 on two nodes", "00000701002a2a2a2a2a2a2ac12a2a2a2ac12a2a2a2a2a2a2a2a2a2a2ac12a2a2a"},
    {"likelihoods far above and below 1",
     "00000006000000dada000000dadadadadadadada6666da6609dada090a6666da6609"},
    {"a state weighed by a tiny likelihood", "0000020300020002000202020200020202"},
    {"a state weighed by a subnormal likelihood", "ff220aff002222ff222222ff22222222ff22"},
    {"a likelihood with a subnormal entry", "000000252cdada016066070700252cdada01da"},
    {"weights below double's range",
     "000000222222222222222222224e224e224e22224e222222222222224e2222224e22224e222222222222224e"},
    {"improbable additions that compound",
     "0009e50900070743cc00ffffffff010107d10109330900000707cc00010107d101000000002019093302040009e50900000020190933"
     "02040009e5091909ed33fffefef833ff0000000204000104010000"},
    {"a finding added onto cells held with few digits",
     "000007070000000007cc01010000000000220000000000000001000000020ab2cc000009e50919093309cc000101c70000000007cc01"
     "01000000000022000000000000000100000002050ae6000232818181818181818181818181b2cc000009e50919093309cc0001010000"
     "000000000000000204000104010000"},
    {"cells far below the largest kept for a later finding",
     "000007070000000007cc0101000000000022000000000000000100000002050ae600020ab2cc000009e50919093309cc000101c70000"
     "000007cc0101000000000022000000000000000100000002050ae6000232818181818181818181818181b2cc000009e50919093309cc"
     "0001010000000000000000000204000104010000"},
};

std::vector<uint8_t> FromHex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

TEST_P(FindingRoadsTest, KeptSequencesGiveWhatTheSameFindingsGiveAtOnce) {
    for (const keptroad& road : KEPT_ROADS) {
        SCOPED_TRACE(road.what);
        const std::vector<uint8_t> bytes = FromHex(road.choices);
        ChoiceStream choices(bytes.data(), bytes.size());
        const FindingRoadsRun run = RunFindingRoads(env, choices, 64);
        EXPECT_EQ(run.disagreement, "");
        EXPECT_GT(run.comparisons, 0);
    }
}

}  // namespace
