// The programming interface's joint probability and most probable setting: the argument
// cases by checking level, and the answers through the interface.
#include "Bn/api/ProbQueriesApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/SpecialVals.h"
#include "Basic/Types.h"
#include "Bn/api/SettingsApi.h"
#include "Bn/evidence/Case.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/core/InferenceServices.h"
#include "support/ApiNets.h"
#include "support/BruteForce.h"
#include "support/JuncTreeNets.h"
#include "support/NetFindings.h"

namespace {

// Fixture with A as the parent of B, known tables and a junction tree made from them. B's table
// has one row of two states for each state of A, so P(B=1 | A=2) is the last number, 0.7.
class ProbQueriesApiTest : public ApiParentChildFixture {
  protected:
    void SetUp() override {
        ApiParentChildFixture::SetUp();
        GiveCPT(a, {0.2f, 0.3f, 0.5f});
        GiveCPT(b, {0.9f, 0.1f, 0.4f, 0.6f, 0.3f, 0.7f});
        MakeJunctionTree(graph->net);
    }
};

// Each bad argument at RegularCheck: its report and UNDEF_DBL. At NoCheck: no report and
// UNDEF_DBL, except a repeated node, which the chain rule answers. Nothing changes either way.
TEST_F(ProbQueriesApiTest, JointArgumentsByCheckingLevel) {
    // One bad call, its report at RegularCheck and its answer at NoCheck. An absent optional is
    // passed as NULL, which an empty vector could not express clearly.
    struct Row {
        const char* what;
        std::optional<std::vector<bnode*>> nodes;  // none: NULL
        std::optional<std::vector<intstate>> states;
        int32_t number;
        double nocheckanswer;
    };
    // The repeated node asks for A=2, B=0 and A=2 again. The chain rule gives 0.5 * 0.3 * 1 =
    // 0.15, as the second A is already certain.
    const double pa2 = 0.5;
    const std::vector<Row> rows = {
        {"NULL list", std::nullopt, std::vector<intstate>{0}, -5110, UNDEF_DBL},
        {"NULL states", std::vector<bnode*>{a}, std::nullopt, -5111, UNDEF_DBL},
        {"NULL entry", std::vector<bnode*>{a, nullptr}, std::vector<intstate>{0, 0}, -5120, UNDEF_DBL},
        {"repeated node", std::vector<bnode*>{a, b, a}, std::vector<intstate>{2, 0, 2}, -5122, pa2 * 0.3},
        {"negative state", std::vector<bnode*>{b, a}, std::vector<intstate>{-1, 0}, -5130, UNDEF_DBL},
        {"undefined state", std::vector<bnode*>{a}, std::vector<intstate>{UNDEF_STATE}, -5126, UNDEF_DBL},
        {"state too large", std::vector<bnode*>{b, a}, std::vector<intstate>{0, 3}, -5132, UNDEF_DBL},
    };
    for (CheckingLevel level : {RegularCheck, NoCheck}) {
        ArgumentChecking_pz(level, env);
        // The row is taken by value because list.items needs a pointer to entries that may be
        // changed, which a const row would not give.
        for (Row row : rows) {
            SCOPED_TRACE(std::string(row.what) + (level == NoCheck ? " at NoCheck" : ""));
            bndlist list;
            if (row.nodes) {
                // The list only borrows the vector's array, so it must not be released with
                // freearray, and the row has to outlive the call.
                list.items = row.nodes->data();
                list.count = list.capacity = static_cast<int32_t>(row.nodes->size());
            }
            // The snapshot lets the test prove that neither a refused nor an answered query leaves
            // findings of its own in the net.
            const std::vector<FindingCopy> findings = FindingsOf(graph->net);
            double answer = 0;
            const std::vector<int32_t> numbers = ReportsOf([&] {
                answer = GetJointProb_bn(row.nodes ? &list : nullptr, row.states ? row.states->data() : nullptr);
            });
            if (level == RegularCheck) {
                EXPECT_EQ(numbers, std::vector<int32_t>{row.number});
                EXPECT_EQ(answer, UNDEF_DBL);
            } else {
                EXPECT_EQ(numbers, std::vector<int32_t>{});
                if (row.nocheckanswer == UNDEF_DBL)
                    EXPECT_EQ(answer, UNDEF_DBL);
                else
                    EXPECT_NEAR(answer, row.nocheckanswer, 1e-6);
            }
            EXPECT_EQ(FindingsOf(graph->net), findings);
        }
    }
}

TEST_F(ProbQueriesApiTest, JointAnswersAndItsFailures) {
    std::vector<bnode*> nodes = {b, a};
    bndlist list;
    list.items = nodes.data();
    list.count = list.capacity = 2;
    const intstate states[] = {1, 2};
    // The states follow the order of the list, B=1 and then A=2, so the answer is 0.5 * 0.7 =
    // 0.35.
    EXPECT_NEAR(GetJointProb_bn(&list, states), 0.5 * 0.7, 1e-6);
    EXPECT_EQ(GetJointProb_bn(&list, nullptr), UNDEF_DBL);
    const bndlist none;
    // The probability of no condition at all is 1. With nothing to read, the NULL states are
    // accepted here, unlike in the call before.
    EXPECT_EQ(GetJointProb_bn(&none, nullptr), 1.0);

    // Impossible findings.
    GiveCPT(b, {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    // B's new table gives state 1 probability 0 for each state of A, so this finding can't happen
    // and no joint can be conditioned on it.
    SetStateFinding(b, 1);
    // The clique tables still rest on the old numbers, so they are dropped to make the next query
    // work from the new ones.
    FreeCliqueTables_bn(graph->net);
    EXPECT_EQ(GetJointProb_bn(&list, states), UNDEF_DBL);

    // Not compiled: reported at every level, as it is no check of the arguments.
    UncompileNet_bn(graph->net);
    for (CheckingLevel level : {RegularCheck, NoCheck}) {
        ArgumentChecking_pz(level, env);
        EXPECT_EQ(ReportsOf([&] { EXPECT_EQ(GetJointProb_bn(&list, states), UNDEF_DBL); }),
                  std::vector<int32_t>{-2337});
    }
}

// The setting takes the most probable states only when all were found.
TEST_F(ProbQueriesApiTest, MostProbableSettingChangesOnlyOnSuccess) {
    setting_bn* setting = NewSetting_bn(&graph->net->nodes, false);
    ASSERT_NE(setting, nullptr);
    // Reads the setting in the fixed order A, B, which the expected pairs below follow.
    auto statesof = [&] { return std::vector<intstate>{GetState_bn(setting, a), GetState_bn(setting, b)}; };
    const std::vector<intstate> untouched = statesof();

    // A second argument other than 0 is refused, and the setting must keep its states.
    EXPECT_EQ(ReportsOf([&] { MostProbableSetting_bn(setting, 1); }), std::vector<int32_t>{-5608});
    EXPECT_EQ(statesof(), untouched);
    ArgumentChecking_pz(NoCheck, env);
    EXPECT_EQ(ReportsOf([&] { MostProbableSetting_bn(nullptr, 0); }), std::vector<int32_t>{});
    ArgumentChecking_pz(RegularCheck, env);
    EXPECT_EQ(ReportsOf([&] { MostProbableSetting_bn(nullptr, 0); }), std::vector<int32_t>{-5157});

    // The same two nodes in another order than the net's are refused, so a setting has to match
    // the net's own node list. Its states stay undefined.
    bndlist reversed = ListOf({b, a});
    setting_bn* other = NewSetting_bn(&reversed, false);
    reversed.freearray();
    EXPECT_EQ(ReportsOf([&] { MostProbableSetting_bn(other, 0); }), std::vector<int32_t>{-2350});
    EXPECT_EQ(GetState_bn(other, a), UNDEF_STATE);
    DeleteSetting_bn(other);

    MostProbableSetting_bn(setting, 0);
    // The largest joint is A=2, B=1 with 0.5 * 0.7 = 0.35; the next best are A=0, B=0 and A=1, B=1
    // with 0.18 each.
    EXPECT_EQ(statesof(), (std::vector<intstate>{2, 1}));
    // The search switches the net into another mode, which must be off again afterwards or later
    // queries would give a different kind of answer.
    EXPECT_FALSE(graph->net->mpemode);

    // A halt in the tie-break (A's first two states and B's states tie).
    GiveCPT(a, {0.4f, 0.4f, 0.2f});
    // Four settings now tie at 0.4 * 0.5 = 0.2, while the best with A=2 reaches only 0.2 * 0.9 =
    // 0.18. The tie-break thus has real work to be halted in.
    GiveCPT(b, {0.5f, 0.5f, 0.5f, 0.5f, 0.9f, 0.1f});
    FreeCliqueTables_bn(graph->net);
    SetUserBreakCheck_bn([] { return true; });
    MostProbableSetting_bn(setting, 0);
    SetUserBreakCheck_bn(nullptr);
    // The halted call leaves the states of the earlier success, 2 and 1, although they are no
    // longer the best. With the break check removed, the same call settles the tie on the lowest
    // states.
    EXPECT_EQ(statesof(), (std::vector<intstate>{2, 1}));
    MostProbableSetting_bn(setting, 0);
    EXPECT_EQ(statesof(), (std::vector<intstate>{0, 0}));

    // A net with a decision node refuses the mode.
    graph->Node("D", DECISION_NODE, 2);
    UncompileNet_bn(graph->net);
    // The old setting was made before D joined the net, so a new one over the present node list is
    // needed to reach the refusal of the mode itself.
    setting_bn* withdecision = NewSetting_bn(&graph->net->nodes, false);
    EXPECT_EQ(ReportsOf([&] { MostProbableSetting_bn(withdecision, 0); }), std::vector<int32_t>{-3051});
    EXPECT_EQ(GetState_bn(withdecision, a), UNDEF_STATE);
    EXPECT_FALSE(graph->net->mpemode);
    DeleteSetting_bn(withdecision);
    DeleteSetting_bn(setting);
}

}  // namespace
