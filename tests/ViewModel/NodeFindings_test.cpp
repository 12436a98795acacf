// The node finding menu around its pop-up: the entries and the checked one, 50 states
// against 51, the state-name prompt, likelihood prompts answered yes and no, the value
// prompt, refusals, and the net's view-refresh flag given back on every way out.

#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/Setters.h"
#include "Bn/evidence/Findings.h"
#include "ViewModel/NodeFindings.h"
#include "ViewFixture.h"

namespace {

// The pop-up's stand-in: answers the entry in `choice` (-1 dismisses) and keeps the menu.
struct Popup {
    // Zero-based position among the menu's entries, with the separator counted. For a discrete
    // node 0 is Likelihood, 1 Unknown, 2 the separator and 3 the first state.
    int32_t choice = -1;
    // Adds up over a whole test and is not reset by Enter, so an unchanged count shows that a
    // prompt was used instead of the menu.
    int calls = 0;
    // Held by value, so a test can inspect the menu after the call that built it has returned.
    nodefindingmenu_vn shown;
};

// The context must be the Popup that Enter passes along, since the cast does not check it.
int32_t choose(const nodefindingmenu_vn& menu, void* context) {
    Popup* popup = static_cast<Popup*>(context);
    ++popup->calls;
    popup->shown = menu;
    return popup->choice;
}

class NodeFindingsTest : public ViewFixture {
  protected:
    void SetUp() override {
        ViewFixture::SetUp();
        ShowMessages(true);
        view = NewView();
        net = view->rlnet;
        node = NewNode_bn("weather", 2, net);
        SetNodeStateName_bn(node, 0, "sunny");
        SetNodeStateName_bn(node, 1, "rainy");
        // Off from the start, so that a test can see the flag return to off after an entry.
        net->autoupdatemode = false;
    }
    // A continuous node with `count` states over levels 0, 1, ..., count.
    bnode* Continuous(const char* name, int32_t count) {
        bnode* made = NewNode_bn(name, count, net);
        made->var.discrete = CONTINUOUS;
        // With no states the levels are left as the new node has them. Otherwise n states need n +
        // 1 bounds: a count of 2 gives 0, 1, 2.
        if (count > 0) {
            made->var.levels = static_cast<double*>(newmem_ut(sizeof(double) * static_cast<size_t>(count + 1)));
            for (int32_t i = 0; i <= count; ++i)
                made->var.levels[i] = i;
        }
        return made;
    }
    // The choice has an effect only if the menu comes up; on the paths that go straight to a
    // prompt or a refusal it is ignored.
    void Enter(bnode* target, int32_t choice) {
        popup.choice = choice;
        EnterNodeFindingBy_vn(target, choose, &popup);
    }
    int lasterror() const { return lasterror_sy(env) ? lasterror_sy(env)->number : 0; }
    // Looks at text prompts only, so a message box shown later does not hide the last question.
    // Empty when nothing was asked.
    std::string LastPrompt() const {
        const auto texts = CallsOf(DisplayKind_fc::Text);
        return texts.empty() ? "" : texts.back().text;
    }

    vnet* view = nullptr;
    bnet* net = nullptr;
    bnode* node = nullptr;
    Popup popup;
};

TEST_F(NodeFindingsTest, TheMenuListsTheKindsThenTheStatesAndChecksTheCurrentFinding) {
    Enter(node, -1);
    // The separator takes up position 2, which puts sunny at 3 and rainy at 4.
    EXPECT_EQ(popup.shown.entries, "Likelihood\nUnknown\n\\-\nsunny\nrainy");
    EXPECT_EQ(popup.shown.checked, 1);  // no finding: Unknown
    Enter(node, 4);                      // rainy
    EXPECT_EQ(node->finding.state, 1);
    EXPECT_FALSE(net->autoupdatemode);  // borrowed and given back
    Enter(node, -1);
    EXPECT_EQ(popup.shown.checked, 4);
    Enter(node, 1);  // Unknown retracts
    EXPECT_EQ(node->finding.state, UNDEF_STATE);

    // A continuous node has Numeric Value on top, which moves everything down by one: the states
    // now begin at 4, and a value finding checks entry 0.
    bnode* depth = Continuous("depth", 2);
    EnterValueFinding_bn(depth, 1.5, false);
    Enter(depth, -1);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the state entries open.
    EXPECT_EQ(popup.shown.entries.rfind("Numeric Value\nLikelihood\nUnknown\n\\-\n", 0), 0u);
    EXPECT_EQ(popup.shown.checked, 0);
    EXPECT_EQ(popup.shown.firststate, 4);
}

TEST_F(NodeFindingsTest, FiftyStatesGetTheMenuAndFiftyOneTheStatePrompt) {
    bnode* fifty = NewNode_bn("fifty", 50, net);
    bnode* many = NewNode_bn("many", 51, net);
    Enter(fifty, -1);
    EXPECT_EQ(popup.calls, 1);
    // One reply for each of the four entries that follow, used in order: a retraction, a state
    // number, a name that does not exist, and a number just past the last state, 50.
    display.ScriptTexts({"unknown", "3", "x3", "51"});
    Enter(many, 0);
    EXPECT_EQ(popup.calls, 1);
    EXPECT_NE(LastPrompt().find("Enter state name of finding for node 'many'"), std::string::npos);
    EXPECT_EQ(many->finding.state, UNDEF_STATE);
    Enter(many, 0);
    EXPECT_EQ(many->finding.state, 3);
    Enter(many, 0);
    EXPECT_EQ(lasterror(), -2152);
    EXPECT_EQ(many->finding.state, 3);
    Enter(many, 0);
    EXPECT_EQ(lasterror(), -2153);
    EXPECT_EQ(many->finding.state, 3);
    ASSERT_FALSE(CallsOf(DisplayKind_fc::MessageBox).empty());  // the refusal comes in a box

    // Also above the menu's limit, but a continuous node is asked for a value, so 7.25 is stored
    // as it is and not taken for a state.
    bnode* wide = Continuous("wide", 51);
    display.ScriptTexts({"7.25"});
    Enter(wide, 0);
    EXPECT_EQ(wide->finding.value, 7.25);
}

TEST_F(NodeFindingsTest, LikelihoodPromptsReplaceOnYesAndCombineOnNo) {
    display.ScriptTexts({"0.5", "1"});
    Enter(node, 0);
    ASSERT_TRUE(realblock_ut(node->finding.likelihood));
    EXPECT_FLOAT_EQ(node->finding.likelihood[0], 0.5f);
    // The states are asked in order, so the last prompt belongs to the second state.
    EXPECT_NE(LastPrompt().find("Enter P(Observation|weather=rainy)"), std::string::npos);

    // No: offered 1.0 and multiplied into the old vector.
    ScriptAnswers({DisplayAnswer_fc::No});
    display.ScriptTexts({"0.5", "1"});
    Enter(node, 0);
    EXPECT_EQ(CallsOf(DisplayKind_fc::Text).back().caption, "1");
    // 0.5 x 0.5 = 0.25 against 1 x 1 = 1. Comparing the ratio keeps the check independent of any
    // common scale in the combined vector.
    EXPECT_FLOAT_EQ(node->finding.likelihood[0] / node->finding.likelihood[1], 0.25f);

    // Yes: offered the old values, which the answers replace.
    ScriptAnswers({DisplayAnswer_fc::Yes});
    // A null reply cancels the prompt. The 0.2 already given for the first state must then be
    // dropped too.
    display.ScriptTexts({"0.2", nullptr});
    const float before = node->finding.likelihood[0];
    Enter(node, 0);  // cancelled at the second state: nothing entered
    EXPECT_EQ(CallsOf(DisplayKind_fc::Text).back().caption, "1");
    EXPECT_FLOAT_EQ(node->finding.likelihood[0], before);

    bnode* decision = NewNode_bn("act", 2, net);
    SetNodeKind_bn(decision, DECISION_NODE);
    Enter(decision, 0);
    EXPECT_EQ(lasterror(), -2500);
    EXPECT_FALSE(realblock_ut(decision->finding.likelihood));
}

TEST_F(NodeFindingsTest, AContinuousNodeWithoutStatesGoesStraightToTheValuePrompt) {
    bnode* pressure = Continuous("pressure", 0);
    SetNodeTitle_bn(pressure, "Pressure");
    display.ScriptTexts({"3.5"});
    Enter(pressure, 0);
    EXPECT_EQ(popup.calls, 0);
    EXPECT_EQ(pressure->finding.value, 3.5);
    EXPECT_NE(LastPrompt().find("Enter value of 'Pressure'"), std::string::npos);
    display.ScriptTexts({nullptr});
    Enter(pressure, 0);  // cancelled: the value stays
    EXPECT_EQ(pressure->finding.value, 3.5);
    // An empty reply is an answer, unlike the null one above: it removes the finding instead of
    // leaving it.
    display.ScriptTexts({""});
    Enter(pressure, 0);  // empty: retracted
    EXPECT_EQ(pressure->finding.value, UNDEF_DBL);
    EXPECT_FALSE(net->autoupdatemode);

    // Calls the prompt directly to show its contract on cancel: it returns -1 and does not touch
    // the caller's value.
    double value = 2;
    display.ScriptTexts({nullptr});
    EXPECT_EQ(AskNodeValue_vn(pressure, &value, false, "Enter value of "), -1);
    EXPECT_EQ(value, 2);
}

TEST_F(NodeFindingsTest, AUtilityNodeTakesNoFindingAndADismissedMenuChangesNothing) {
    bnode* cost = NewNode_bn("cost", 0, net);
    SetNodeKind_bn(cost, UTILITY_NODE);
    Enter(cost, 0);
    EXPECT_EQ(lasterror(), -2209);
    EXPECT_EQ(popup.calls, 0);

    // The flag starts on this time, which shows that the old setting is put back and the flag is
    // not simply switched off.
    net->autoupdatemode = true;
    EnterStateFinding_bn(node, 0, false);
    Enter(node, -1);
    EXPECT_EQ(node->finding.state, 0);
    EXPECT_TRUE(net->autoupdatemode);
}

}  // namespace
