// The drawer chosen for each display form and node, the label box's size by node kind in
// the no-display metric, text notes, fill colours, and drawers replaced with the form.

#include <string>

#include "Bn/api/FindingsApi.h"
#include "Bn/api/Setters.h"
#include "Face/Fonts.h"
#include "ViewModel/NodeDrawers.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewFaceRefs.h"
#include "DrawerNets.h"

namespace {

// Reads small networks written as text into a view and checks how their nodes would be drawn,
// without drawing anything. ReadNodes makes the view and VNode finds a node in it by name. Tests
// that need a size, a look or the held parts first call ShowAs, because those follow from the
// display form. The others ask about a node directly: its part kind for a given form, whether it
// is a text note, or its colour index.
class NodeDrawersTest : public DrawerNetFixture {};

// Several tests share this net, and the name lengths matter: each character is 6 wide in the size
// test, so renaming a node changes its expected width. Bare differs from Cont by having no levels,
// and NOTE7 from Note7 by letter case alone.
const char* const KINDS = R"(
node Chance {kind = NATURE; discrete = TRUE; states = (a, b, c); parents = (); probs = (0.2, 0.5, 0.3);};
node Det {kind = NATURE; discrete = TRUE; chance = DETERMIN; states = (a, b); parents = ();};
node Cont {kind = NATURE; discrete = FALSE; levels = (0, 1, 2); parents = ();};
node Bare {kind = NATURE; discrete = FALSE; parents = ();};
node Con {kind = CONSTANT; discrete = TRUE; states = (x, y); parents = ();};
node NOTE7 {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node Note7 {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node Dec {kind = DECISION; discrete = TRUE; states = (go, stop); parents = ();};
node Utl {kind = UTILITY; discrete = FALSE; parents = ();};
node Adv {kind = ADVERSARY; discrete = TRUE; states = (x, y); parents = ();};
)";

TEST_F(NodeDrawersTest, EachFormAndNodeGetsItsDrawer) {
    vnet* view = ReadNodes(KINDS);
    struct Case {
        const char* node;
        int32_t form, kind;
    };
    // A form a node cannot support falls back instead of failing. The belief line needs a
    // continuous node, so Chance and Dec get bars. Bare has neither states nor levels and ends at
    // the label box, as do constants and utilities. A decision has bars but no meter. The last
    // three forms use no part at all, which is answered as -1.
    const Case cases[] = {
        {"Chance", LABELBOX_NODEDISP, LABELBOX_PART},  {"Chance", BELIEFBARS_NODEDISP, BELIEFBARS_PART},
        {"Chance", BELIEFLINE_NODEDISP, BELIEFBARS_PART}, {"Chance", BELIEFMETER_NODEDISP, BELIEFMETER_PART},
        {"Cont", BELIEFLINE_NODEDISP, BELIEFLINE_PART}, {"Cont", BELIEFBARS_NODEDISP, BELIEFBARS_PART},
        {"Bare", BELIEFBARS_NODEDISP, LABELBOX_PART},   {"Bare", BELIEFMETER_NODEDISP, LABELBOX_PART},
        {"Dec", BELIEFBARS_NODEDISP, BELIEFBARS_PART},  {"Dec", BELIEFLINE_NODEDISP, BELIEFBARS_PART},
        {"Dec", BELIEFMETER_NODEDISP, LABELBOX_PART},   {"Con", BELIEFBARS_NODEDISP, LABELBOX_PART},
        {"Utl", BELIEFLINE_NODEDISP, LABELBOX_PART},    {"Chance", LABEL_NODEDISP, -1},
        {"Chance", ICON_NODEDISP, -1},                  {"Chance", SHAPE_NODEDISP, -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(VNode(view, k.node)->PartKind(k.form), k.kind) << k.node << " " << k.form;
    // Must come before the next call, because asking for the default form, which names no drawer
    // of its own, is treated as an internal error as well as answered with -1.
    ExpectInternalErrors();
    EXPECT_EQ(VNode(view, "Chance")->PartKind(DEFAULT_NODEDISP), -1);
}

// Geneva 10: ascent 10, descent 2, no leading, widest 10, every character 6. Padding
// p = 2 x (10 div 4) = 4; h = 12 + 0 + 3 = 15.
TEST_F(NodeDrawersTest, LabelBoxSizesFollowTheNodeKind) {
    vnet* view = ReadNodes(KINDS);
    ShowAs(view, LABELBOX_NODEDISP);
    struct Case {
        const char* node;
        int32_t width, height;
    };
    // Each width is label + padding + an extra that depends on the kind: Chance has 6 characters,
    // so 36 + 4 + 6 = 46. The height starts from 15 and moves by 2: Det, Con, Note7 and Adv get
    // 17, while the text note NOTE7 drops to 13. Note7 counts as an ordinary constant, hence its
    // larger box.
    const Case cases[] = {
        {"Chance", 36 + 4 + 6, 15}, {"Det", 18 + 4 + 8, 17},   {"Con", 18 + 4 + 8, 17}, {"Note7", 30 + 4 + 8, 17},
        {"NOTE7", 30 + 4 + 4, 13},  {"Dec", 18 + 4 + 4, 15},   {"Adv", 18 + 4 + 6, 17},
        {"Utl", 18 + 12 + 5, 15},  // label + (ascent + descent + leading) + widest div 2
    };
    for (const Case& k : cases) {
        const vnode* vnd = VNode(view, k.node);
        EXPECT_EQ(vnd->size.x, k.width) << k.node;
        EXPECT_EQ(vnd->size.y, k.height) << k.node;
    }
    // A font whose lines come out even: Geneva 11 lines are 13 high, so the box's 16 turns
    // odd for a utility node, and (11 + 2 + 0 + 5.5) is cut after the sum.
    ReleaseFontRef_vn(view->nodefont);
    // The view holds its own font reference, so the old one is given up before the field is
    // overwritten.
    view->nodefont = NewFont_fc("Geneva", 11, nullptr);
    // Node sizes are stored, so the view has to be told of the new font before they are read
    // again; otherwise the Geneva 10 numbers would still stand.
    view->NoteChangeAll(true, 0, NODE_FONT_CHANGED_VN);
    // The label still measures 18, and 11 + 2 + 0 + 5.5 = 18.5 is cut to 18, giving 36 against 35
    // with the smaller font.
    EXPECT_EQ(VNode(view, "Utl")->size.x, 18 + 18);
    EXPECT_EQ(VNode(view, "Utl")->size.y, 17);
    // The change to an odd height does not reach a chance node, which keeps the even 13 + 3 = 16.
    EXPECT_EQ(VNode(view, "Chance")->size.y, 16);
}

TEST_F(NodeDrawersTest, LabelBoxLookByKind) {
    vnet* view = ReadNodes(KINDS);
    ShowAs(view, LABELBOX_NODEDISP);
    struct Case {
        const char* node;
        int32_t shape, pen;
        bool outline;
        coord text;
    };
    // Text x from widest div 4 = 2, baseline from half the leading (0) + ascent 10.
    const Case cases[] = {
        {"Chance", 1, 1, true, {5, 11}}, {"Det", 1, 2, true, {5, 11}},  {"Con", 1, 2, true, {6, 12}},
        {"NOTE7", 1, 2, false, {4, 10}}, {"Dec", 2, 1, true, {4, 11}},  {"Adv", 2, 2, true, {5, 12}},
        {"Utl", 3, 1, true, {6 + 2 + 1, 11}},
    };
    for (const Case& k : cases) {
        const vnode* vnd = VNode(view, k.node);
        // The look is worked out from the height the layout stored, which is why the form is set
        // before this loop.
        const labelboxlook_vn look = LabelBoxLook_vn(vnd, vnd->size.y);
        EXPECT_EQ(look.shape, k.shape) << k.node;
        EXPECT_EQ(look.penwidth, k.pen) << k.node;
        EXPECT_EQ(look.outline, k.outline) << k.node;
        EXPECT_EQ(look.text.x, k.text.x) << k.node;
        EXPECT_EQ(look.text.y, k.text.y) << k.node;
        // One line of 12 fits the box: the corner is the box's height.
        EXPECT_EQ(look.corner, vnd->size.y) << k.node;
    }
}

TEST_F(NodeDrawersTest, TextNotesAreConstantsNamedNoteOrTitleAndDigits) {
    vnet* view = ReadNodes(R"(
node NOTE7 {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node TITLE12 {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node NOTE {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node NOTES {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node NOTE1a {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node Note7 {kind = CONSTANT; discrete = TRUE; states = (x); parents = ();};
node TITLE3 {kind = NATURE; discrete = TRUE; states = (x, y); parents = ();};
)");
    // Each refused name breaks one condition: NOTE has no digits, NOTES has a letter in their
    // place, NOTE1a does not end in a digit, Note7 has the wrong case and TITLE3 is not a
    // constant. Only the first pair is spelled out, since the list's element type is deduced from
    // it.
    for (const auto& [name, note] : {std::pair{"NOTE7", true}, {"TITLE12", true}, {"NOTE", false}, {"NOTES", false},
                                     {"NOTE1a", false}, {"Note7", false}, {"TITLE3", false}})
        EXPECT_EQ(IsTextNote_vn(VNode(view, name)->real), note) << name;
}

TEST_F(NodeDrawersTest, FillColoursFollowFindingsValuesAndPolicies) {
    vnet* view = ReadNodes(R"(
node Chance {kind = NATURE; discrete = TRUE; states = (a, b); parents = (); probs = (0.4, 0.6);};
node Con {kind = CONSTANT; discrete = FALSE; parents = ();};
node Dec {kind = DECISION; discrete = TRUE; states = (go, stop); parents = ();};
node Policy {kind = DECISION; discrete = TRUE; states = (go, stop); parents = (); functable = (go);};
node Utl {kind = UTILITY; discrete = FALSE; parents = ();};
)");
    // Without a finding, the index follows the kind: 0 to 3. These checks have to run before the
    // entries below, which move the same nodes to 4, 5 and 6.
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Chance")->real), 0);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Con")->real), 1);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Dec")->real), 2);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Policy")->real), 6);  // a policy decides it, no choice entered
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Utl")->real), 3);
    // One value per state, in state order. A likelihood settles no single state but still counts
    // as a finding for the colour.
    const float likelihood[] = {1.0f, 0.5f};
    EnterNodeLikelihood_bn(VNode(view, "Chance")->real, likelihood);
    EnterNodeValue_bn(VNode(view, "Con")->real, 2.5);
    EnterFinding_bn(VNode(view, "Dec")->real, 1);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Chance")->real), 4);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Con")->real), 5);
    EXPECT_EQ(NodeColorIndex_vn(VNode(view, "Dec")->real), 6);
    // The colour is the view's entry of that index.
    EXPECT_EQ(NodeColor_vn(VNode(view, "Chance")), view->nodecolors[4]);
}

TEST_F(NodeDrawersTest, ChangingTheFormReplacesTheDrawer) {
    vnet* view = ReadNodes(KINDS);
    vnode* vnd = VNode(view, "Chance");
    ShowAs(view, BELIEFBARS_NODEDISP);
    // An assertion rather than an expectation, because the next line reads items[0] and would go
    // out of bounds on an empty list.
    ASSERT_EQ(vnd->parts.count, 1);
    EXPECT_EQ(vnd->parts.items[0]->Kind(), BELIEFBARS_PART);
    ShowAs(view, BELIEFMETER_NODEDISP);
    ASSERT_EQ(vnd->parts.count, 1);
    EXPECT_EQ(vnd->parts.items[0]->Kind(), BELIEFMETER_PART);
    // Here the form is set on the single node instead of through the whole view; the meter must be
    // replaced in the same way, not joined by the bars.
    vnd->SetDispForm(BELIEFBARS_NODEDISP);
    ASSERT_EQ(vnd->parts.count, 1);
    EXPECT_EQ(vnd->parts.items[0]->Kind(), BELIEFBARS_PART);
    // Asking for another kind with the replace flag drops the old one first.
    vnd->GetPart(LABELBOX_PART, true);
    ASSERT_EQ(vnd->parts.count, 1);
    EXPECT_EQ(vnd->parts.items[0]->Kind(), LABELBOX_PART);
    // Without the flag the existing part is kept, so the meter is added beside the label box and
    // the count goes from 1 to 2.
    vnd->GetPart(BELIEFMETER_PART, false);
    EXPECT_EQ(vnd->parts.count, 2);
}

}  // namespace
