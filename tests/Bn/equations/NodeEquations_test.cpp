// Node equations: binding arguments to parent slots (maps), the refusals of parsing and
// binding, evaluation with its range reports, constants in the net's context, gathering
// parent values, the interface's setter and getter with undo and redo, calculated values,
// parsing a read net's equations, and a written net read back.

#include "Bn/equations/NodeEquations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/api/Setters.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/NetWrite.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/equations/CalcValue.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"
#include "NetModel/expr/ProbFunc.h"
#include "support/EquationNetFixture.h"
#include "support/TempDir.h"

namespace {

// Exercises the path of a node equation from text to parsed form, to the map that ties parent
// slots to arguments, and on to evaluation. The tests mostly start from one small family of nodes,
// set or plant an equation, then compare the text, the parsed form, the map, the newest error and
// the undo history. These pieces must agree with each other: a refusal leaves the old set whole,
// while a changed parent list drops the parsed form and map until the text is next prepared. Slots
// run through the parents in link order and end with the node itself.
constexpr tik ALL_STEPS = std::numeric_limits<tik>::max();

// The map is a bare array whose length comes from the size of its memory block, one entry per
// slot. A null map gives an empty vector, which the tests read as slots feeding the arguments in
// order.
std::vector<int32_t> MapOf(const bnode* node) {
    const int32_t* map = node->rel.argmap;
    if (!map) return {};
    const size_t n = blocksize_ut(map) / sizeof(int32_t);
    return {map, map + n};
}

// Printing goes through the node's own net context. A negative result means the text did not fit
// the buffer, and the marker returned then shows up in a failed comparison.
std::string PrintedEquation(const bnode* node) {
    char text[1024];
    if (PrintProbEquation_pz(node->rel.pfunc, node->innet->eqncontext, text, sizeof text) < 0) return "<too long>";
    return text;
}

class NodeEquationsTest : public EquationNetFixture {
  protected:
    void TearDown() override {
        // The halt test leaves this global at USER_ABORT. It is cleared before the base teardown
        // so that neither the teardown nor a later test starts in the aborted state.
        abortstate_ut = 0;
        EquationNetFixture::TearDown();
    }

    static void Parents(std::vector<bnode*> parents, bnode* child) {
        for (bnode* p : parents) AddParent_bn(p, child);
    }

    // Looks among the reports of error severity in the environment's root group. With none there
    // it gives null, which the two helpers below turn into 0 and an empty string.
    rept* LastError() const { return env->rootgroup->findprev(nullptr, -1, -1, ERROR_SEV, NOT_SHOWN, DIALOG_BOX); }
    int32_t LastErrorNumber() const {
        const rept* r = LastError();
        return r ? r->number : 0;
    }
    std::string LastErrorText() const {
        const rept* r = LastError();
        return r && r->text ? r->text : "";
    }
    // Compared before and after a call to show that the call added no report, which a look at the
    // newest error alone could not tell.
    int32_t NumReports() const { return env->rootgroup->nummembers; }

    // x with parents a (link name in1) and b, 2 states each.
    void MakeFamily() {
        a = Node("a");
        b = Node("b");
        x = Node("x");
        Parents({a, b}, x);
        // Slot 0 gets an input name and slot 1 does not, so equations for x write in1 for the
        // first parent and b for the second.
        SetNodeInputName_bn(x, 0, "in1");
    }

    bnode* a = nullptr;
    bnode* b = nullptr;
    bnode* x = nullptr;
};

// ---- Binding ----

TEST_F(NodeEquationsTest, ArgumentsBindToSlotsByInputNameParentNameAndOwnName) {
    MakeFamily();
    struct Case {
        const char* text;
        std::vector<int32_t> map;  // empty: slots feed the arguments in order
    };
    // An entry holds the argument index its slot feeds, or -1 for a slot the equation does not
    // use. For "x (b, in1)" slot 0 (in1) feeds argument 1, slot 1 (b) feeds argument 0, and the
    // own slot is unused: {1, 0, -1}. In the probability form the node itself is argument 0, so "P
    // (x | b)" gives {-1, 1, 0}.
    const Case cases[] = {
        {"x (in1, b) = in1 + b", {}},
        {"x (b, in1) = in1 - b", {1, 0, -1}},
        {"x (in1) = in1", {0, -1, -1}},  // fewer arguments than parents: b marked unused
        {"P (x | b) = 0.2 + 0.5 * b", {-1, 1, 0}},
        {"P (x | in1, b) = 0.5", {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetNodeEquation_bn(x, c.text);
        // A refused text would leave the equation of the case before in place, so the text is
        // compared first; otherwise the map checked below could belong to the wrong equation.
        ASSERT_STREQ(GetNodeEquation_bn(x), c.text) << LastErrorText();
        ASSERT_NE(x->rel.pfunc, nullptr);
        EXPECT_EQ(MapOf(x), c.map);
    }
}

TEST_F(NodeEquationsTest, UnknownArgumentIsRefusedByTheParserThenByBindingWithTheMapKept) {
    MakeFamily();
    bnode* d = Node("d");
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    const std::vector<int32_t> map = MapOf(x);

    // The parser knows the names of x's parents, so it stops at d before binding is reached, and
    // the earlier equation stays.
    SetNodeEquation_bn(x, "x (d) = d");
    EXPECT_EQ(LastErrorNumber(), -2459);
    EXPECT_STREQ(x->rel.equation, "x (b, in1) = in1 - b");

    // A form made for a node that has the parent d names an argument x lacks.
    bnode* y = Node("y");
    AddParent_bn(d, y);
    pfunc* parsed = nullptr;
    ASSERT_EQ(ParseNodeEquation_bn(y, "y (d) = d", net->eqncontext, &parsed), nullptr);
    // Binding a form parsed for y to x gets past the parser's name check, so the refusal comes
    // from binding, with its own number.
    rept* refused = BindEquationArgs_bn(parsed, x);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -2011);
    EXPECT_STREQ(refused->text, "equation for node 'x' contains argument 'd', which does not match any of its "
                                "input names or parent names");
    EXPECT_EQ(MapOf(x), map);
    // The refused form was not taken over by the binding call, so it is freed here.
    FreePFunc(parsed);
}

// Both links lead to the same parent, so the argument can't be found by node alone. Slot 0 goes by
// the parent's name a and slot 1 by its input name a2; "x (a2, a)" therefore puts slot 1 in
// argument 0 and slot 0 in argument 1.
TEST_F(NodeEquationsTest, ParentLinkedTwiceBindsOneArgumentPerSlot) {
    a = Node("a");
    x = Continuous("x");
    Parents({a, a}, x);
    SetNodeInputName_bn(x, 1, "a2");
    SetNodeEquation_bn(x, "x (a2, a) = a2 - 2 * a");
    ASSERT_NE(x->rel.pfunc, nullptr) << LastErrorText();
    EXPECT_EQ(MapOf(x), (std::vector<int32_t>{1, 0, -1}));
}

// The parser knows the first link by its input name and the second by the parent's name;
// binding gives each name the slot the parser meant, so every parsed text binds.
TEST_F(NodeEquationsTest, ParentLinkedTwiceOnceUnderAnInputNameBindsWhatParses) {
    a = Node("a");
    x = Continuous("x");
    Parents({a, a}, x);
    SetNodeInputName_bn(x, 0, "in1");
    struct Case {
        const char* text;
        std::vector<int32_t> map;
    };
    // Here a means slot 1, although the parent in slot 0 has that name too, because slot 0 is
    // known as in1. So "x (a) = a" gives {-1, 0, -1}: slot 0 unused, slot 1 feeding argument 0.
    const Case cases[] = {
        {"x (a, in1) = a - 2 * in1", {1, 0, -1}},
        {"x (in1, a) = in1 - 2 * a", {}},
        {"x (a) = a", {-1, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Counting reports around the setter catches a binding complaint even if the text was
        // stored.
        const int32_t reports = NumReports();
        SetNodeEquation_bn(x, c.text);
        EXPECT_EQ(NumReports(), reports) << LastErrorText();
        ASSERT_STREQ(x->rel.equation, c.text);
        ASSERT_NE(x->rel.pfunc, nullptr);
        EXPECT_EQ(MapOf(x), c.map);
    }
}

TEST_F(NodeEquationsTest, TextAfterACompleteEquationIsRefusedAndALineBreakPasses) {
    MakeFamily();
    pfunc* parsed = nullptr;
    const char* text = "x (in1) = in1 + 1) more";
    rept* rest = ParseNodeEquation_bn(x, text, net->eqncontext, &parsed);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->number, -2272);
    EXPECT_STREQ(rest->text, "it is a complete equation, followed by ') more'");
    // The position counts characters from the start of the text to the first one left over, here
    // 17, where the stray parenthesis stands.
    EXPECT_EQ(rest->posn, static_cast<int64_t>(std::strlen("x (in1) = in1 + 1")));
    EXPECT_EQ(parsed, nullptr);
    // The parser's shared list of variables must be empty again after a refusal as well as after a
    // success, or names of this node would be left for the next parse.
    EXPECT_TRUE(VarInfos_pz.empty());

    ASSERT_EQ(ParseNodeEquation_bn(x, "x (in1) = in1 + 1\n", net->eqncontext, &parsed), nullptr);
    EXPECT_NE(parsed, nullptr);
    EXPECT_TRUE(VarInfos_pz.empty());
    FreePFunc(parsed);
}

TEST_F(NodeEquationsTest, ArgumentMapPutsSlotValuesInArgumentOrder) {
    const double values[] = {10, 20, 30};
    double buffer[2];
    // With a null map the slot array itself comes back and the buffer is not used, so the caller
    // must keep the slot array alive as long as the arguments.
    EXPECT_EQ(MapEqnArgs_bn(values, nullptr, 2, buffer), values);
    int32_t* map = newarray_ut<int32_t>(3);
    // Slot 0 (10) goes to argument 1, slot 1 (20) is left out and slot 2 (30) goes to argument 0,
    // giving {30, 10}. The buffer needs room for the arguments, not for the slots.
    map[0] = 1, map[1] = -1, map[2] = 0;
    const double* args = MapEqnArgs_bn(values, map, 2, buffer);
    EXPECT_EQ(args, buffer);
    EXPECT_EQ(args[0], 30);
    EXPECT_EQ(args[1], 10);
    freemem_ut(map);
}

// ---- Evaluation ----

TEST_F(NodeEquationsTest, DiscreteResultRoundsToAStateOrReportsItsRange) {
    bnode* v = Continuous("v");
    bnode* z = Node("z", 3);
    AddParent_bn(v, z);
    SetNodeEquation_bn(z, "z (v) = v");
    ASSERT_NE(z->rel.pfunc, nullptr) << LastErrorText();
    // The second entry is z's own slot. The function form does not use it, so it can stay
    // undefined.
    double slots[] = {2.4, UNDEF_DBL};
    double value = 0;
    EXPECT_EQ(EvalNodeFunction_bn(z, net->eqncontext, slots, &value), 0);
    EXPECT_EQ(value, 2);
    // With three states the allowed results are 0 to 2. 2.4 rounds to 2 and passes; 2.6 rounds to
    // 3, so the call returns -1 and the report quotes both the rounded number and the input.
    slots[0] = 2.6;
    EXPECT_EQ(EvalNodeFunction_bn(z, net->eqncontext, slots, &value), -1);
    EXPECT_EQ(LastErrorNumber(), -2115);
    EXPECT_EQ(LastErrorText(), "since z is discrete, its equation should return a state number between 0 and 2, "
                               "but it is returning 3 with input v=2.6");
}

// A continuous node with discretization levels gets the real value back, not an interval number: 2
// * 4 gives 8, within 0 to 10. 2 * 6 gives 12, above the highest level, and is reported with its
// input.
TEST_F(NodeEquationsTest, DiscretizedResultOutsideItsRangeIsReported) {
    bnode* v = Continuous("v");
    bnode* w = Continuous("w", {0, 5, 10});
    AddParent_bn(v, w);
    SetNodeEquation_bn(w, "w (v) = 2 * v");
    double slots[] = {4, UNDEF_DBL};
    double value = 0;
    EXPECT_EQ(EvalNodeFunction_bn(w, net->eqncontext, slots, &value), 0);
    EXPECT_EQ(value, 8);
    slots[0] = 6;
    EXPECT_EQ(EvalNodeFunction_bn(w, net->eqncontext, slots, &value), -1);
    EXPECT_EQ(LastErrorNumber(), -2116);
    EXPECT_EQ(LastErrorText(), "equation for w is returning 12, which is not between the lowest (0) and highest "
                               "(10) discretization ranges.  Its input is v=6");
}

TEST_F(NodeEquationsTest, ConstantsEnterTheContextWithTheirFindingsOnce) {
    bnode* k = Node("k", 3);
    bnode* lv = Node("lv", 2);
    // Levels give each state of lv a number, so its finding of state 1 enters the context as state
    // 1 with value 7. The constant k has no levels.
    lv->var.levels = newarray_ut<double>(2);
    lv->var.levels[0] = 0.5, lv->var.levels[1] = 7;
    SetNodeKind_bn(k, CONSTANT_NODE);
    SetNodeKind_bn(lv, CONSTANT_NODE);
    lv->finding.state = 1;
    // The findings are written straight into the nodes, so the flag is cleared by hand; otherwise
    // filling could take the context as current and skip them.
    net->conxvalid = false;
    FillEqnContext_bn(net);
    const eqnvar* kentry = FindEqnVar_pz("k", net->eqncontext);
    const eqnvar* lventry = FindEqnVar_pz("lv", net->eqncontext);
    ASSERT_NE(kentry, nullptr);
    ASSERT_NE(lventry, nullptr);
    EXPECT_EQ(kentry->state, UNDEF_STATE);
    EXPECT_EQ(kentry->value, UNDEF_DBL);
    EXPECT_EQ(lventry->state, 1);
    EXPECT_EQ(lventry->value, 7);

    // An equation naming the constant without a value reports it when evaluated.
    bnode* z = Continuous("z");
    SetNodeEquation_bn(z, "z () = k + 1");
    ASSERT_NE(z->rel.pfunc, nullptr) << LastErrorText();
    // z has no parents, so its slot array is just the one entry for z itself.
    double slot = UNDEF_DBL, value = 0;
    EXPECT_EQ(EvalNodeFunction_bn(z, net->eqncontext, &slot, &value), -11);
    EXPECT_EQ(LastErrorNumber(), -2280);

    // While the context is marked current a changed finding is not written again.
    k->finding.state = 2;
    FillEqnContext_bn(net);
    // The entry found earlier is still in use and is updated in place, so the same pointer shows
    // first the old state and, once the flag is cleared, the new one.
    EXPECT_EQ(kentry->state, UNDEF_STATE);
    net->conxvalid = false;
    FillEqnContext_bn(net);
    EXPECT_EQ(kentry->state, 2);
    EXPECT_EQ(EvalNodeFunction_bn(z, net->eqncontext, &slot, &value), 0);
    // Without levels the constant counts by its state number, so k + 1 is 2 + 1.
    EXPECT_EQ(value, 3);
}

TEST_F(NodeEquationsTest, GatheringWorksOutStatesFromValuesAndLeavesTheOwnSlotUndefined) {
    bnode* d = Node("d", 2);
    d->var.levels = newarray_ut<double>(2);
    d->var.levels[0] = 1, d->var.levels[1] = 2;
    bnode* c = Continuous("c");
    bnode* y = Continuous("y");
    Parents({d, c}, y);
    // With the state undefined it has to be worked out from the value: 2 equals the level at index
    // 1, so d becomes state 1. A discrete parent then hands on its state number and a continuous
    // one its value, here 1 and 4.5.
    d->state39 = UNDEF_STATE;
    d->curvalue = 2;
    c->curvalue = 4.5;
    // The first call makes the array through this null pointer; the later calls are given the same
    // pointer, and the array is freed once at the end.
    double* values = nullptr;
    EXPECT_EQ(GatherParentValues_bn(y, &values), 0);
    EXPECT_EQ(d->state39, 1);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 4.5);
    EXPECT_EQ(values[2], UNDEF_DBL);
    d->state39 = UNDEF_STATE;
    d->curvalue = 9;  // far from every level
    // A value that matches no level makes gathering fail with -1 and leaves the parent's state
    // undefined, not set to the nearest one.
    EXPECT_EQ(GatherParentValues_bn(y, &values), -1);
    EXPECT_EQ(d->state39, UNDEF_STATE);

    // The calculated-value variant reads calcval instead of the current state and value. It
    // returns false while c has no calculated value, and its own slot also stays undefined.
    d->calcval.state = 0;
    c->calcval.value = UNDEF_DBL;
    EXPECT_FALSE(GatherParentCalcValues_bn(y, &values));
    c->calcval.value = 3;
    EXPECT_TRUE(GatherParentCalcValues_bn(y, &values));
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[2], UNDEF_DBL);
    freemem_ut(values);
}

TEST_F(NodeEquationsTest, ProbabilityEquationGivesItsRowsThroughTheMap) {
    MakeFamily();
    SetNodeEquation_bn(x, "P (x | b) = x == 1 ? 0.2 + 0.5 * b : 0.8 - 0.5 * b");
    ASSERT_NE(x->rel.pfunc, nullptr) << LastErrorText();
    ASSERT_EQ(MapOf(x), (std::vector<int32_t>{-1, 1, 0}));
    // slots: a, b, x
    struct Row {
        double a, b, x, p;
    };
    // The second row differs from the first in a alone and must give the same 0.2, since a is
    // unused. In the last row x = 0 and b = 1, so the equation gives 0.8 - 0.5 = 0.3.
    const Row rows[] = {{0, 0, 1, 0.2}, {1, 0, 1, 0.2}, {0, 1, 1, 0.7}, {1, 1, 0, 0.3}};
    for (const Row& r : rows) {
        const double slots[] = {r.a, r.b, r.x};
        double args[2];
        double p = 0;
        // The slots hold a, b, x but the form takes x and then b, so they go through the map
        // before evaluation.
        EvalProbEqnRow_pz(x->rel.pfunc, net->eqncontext, MapEqnArgs_bn(slots, x->rel.argmap, 2, args), &p);
        EXPECT_NEAR(p, r.p, 1e-12);
    }
}

// ---- The interface ----

TEST_F(NodeEquationsTest, SetterRefusesBadNodesAtEachLevel) {
    MakeFamily();
    bnode* stub = NewStubNode_bn(newstr_ut("s"));
    bnode deleted;
    // A node with this type is what the argument check takes as damaged or deleted. It lives on
    // the stack, so nothing has to be released.
    deleted.type = 1;
    // A node of a net in a link environment.
    bnet* remotenet = NewBNet_bn(nullptr, newstr_ut("Remote"), env);
    bnode* remote = NewNodeInNet_bn("r", 2, remotenet);
    // A copy of the environment marked as a link makes the net look remote. The net and node are
    // made first, while the net still has the real environment.
    environ_pz link = *env;
    link.isappl = true;
    remotenet->env = &link;
    struct Case {
        bnode* node;
        int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, -5105, "NULL passed for >-bnode"},
        {stub, -5138, "parent placeholder (disconnected) node passed for >-bnode"},
        {&deleted, -5144, "damaged or deleted >-bnode passed"},
        {remote, -5150, "this function doesn't support remote use, but the >-bnode passed is in Tarvek Application "
                        "(see NewEnvironTarvekAppl_pz)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportsOf([&] { SetNodeEquation_bn(c.node, "x () = 1"); }), std::vector<int32_t>{c.number});
        EXPECT_STREQ(LastText(), c.text);
        // The getter must make the same report as the setter, and it returns the word "error"
        // instead of null, so callers can still print the result.
        EXPECT_EQ(ReportsOf([&] { EXPECT_STREQ(GetNodeEquation_bn(c.node), "error"); }),
                  std::vector<int32_t>{c.number});
    }
    EXPECT_EQ(remote->rel.equation, nullptr);
    // The real environment is put back before the net is freed, because link is a local copy that
    // stands in for it during the refusals above.
    remotenet->env = env;
    FreeNetWithViews_bn(remotenet);
    ArgumentChecking_pz(NoCheck, env);
    // With argument checking off, even a null node passes without a report.
    EXPECT_TRUE(ReportsOf([&] { SetNodeEquation_bn(nullptr, "x () = 1"); }).empty());
    DeleteBNode_bn(stub);
}

TEST_F(NodeEquationsTest, BlankAndNullRemoveAnEqualTextChangesNothing) {
    MakeFamily();
    EXPECT_STREQ(GetNodeEquation_bn(x), "");
    // The equation is set anew before each removal, and it has both a parsed form and a map
    // because b is unused. So the nulls below show that removal dropped them.
    for (const char* removal : {"  \t", static_cast<const char*>(nullptr), ""}) {
        SetNodeEquation_bn(x, "x (in1) = in1");
        ASSERT_NE(x->rel.pfunc, nullptr);
        SetNodeEquation_bn(x, removal);
        EXPECT_STREQ(GetNodeEquation_bn(x), "");
        EXPECT_EQ(x->rel.pfunc, nullptr);
        EXPECT_EQ(x->rel.argmap, nullptr);
    }
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    const undorec* newest = net->undos;
    const int32_t reports = NumReports();
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    // Setting an equal text must not add an undo step, or a user's next undo would appear to do
    // nothing.
    EXPECT_EQ(net->undos, newest);
    EXPECT_EQ(NumReports(), reports);
}

TEST_F(NodeEquationsTest, RefusedTextLeavesEquationMapAndHistory) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    const pfunc* parsed = x->rel.pfunc;
    const std::vector<int32_t> map = MapOf(x);
    const undorec* newest = net->undos;
    SetNodeEquation_bn(x, "x (in1) = in1 +");
    // The setter puts the node's name before the parser's reason and quotes the refused text after
    // it, so the message makes sense without knowing what was typed.
    EXPECT_EQ(LastErrorText().rfind("couldn't set the equation of node 'x', because ", 0), 0u) << LastErrorText();
    EXPECT_NE(LastErrorText().find("(in 'x (in1) = in1 +')"), std::string::npos);
    EXPECT_STREQ(x->rel.equation, "x (b, in1) = in1 - b");
    // The same pointer shows that the old form was left alone, not parsed again from the old text.
    EXPECT_EQ(x->rel.pfunc, parsed);
    EXPECT_EQ(MapOf(x), map);
    EXPECT_EQ(net->undos, newest);
}

TEST_F(NodeEquationsTest, UndoAndRedoRestoreTheEquationBoundAgain) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    SetNodeEquation_bn(x, "P (x | in1) = 0.5");
    // P (x | in1) takes x as argument 0 and in1 as argument 1; b is unused. This map differs from
    // the first equation's, so the checks after undo and redo can tell which one is bound.
    ASSERT_EQ(MapOf(x), (std::vector<int32_t>{1, -1, 0}));
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_STREQ(x->rel.equation, "x (b, in1) = in1 - b");
    ASSERT_NE(x->rel.pfunc, nullptr);
    EXPECT_TRUE(x->rel.pfunc->determin);
    EXPECT_EQ(MapOf(x), (std::vector<int32_t>{1, 0, -1}));
    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    EXPECT_STREQ(x->rel.equation, "P (x | in1) = 0.5");
    ASSERT_NE(x->rel.pfunc, nullptr);
    EXPECT_FALSE(x->rel.pfunc->determin);
    EXPECT_EQ(MapOf(x), (std::vector<int32_t>{1, -1, 0}));
}

TEST_F(NodeEquationsTest, AnEquationThatNoLongerBindsWhenUndoneKeepsOnlyItsText) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (in1) = in1");
    SetNodeEquation_bn(x, "x (b) = b");
    // A link name changed outside the history: the first equation's argument is gone.
    freemem_ut(x->rel.inputs[0]);
    x->rel.inputs[0] = newstr_ut("zz");
    // The undo itself succeeds and restores the text. Only the binding fails, because in1 names no
    // link any more, so the node keeps neither parsed form nor map and the failure is reported.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_STREQ(x->rel.equation, "x (in1) = in1");
    EXPECT_EQ(x->rel.pfunc, nullptr);
    EXPECT_EQ(x->rel.argmap, nullptr);
    EXPECT_EQ(LastErrorNumber(), -2011);
    ASSERT_TRUE(RedoLast_bn(net, ALL_STEPS));
    EXPECT_STREQ(x->rel.equation, "x (b) = b");
    ASSERT_NE(x->rel.pfunc, nullptr);
    // The second equation uses only b, whose link was not renamed, so redo can bind it again.
    EXPECT_EQ(MapOf(x), (std::vector<int32_t>{-1, 0, -1}));
}

TEST_F(NodeEquationsTest, ACopyOverAnotherSlotCountKeepsNoParsedForm) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    // The source relation has three slots: a, b and x. A copy for the same three can keep form and
    // map; one for b and x has two slots, which a map of three entries does not fit.
    for (bool sameslots : {true, false}) {
        bndlist self;
        if (sameslots) self.add(a);
        self.add(b);
        self.add(x);
        bndlist preds;
        // The parent list is set over the items of self without its last entry, the node itself,
        // and only self's array is freed at the end.
        preds.set(self.items, self.num() - 1, -1);
        rel copy;
        copy.CopyRelation(x->rel, &preds, &self, true);
        EXPECT_EQ(copy.pfunc != nullptr, sameslots);
        EXPECT_EQ(copy.argmap != nullptr, sameslots);
        copy.FreeRelation();
        self.freearray();
    }
}

TEST_F(NodeEquationsTest, ParentChangeDropsTheParsedFormUntilNextUse) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (in1, b) = in1 + 2 * b");
    bnode* c = Node("c");
    AddParent_bn(c, x);
    EXPECT_EQ(x->rel.pfunc, nullptr);
    EXPECT_STREQ(x->rel.equation, "x (in1, b) = in1 + 2 * b");
    ASSERT_EQ(PrepareNodeEquation_bn(x), nullptr);
    ASSERT_NE(x->rel.pfunc, nullptr);
    // The two arguments still follow slots 0 and 1, but the new parent c has a slot that no
    // argument uses, so the map must now be written out. Before the link was added it was null.
    EXPECT_EQ(MapOf(x), (std::vector<int32_t>{0, 1, -1, -1}));

    // Undoing the link gives back the parents the text was first bound to.
    ASSERT_TRUE(UndoLast_bn(net, 0, false));
    EXPECT_EQ(x->preds.num(), 2);
    ASSERT_EQ(PrepareNodeEquation_bn(x), nullptr);
    EXPECT_EQ(MapOf(x), std::vector<int32_t>{});
}

TEST_F(NodeEquationsTest, PrepareWithoutTextAndWithATextThatNoLongerBinds) {
    MakeFamily();
    EXPECT_EQ(PrepareNodeEquation_bn(x)->number, -2017);
    EXPECT_EQ(LastErrorText(), "node 'x' doesnt have a defining equation");
    // Planting the text directly skips the setter's parsing, which leaves a text with no form.
    // Preparing it then fails on q, a name x does not have.
    x->rel.equation = newstr_ut("x (q) = q");
    rept* failure = PrepareNodeEquation_bn(x);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(std::string(failure->text).rfind("problem with equation of node 'x':  ", 0), 0u) << failure->text;
    EXPECT_EQ(x->rel.pfunc, nullptr);
    // A node without an equation has nothing to parse, and this is answered with its own code, not
    // with an error.
    EXPECT_EQ(ReparseNodeEquation_bn(b), noaction_sy);
}

// A parsed form that no longer binds (a link renamed outside the history) is dropped with
// its map and the text stays; parsed again, the text is then refused by the parser.
TEST_F(NodeEquationsTest, PrepareDropsAParsedFormThatNoLongerBindsAndKeepsTheText) {
    MakeFamily();
    x->rel.equation = newstr_ut("x (in1, b) = in1 + b");  // as a read net leaves it
    // The first use parses and binds. Both names follow slot order, so a null map is the correct
    // result and does not mean that binding was skipped.
    ASSERT_EQ(PrepareNodeEquation_bn(x), nullptr);
    ASSERT_NE(x->rel.pfunc, nullptr);
    ASSERT_EQ(x->rel.argmap, nullptr);
    freemem_ut(x->rel.inputs[0]);
    x->rel.inputs[0] = newstr_ut("zz");

    // A parsed form still exists here, so the renamed link is noticed by binding (-2011). That
    // call drops the form, so the next one starts from the text and the parser refuses it (-2459).
    rept* refused = PrepareNodeEquation_bn(x);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -2011);
    EXPECT_EQ(LastErrorText(), "equation for node 'x' contains argument 'in1', which does not match any of its "
                               "input names or parent names");
    EXPECT_STREQ(x->rel.equation, "x (in1, b) = in1 + b");
    EXPECT_EQ(x->rel.pfunc, nullptr);
    EXPECT_EQ(x->rel.argmap, nullptr);

    rept* failure = PrepareNodeEquation_bn(x);
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->number, -2459);
    EXPECT_EQ(std::string(failure->text).rfind("problem with equation of node 'x':  ", 0), 0u) << failure->text;
    EXPECT_STREQ(x->rel.equation, "x (in1, b) = in1 + b");
    EXPECT_EQ(x->rel.pfunc, nullptr);
    EXPECT_EQ(x->rel.argmap, nullptr);
}

// A parsed form that does not bind to x is refused before anything changes: text, parsed
// form, map and history stay; the refused form and the text are freed.
TEST_F(NodeEquationsTest, AChangeRefusedByBindingKeepsTheOldEquationWhole) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (b, in1) = in1 - b");
    const char* text = x->rel.equation;
    const pfunc* parsed = x->rel.pfunc;
    const std::vector<int32_t> map = MapOf(x);
    bnode* d = Node("d");
    bnode* y = Node("y");
    AddParent_bn(d, y);
    pfunc* other = nullptr;
    ASSERT_EQ(ParseNodeEquation_bn(y, "y (d) = d", net->eqncontext, &other), nullptr);
    const undorec* newest = net->undos;

    // The text must be an allocated copy because the call takes it over, together with the parsed
    // form, even when it refuses.
    char* newtext = newstr_ut("y (d) = d");
    rept* refused = ChangeNodeEquationParsed_bn(x, newtext, other);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->number, -2011);
    // Comparing pointers proves that the old text was kept, not freed and replaced by an equal
    // copy.
    EXPECT_EQ(x->rel.equation, text);
    EXPECT_STREQ(x->rel.equation, "x (b, in1) = in1 - b");
    EXPECT_EQ(x->rel.pfunc, parsed);
    EXPECT_EQ(MapOf(x), map);
    EXPECT_EQ(net->undos, newest);
    // Still bound as it was.
    EXPECT_EQ(PrepareNodeEquation_bn(x), nullptr);
    EXPECT_EQ(x->rel.pfunc, parsed);
}

// Switching a parent in place drops the parsed form and map; the text is parsed again on
// next use, against the new parent (the link keeps its input name) or refused.
TEST_F(NodeEquationsTest, SwitchingAParentDropsTheParsedFormUntilNextUse) {
    struct Case {
        const char* text;
        int32_t slot;    // the slot switched to c
        int32_t number;  // of the next use, 0 for none
        std::vector<int32_t> map;
    };
    // Slot 0 keeps its input name in1 whichever parent it holds, so both orders bind to c. Slot 1
    // is known by its parent's name; once c replaces b the name b is unknown and the parser
    // refuses the text.
    const Case cases[] = {
        {"x (in1, b) = in1 + 2 * b", 0, 0, {}},
        {"x (b, in1) = in1 - b", 0, 0, {1, 0, -1}},
        {"x (b, in1) = in1 - b", 1, -2459, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.text << " slot " << k.slot);
        MakeFamily();
        bnode* c = Node("c");
        SetNodeEquation_bn(x, k.text);
        ASSERT_NE(x->rel.pfunc, nullptr);
        const std::vector<int32_t> before = MapOf(x);

        bndlist switched;
        // The replacement list names a parent for both slots in order, so the one that stays is
        // repeated in its place.
        switched.add(k.slot == 0 ? c : a);
        switched.add(k.slot == 1 ? c : b);
        ASSERT_EQ(ReplaceParents_bn(x, &switched, NO_LINK_CHECK, NO_LINK_CHECK, nullptr), 0);
        EXPECT_EQ(x->preds[k.slot], c);
        EXPECT_STREQ(x->rel.equation, k.text);
        EXPECT_EQ(x->rel.pfunc, nullptr);
        EXPECT_EQ(x->rel.argmap, nullptr);

        rept* report = PrepareNodeEquation_bn(x);
        EXPECT_EQ(report ? report->number : 0, k.number);
        EXPECT_EQ(x->rel.pfunc != nullptr, k.number == 0);
        EXPECT_EQ(MapOf(x), k.map);
        EXPECT_STREQ(x->rel.equation, k.text);
        if (k.number == 0) {
            // With in1 = 1 and b = 0, both accepted equations give 1: 1 + 2 * 0 and 1 - 0.
            const double slots[] = {1, 0, UNDEF_DBL};  // c (or a) 1, b 0
            double value = 0;
            EXPECT_EQ(EvalNodeFunction_bn(x, net->eqncontext, slots, &value), 0);
            EXPECT_EQ(value, 1);
        }

        // Undone, the text binds to the first parents again.
        ASSERT_TRUE(UndoLast_bn(net, 0, false));
        EXPECT_EQ(x->preds[k.slot], k.slot == 0 ? a : b);
        ASSERT_EQ(PrepareNodeEquation_bn(x), nullptr);
        EXPECT_EQ(MapOf(x), before);

        // The next case makes nodes with the same names again, so it gets a fresh net. The
        // fixture's pointer must be replaced along with it.
        FreeNetWithViews_bn(net);
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    }
}

TEST_F(NodeEquationsTest, TheParsedFormTellsWhetherTheEquationIsDeterministic) {
    MakeFamily();
    // The leading blanks check that the answer comes from the parsed form and not from the first
    // character of the text.
    SetNodeEquation_bn(x, "  P (x | in1) = 0.5");
    ASSERT_NE(x->rel.pfunc, nullptr) << LastErrorText();
    EXPECT_EQ(x->rel.EquationIsDeterministic(), 0);
    SetNodeEquation_bn(x, "x (in1) = in1");
    EXPECT_EQ(x->rel.EquationIsDeterministic(), 1);
}

// ---- Calculated values ----

TEST_F(NodeEquationsTest, CalculatedValueConflictsWithTheEnteredOne) {
    bnode* ca = Continuous("a");
    bnode* cb = Continuous("b");
    bnode* cx = Continuous("x");
    Parents({ca, cb}, cx);
    SetNodeEquation_bn(cx, "x (a, b) = a + b");
    ca->finding.value = 1;
    cb->finding.value = 2;
    cx->finding.value = 4;
    // The entered 4 becomes x's calculated value, and the parents take 1 and 2. The check then
    // works out 1 + 2 = 3, reports the mismatch and keeps the entered 4.
    EXPECT_TRUE(CalcNodeValue_bn(cx));
    EXPECT_TRUE(CalcNodeValue_bn(ca));
    EXPECT_TRUE(CalcNodeValue_bn(cb));
    CheckNodeCalcValue_bn(cx, true);
    EXPECT_EQ(LastErrorNumber(), -2438);
    EXPECT_EQ(LastErrorText(), "inconsistency between the value entered for node x (= 4), and its value "
                               "calculated from its parents' values (= 3)");
    EXPECT_EQ(cx->calcval.value, 4);

    cx->finding.value = UNDEF_DBL;
    // With both the entered and the calculated value cleared there is nothing to conflict with, so
    // the same check stores the 3.
    cx->calcval.value = UNDEF_DBL;
    CheckNodeCalcValue_bn(cx, true);
    EXPECT_EQ(cx->calcval.value, 3);
}

// ---- Nets read with text only ----

TEST_F(NodeEquationsTest, ReadEquationsAreParsedAndABadOneIsShownAndPassed) {
    MakeFamily();
    bnode* y = Node("y");
    bnode* z = Node("z");
    Parents({a}, y);
    Parents({a}, z);
    // The texts are planted without parsed forms, as after reading a file. y's equation is
    // incomplete and lies between two good ones, so z parsed shows that one failure does not end
    // the pass.
    x->rel.equation = newstr_ut("x (in1, b) = in1 + b");
    y->rel.equation = newstr_ut("y (a) = a +");
    z->rel.equation = newstr_ut("P (z | a) = 0.5");
    ParseNetEquations_bn(net);
    EXPECT_NE(x->rel.pfunc, nullptr);
    EXPECT_EQ(y->rel.pfunc, nullptr);
    EXPECT_NE(z->rel.pfunc, nullptr);
    // z has one parent, so there are two slots: a feeds argument 1 and z itself argument 0.
    EXPECT_EQ(MapOf(z), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(LastErrorText().rfind("problem with equation of node 'y':  ", 0), 0u) << LastErrorText();
    // The Messages text starts a sentence with a capital.
    EXPECT_NE(display.messages.find("roblem with equation of node 'y':  "), std::string::npos);
}

TEST_F(NodeEquationsTest, AHaltStopsParsingTheNetsEquations) {
    MakeFamily();
    bnode* y = Node("y");
    Parents({a}, y);
    x->rel.equation = newstr_ut("x (in1) = in1 +");
    y->rel.equation = newstr_ut("y (a) = a");
    ShowMessages(true);
    // The scripted answer cancels the message shown for x's incomplete equation, which sets the
    // abort state. y's text is correct, so its missing form shows that parsing stopped there.
    ScriptAnswers({DisplayAnswer_fc::Cancel});
    ParseNetEquations_bn(net);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    EXPECT_EQ(y->rel.pfunc, nullptr);
}

TEST_F(NodeEquationsTest, CollectingLeavesOutNodesWithoutEquationsAndConstantsUnlessAsked) {
    MakeFamily();
    SetNodeEquation_bn(x, "x (in1) = in1");
    bnode* k = Node("k");
    SetNodeKind_bn(k, CONSTANT_NODE);
    // A constant that has an equation separates the two filters: without the flag it is left out
    // for being a constant, while a and b are left out in both calls for having no equation.
    k->rel.equation = newstr_ut("k () = 1");
    bndlist found;
    CollectEquationNodes_bn(net->nodes, false, &found);
    ASSERT_EQ(found.num(), 1);
    EXPECT_EQ(found[0], x);
    found.clear();
    CollectEquationNodes_bn(net->nodes, true, &found);
    EXPECT_EQ(found.num(), 2);
    found.freearray();
}

// ---- Round trip through the net file ----

TEST_F(NodeEquationsTest, WrittenEquationsReadBackParsedBoundAndEvaluatingAlike) {
    MakeFamily();
    bnode* w = Continuous("w", {0, 5, 10});
    Parents({a, b}, w);
    // The two nodes cover a probability equation and a function form, and both need a map that is
    // not null, so binding after reading is tested along with parsing.
    SetNodeEquation_bn(x, "P (x | b) = x == 1 ? 0.2 + 0.5 * b : 0.8 - 0.5 * b");
    SetNodeEquation_bn(w, "w (b, a) = a + 3 * b");
    ASSERT_NE(x->rel.pfunc, nullptr);
    ASSERT_NE(w->rel.pfunc, nullptr);

    TempDir dir;
    const std::string path = dir.file("eqn.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    ASSERT_EQ(WriteNetText_bn(net, file), nullptr);
    freefilespec_ut(file);
    inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
    bnet* back = ReadNetText_bn(chan, path.c_str());
    closeinchan_sy(&chan);
    ASSERT_NE(back, nullptr);

    for (const bnode* node : {x, w}) {
        SCOPED_TRACE(node->var.name);
        const bnode* read = NodeNamedInList_bn(node->var.name, back->nodes);
        ASSERT_NE(read, nullptr);
        EXPECT_STREQ(read->rel.equation, node->rel.equation);
        ASSERT_NE(read->rel.pfunc, nullptr);
        // The stored texts are equal already; printing both parsed forms compares what the parser
        // made of them.
        EXPECT_EQ(PrintedEquation(read), PrintedEquation(node));
        EXPECT_EQ(MapOf(read), MapOf(node));
        // Every row of parent states gives the same value.
        for (double pa : {0.0, 1.0})
            for (double pb : {0.0, 1.0})
                for (double own : {0.0, 1.0}) {
                    const double slots[] = {pa, pb, own};
                    double args[3], v1 = 0, v2 = 0;
                    const int32_t n = node->rel.pfunc->fcn->numargs;
                    EvalProbEqnRow_pz(node->rel.pfunc, net->eqncontext, MapEqnArgs_bn(slots, node->rel.argmap, n, args),
                                      &v1);
                    // The form read back is evaluated in its own net's context and through its own
                    // map. Both sides run the same formula on the same numbers, so the results are
                    // compared exactly.
                    EvalProbEqnRow_pz(read->rel.pfunc, back->eqncontext, MapEqnArgs_bn(slots, read->rel.argmap, n, args),
                                      &v2);
                    EXPECT_EQ(v1, v2);
                }
    }
    // The first call releases what the net holds and the second the net's own block, so the order
    // matters.
    FreeBNet_bn(back);
    freemem_ut(back);
}

}  // namespace
