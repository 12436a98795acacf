// The undo history: opening under the weight bound, compound steps, undo and redo across
// the lists, stamps, garbled steps, release, and a round trip of every attribute code.

#include "Bn/edit/Undo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NetEdits.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/CommandNames.h"
#include "support/EnvFixture.h"
#include "support/UndoSteps.h"

namespace {

// Steps of this code record their index when applied and count their releases.
constexpr int32_t TEST_CODE = 9001;
// Both globals are filled by the handlers below and reset in SetUp. The order of the indexes in
// `applied` is the order in which steps were undone or redone.
std::vector<int32_t> applied;
int released = 0;

// Returning false for a foreign code leaves the step to another handler. Undo and redo both come
// through here, so a step that is undone and redone is listed twice.
bool applyteststep(undorec* step) {
    if (step->code != TEST_CODE) return false;
    applied.push_back(step->index);
    return true;
}
bool freeteststep(undorec* step) {
    if (step->code != TEST_CODE) return false;
    ++released;
    return true;
}

int destroyedpoly = 0;
// The base constructor puts the step on the net's undo list, so a test creates it with `new` and
// leaves its destruction to the history. Apply changes nothing but its counter.
class CountingStep : public polyundo {
  public:
    CountingStep(bnet* net) : polyundo(5730, net) {}
    ~CountingStep() override { ++destroyedpoly; }
    void Apply() override { ++applies; }
    int applies = 0;
};

// Each test gets an empty net with undo turned on, and handlers that log the test steps instead of
// editing anything.
class UndoTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitCommandNames_fc();
        // Tests that set NumUndos_bn to 0 don't put it back; turning undo on afresh for each test
        // makes up for that.
        InitUndo_bn(true);
        RegisterUndoHandlers_bn(applyteststep, freeteststep);
        applied.clear();
        released = 0;
        destroyedpoly = 0;
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    }
    void TearDown() override {
        // The history goes first, as its steps point at the net and its nodes. FreeBNet_bn gives
        // back the contents, and the struct itself is freed after it.
        FreeUndoHistory_bn(net);
        FreeBNet_bn(net);
        freemem_ut(net);
        InitUndo_bn(false);
        EnvFixture::TearDown();
    }

    // NewUndoRecord_bn lists the step before its weight is set here, so the weight counts only
    // when a later step is opened. The default weight is one whole level.
    undorec* teststep(int32_t index, int32_t weight = UNDO_LEVEL_WEIGHT_bn) {
        undorec* step = NewUndoRecord_bn(TEST_CODE, net);
        step->index = index;
        step->weight = weight;
        return step;
    }

    // The node is put into the net by hand and not by an edit, so that it leaves no step in the
    // history under test.
    bnode* addnode(const char* name) {
        bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
        node->kind = NATURE_NODE;
        node->innet = net;
        net->nodes.add(node);
        return node;
    }

    bnet* net = nullptr;
};

// With undo off an edit still gets a step to fill in, so it needs no special case. The step is a
// shared one that isn't listed, and finishing it releases its contents at once.
TEST_F(UndoTest, UndoOffRecordsNothing) {
    NumUndos_bn = 0;
    undorec* step = teststep(1);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(step->net, net);
    EXPECT_EQ(step->code, TEST_CODE);
    FinishUndoRecord_bn(step);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(NewUndoRecord_bn(TEST_CODE, nullptr), step);  // the shared step again
    EXPECT_EQ(BeginCompoundUndo_bn(net, 620), nullptr);
    // A null group is accepted, so code that got null from BeginCompoundUndo_bn may pass it
    // straight on.
    EXPECT_EQ(EndCompoundUndo_bn(nullptr), nullptr);
    EXPECT_EQ(ChangeNetTitle_bn(net, newstr_ut("T")), 0);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_STREQ(net->title, "T");
}

// The older steps may weigh up to five levels when a new one opens. At 590 each, 848 older ones
// weigh 500320, so the 849th step drops the oldest. A step of three levels counts as one, or fewer
// than six would stay. Weightless steps aren't limited by their number: all 1000 stay.
TEST_F(UndoTest, HistoryIsBoundedByWeight) {
    struct Case {
        int32_t weight;
        int32_t opened;
        int32_t kept;
    };
    // Six whole levels stay (the sixth older pushes the sum to 600000 when the seventh
    // opens); 847 steps of 590 sum to 499730, within the 500000 of five levels.
    for (const Case& c : {Case{UNDO_LEVEL_WEIGHT_bn, 6, 6}, Case{UNDO_LEVEL_WEIGHT_bn, 7, 6},
                          Case{UNDO_LEVEL_WEIGHT_bn * 3, 9, 6}, Case{590, 848, 848},
                          Case{590, 849, 848}, Case{590, 2000, 848}, Case{0, 1000, 1000}}) {
        SCOPED_TRACE(c.weight);
        // The reset is needed in each pass because FreeUndoHistory_bn at the end of the last one
        // also counted its releases.
        released = 0;
        for (int32_t i = 0; i < c.opened; ++i)
            teststep(i, c.weight);
        EXPECT_EQ(CountSteps(net->undos), c.kept);
        EXPECT_EQ(released, c.opened - c.kept);
        EXPECT_EQ(net->undos->index, c.opened - 1);  // the newest stays
        FreeUndoHistory_bn(net);
    }
}

TEST_F(UndoTest, RedoListIsClearedOnlyByTopLevelSteps) {
    for (int32_t i = 0; i < 3; ++i)
        teststep(i);
    // Two of the three steps move to the redo list, so there is something to lose when the next
    // top-level step opens.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(CountSteps(net->redos), 2);

    undorec* group = BeginCompoundUndo_bn(net, 620);  // a top-level opening
    EXPECT_EQ(net->redos, nullptr);
    teststep(10);
    // The group is still open, so this undoes just its newest inner step and not the group.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));  // step 10 to the redo list
    teststep(11);                                      // inside the group
    EXPECT_EQ(CountSteps(net->redos), 1);
    EndCompoundUndo_bn(group);
    EXPECT_EQ(net->sublevel, 0);
    // The group is closed and sublevel is back at 0, which makes this a top-level step again.
    teststep(12);
    EXPECT_EQ(net->redos, nullptr);
}

TEST_F(UndoTest, CompoundStepUndoesNewestFirstAndRedoesOldestFirst) {
    // A step outside the group shows that one undo takes back the group and stops there.
    teststep(0);
    undorec* group = BeginCompoundUndo_bn(net, 3140);
    undorec* holder = group;
    {
        // The guard takes the address of the pointer, ends the group when the scope closes and
        // sets the pointer to null.
        EndCompoundUndoGuard_bn guard(&holder);
        teststep(1);
        teststep(2);
        teststep(3);
    }
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(net->undos, group);
    // The group and step 0 are left at the top level; the three inner steps hang under the group
    // as its children.
    EXPECT_EQ(CountSteps(net->undos), 2);
    EXPECT_EQ(CountSteps(group->children), 3);
    EXPECT_EQ(net->sublevel, 0);

    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // Undo gives 3, 2, 1, redo gives 1, 2, 3 and the second undo 3, 2, 1 again. Later steps may
    // build on earlier ones, so each direction needs its own order.
    EXPECT_EQ(applied, (std::vector<int32_t>{3, 2, 1, 1, 2, 3, 3, 2, 1}));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(applied.back(), 0);
    EXPECT_FALSE(UndoLast_bn(net, zerotik_ut, false));
}

TEST_F(UndoTest, NestedGroupsAndAThrownReportStillCloseTheGroups) {
    undorec* outer = BeginCompoundUndo_bn(net, 1600);
    undorec* outerholder = outer;
    // The throw destroys the guards in reverse order of their making, so the inner group is ended
    // before the outer one. Ending the outer first would break the nesting.
    try {
        EndCompoundUndoGuard_bn outerguard(&outerholder);
        teststep(1);
        undorec* inner = BeginCompoundUndo_bn(net, 1610);
        undorec* innerholder = inner;
        EndCompoundUndoGuard_bn innerguard(&innerholder);
        teststep(2);
        EXPECT_EQ(net->sublevel, 2);
        throw std::runtime_error("report");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(net->sublevel, 0);
    EXPECT_EQ(CountSteps(net->undos), 1);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // One undo goes down into the inner group first, as it is the newer child, and then to step 1.
    EXPECT_EQ(applied, (std::vector<int32_t>{2, 1}));
}

TEST_F(UndoTest, EndingAGroupWronglyIsAnInternalError) {
    ExpectInternalErrors(2);
    undorec* group = BeginCompoundUndo_bn(net, 620);
    teststep(1);
    EndCompoundUndo_bn(group);
    undorec* head = teststep(2);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // Step 2 was undone before the group, so the redo list has the group at its head and step 2
    // behind it. Ending the group now must leave both there.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));  // the group is on the redo list now
    EndCompoundUndo_bn(group);                         // "un == unstart": the lists stay
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->redos, group);
    EXPECT_EQ(group->next, head);
    EXPECT_EQ(CountSteps(group->children), 1);

    // This opens at the top level and so clears the redo list, and `group` with it; the pointer
    // mustn't be used from here on.
    undorec* other = BeginCompoundUndo_bn(net, 630);
    teststep(3);
    // The level is forced to 0 while the group is open. Ending it must report that and not count
    // down to -1, yet still gather step 3 under the group.
    net->sublevel = 0;
    EndCompoundUndo_bn(other);  // "bnn->sublevel > 0": the grouping stands
    EXPECT_EQ(net->sublevel, 0);
    EXPECT_EQ(net->undos, other);
    EXPECT_EQ(CountSteps(other->children), 1);
}

// Both limits are strict: undo needs a step stamped later than the given stamp, redo one stamped
// earlier. An equal stamp is refused, so zerotik_ut lets any undo of these tests pass and
// maxtik_ut any redo.
TEST_F(UndoTest, UndoAndRedoRespectTheOtherHistorysStamp) {
    undorec* step = teststep(1);
    EXPECT_FALSE(UndoLast_bn(net, step->stamp, false));
    EXPECT_FALSE(UndoLast_bn(net, maxtik_ut, false));
    EXPECT_EQ(net->undos, step);
    EXPECT_TRUE(UndoLast_bn(net, step->stamp - 1, false));
    EXPECT_FALSE(RedoLast_bn(net, step->stamp));
    EXPECT_FALSE(RedoLast_bn(nullptr, maxtik_ut));
    EXPECT_TRUE(RedoLast_bn(net, step->stamp + 1));
    // One undo and one redo went through; the refused calls applied nothing.
    EXPECT_EQ(applied.size(), 2u);
}

TEST_F(UndoTest, UndoingBackToTheSaveClearsTheModifiedMark) {
    // Making the stamps equal marks the net as saved. Two edits then need two undos to come back
    // to that stamp, and after the first the net still counts as modified.
    net->savedstamp = net->curstamp;
    ASSERT_EQ(ChangeNetTitle_bn(net, newstr_ut("One")), 0);
    ASSERT_EQ(ChangeNetComment_bn(net, newstr_ut("Two")), 0);
    EXPECT_TRUE(net->IsModified());
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_TRUE(net->IsModified());
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_FALSE(net->IsModified());
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    EXPECT_TRUE(net->IsModified());
}

TEST_F(UndoTest, UndoAndRedoPrintTheCommandName) {
    ShowMessages(true);
    ASSERT_EQ(ChangeNetName_bn(net, newstr_ut("Other")), 0);
    teststep(1);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, true));
    // The flag makes undo print its line, and redo prints without one. The last undo passes false
    // and adds nothing, so three lines are expected. A code without a name is shown by its number.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, true));
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(display.messages,
              "Undoing #9001.\nUndoing change net name.\nRedoing change net name.\n");
}

TEST_F(UndoTest, GarbledStepReportsAndChangesNothing) {
    bnode* node = addnode("A");
    undorec* step = NewUndoRecord_bn(4350, net);
    step->bndmodf = node;
    // The saved value 0 differs from the current 1, so `locked` would drop to 0 if the step were
    // applied in spite of the wrong type.
    step->number = 0;
    node->locked = 1;
    node->type = STUB_TYPE;  // the record is no longer a node
    EXPECT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // The node gets its type back before the net is freed in TearDown.
    node->type = BNODE_TYPE;
    EXPECT_EQ(node->locked, 1);
    EXPECT_EQ(net->redos, step);  // moved all the same
    rept* error = lasterror_sy(env);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->number, -2349);
    EXPECT_STREQ(error->text, "can't undo/redo because of garbled record 4350");
}

TEST_F(UndoTest, DiscardDropAndClear) {
    teststep(1);
    undorec* failed = teststep(2);
    // Discarding unlinks the step without calling the release handler, unlike freeing the history.
    DiscardUndoRecord_bn(failed);
    EXPECT_EQ(released, 0);  // its contents were the edit's to give back
    ASSERT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(net->undos->index, 1);

    net->savedstamp = net->curstamp;
    ASSERT_EQ(ChangeNetTitle_bn(net, newstr_ut("Shown")), 0);
    ASSERT_EQ(ChangeNetTitle_bn(net, nullptr), 0);  // the command takes its change back
    undorec* show = net->undos;
    // Dropping the step sets the net back to the stamp held in netstamp. As that is the saved
    // stamp, the net then counts as unmodified.
    show->netstamp = net->savedstamp;  // as if the whole command were one step
    DropLastUndo_bn(net);
    EXPECT_FALSE(net->IsModified());
    EXPECT_EQ(CountSteps(net->undos), 2);
    DropLastUndo_bn(nullptr);

    // One step goes to the redo list, so that the answers below are tested against both lists: No
    // must keep the two steps, Yes must free them.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ScriptAnswers({DisplayAnswer_fc::No});
    ShowMessages(true);
    EXPECT_FALSE(ClearUndoHistory_bn(1, net));
    EXPECT_EQ(CountSteps(net->undos) + CountSteps(net->redos), 2);
    ScriptAnswers({DisplayAnswer_fc::Yes});
    EXPECT_TRUE(ClearUndoHistory_bn(1, net));
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->redos, nullptr);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo).size(), 2u);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo)[0].text,
              "Can't undo this operation.  Proceed?");

    teststep(3);
    // With 0 as first argument nobody is asked, so the number of questions stays at 2.
    EXPECT_TRUE(ClearUndoHistory_bn(0, net));  // without asking
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(display.CallsOf(DisplayKind_fc::YesNo).size(), 2u);
}

TEST_F(UndoTest, TrimFreesFromTheGivenStampOnAndTheRedoList) {
    teststep(1);
    undorec* second = teststep(2);
    teststep(3);
    // Step 3 is on the redo list now, with 2 and 1 on the undo list. Trimming at step 2 frees that
    // step and the older one behind it, and the redo list as well: three releases.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    TrimUndoList_bn(net, second->stamp);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->redos, nullptr);
    EXPECT_EQ(released, 3);
}

TEST_F(UndoTest, PolymorphicStepsApplyThemselvesAndAreDestroyed) {
    auto* step = new CountingStep(net);
    EXPECT_EQ(net->undos, step);
    EXPECT_TRUE(step->poly);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    // The same Apply serves undo and redo, once for each.
    EXPECT_EQ(step->applies, 2);
    DiscardUndoRecord_bn(step);
    EXPECT_EQ(destroyedpoly, 1);

    // With undo off a polymorphic step is still listed, and everything older goes.
    teststep(1);
    // Plain step 1 was listed while undo was on; opening the polymorphic step now releases it.
    NumUndos_bn = 0;
    auto* alone = new CountingStep(net);
    EXPECT_EQ(net->undos, alone);
    EXPECT_EQ(CountSteps(net->undos), 1);
    EXPECT_EQ(released, 1);
    FreeUndoHistory_bn(net);
    EXPECT_EQ(destroyedpoly, 2);
}

TEST_F(UndoTest, HeldBufferIsFreedWhenAReportIsThrown) {
    float* buffer = nullptr;
    try {
        // The guard is made while the pointer is still null. It keeps the pointer's address, so it
        // frees whatever is held there when the scope is left.
        FreeHeldBuffer_bn<float> guard(&buffer);
        buffer = newarray_ut<float>(100);
        throw std::runtime_error("report");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(buffer, nullptr);  // the sanitizer build sees no leak
}

TEST_F(UndoTest, UnlistedCodesAreLeftToOtherModules) {
    undorec step;
    step.net = net;
    // 4730 lies between codes that the round trip below uses (4720 and 4800) and is still refused,
    // so being within the range isn't enough.
    for (int32_t code : {4100, 4210, 5000, 5600, 4730, TEST_CODE}) {
        step.code = code;
        EXPECT_FALSE(UndoBasicOps1_bn(&step)) << code;
        EXPECT_FALSE(FreeBasicOps1Undo_bn(&step)) << code;
    }
}

// ---- Round trip of every attribute code: do, undo, redo against snapshots ----

struct Snapshot {
    // Texts are copied, so a snapshot stays valid when an edit frees or replaces the original. An
    // attribute added to the round trip must get a field here, or the comparison won't notice it.
    std::string name, title, comment, author;
    int32_t netlocked = 0;
    void* netuser = nullptr;
    bool autoupdate = false, mpemode = false;
    std::vector<bnode*> elimorder;
    int32_t elimcount = 0;
    std::map<std::string, std::string> fields;
    int32_t measure = 0, nodelocked = 0;
    void* nodeuser = nullptr;

    bool operator==(const Snapshot&) const = default;
};

// A null text and an empty one must differ in a snapshot, as undo has to bring back the right one
// of the two.
std::string textof(const char* text) { return text ? text : "<none>"; }

Snapshot snapshot(const bnet* net, const bnode* node) {
    Snapshot s;
    s.name = textof(net->name);
    s.title = textof(net->title);
    s.comment = textof(net->comment);
    s.author = textof(net->author);
    s.netlocked = net->locked;
    s.netuser = net->userdata;
    s.autoupdate = net->autoupdate;
    s.mpemode = net->mpemode;
    s.elimcount = net->elimorder.count;
    for (int32_t i = 0; i < net->elimorder.count; ++i)
        s.elimorder.push_back(net->elimorder.items[i]);
    // The map sorts by name, so a field that undo puts back at another place still compares equal.
    // The length is taken from the entry because a value may hold a zero byte, as "a\0b" does.
    for (int32_t i = 0; i < net->fields.count; ++i)
        s.fields[net->fields.names[i]] =
            std::string(net->fields.entries[i].data, net->fields.entries[i].length);
    s.measure = node->var.measure;
    s.nodelocked = node->locked;
    s.nodeuser = node->userdata;
    return s;
}

// An edit of a field that no edit of its own changes: the step saves the old value.
void plainedit(int32_t& field, int32_t value, int64_t& saved) {
    // The old value has to be saved before the field is overwritten, since the step is all that
    // undo has to go by.
    saved = field;
    field = value;
}

TEST_F(UndoTest, EveryAttributeCodeRoundTrips) {
    bnode* a = addnode("A");
    bnode* b = addnode("B");
    // The net still points at one of these texts when TearDown runs, after the locals of the test
    // are gone, so they are static.
    static char authorA[] = "Ann", authorB[] = "Bob";
    int user1 = 0, user2 = 0;
    net->author = authorA;
    // The field "kept", the order and the comment exist beforehand, so the cases can replace and
    // remove values as well as add them. The steps of this preparation are freed before the cases
    // start.
    ChangeNetUserField_bn(net, "kept", "xyz", 3);
    bndlist order;
    order.add(a);
    order.add(b);
    ChangeNetElimOrder_bn(net, &order, false);
    ChangeNetComment_bn(net, newstr_ut("old comment"));
    FreeUndoHistory_bn(net);

    struct Case {
        int32_t code;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {4110, [&] {
             undorec* s = NewUndoRecord_bn(4110, net);
             s->bndmodf = a;
             plainedit(a->var.measure, int32_t{RATIO}, s->number);
         }},
        {4350, [&] {
             undorec* s = NewUndoRecord_bn(4350, net);
             s->bndmodf = a;
             plainedit(a->locked, 1, s->number);
         }},
        {4365, [&] {
             undorec* s = NewUndoRecord_bn(4365, net);
             s->bndmodf = a;
             s->ref = a->userdata;
             a->userdata = &user1;
         }},
        {4700, [&] { ASSERT_EQ(ChangeNetName_bn(net, newstr_ut("Renamed")), 0); }},
        {4710, [&] { ASSERT_EQ(ChangeNetAutoUpdate_bn(net, !net->autoupdate), 0); }},
        {4715, [&] { ASSERT_EQ(ChangeNetMPEMode_bn(net, !net->mpemode), 0); }},
        {4720, [&] {
             bndlist reversed;
             reversed.add(b);
             reversed.add(a);
             ASSERT_EQ(ChangeNetElimOrder_bn(net, &reversed, true), 0);
         }},
        {4720, [&] { ASSERT_EQ(ChangeNetElimOrder_bn(net, nullptr, true), 0); }},
        {4800, [&] { ASSERT_EQ(ChangeNetTitle_bn(net, newstr_ut("A title")), 0); }},
        {4810, [&] { ASSERT_EQ(ChangeNetComment_bn(net, nullptr), 0); }},
        {4820, [&] {
             undorec* s = NewUndoRecord_bn(4820, net);
             // The step saves the author's pointer itself and makes no copy of the text.
             s->shared = net->author;
             net->author = authorB;
         }},
        {4850, [&] {
             undorec* s = NewUndoRecord_bn(4850, net);
             plainedit(net->locked, 1, s->number);
         }},
        {4860, [&] { ASSERT_EQ(ChangeNetUserField_bn(net, "kept", "a\0b", 3), 0); }},
        {4860, [&] { ASSERT_EQ(ChangeNetUserField_bn(net, "new", "", 0), 0); }},
        {4860, [&] { ASSERT_EQ(ChangeNetUserField_bn(net, "kept", nullptr, 0), 0); }},
        {4865, [&] {
             undorec* s = NewUndoRecord_bn(4865, net);
             s->ref = net->userdata;
             net->userdata = &user2;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Snapshot before = snapshot(net, a);
        // A failed ASSERT inside an edit leaves only its lambda, so the check for a listed step
        // after it is what stops the test.
        c.edit();
        ASSERT_NE(net->undos, nullptr);
        EXPECT_EQ(net->undos->code, c.code);
        Snapshot after = snapshot(net, a);
        // An edit that changed nothing would pass the rest of the checks without testing anything.
        EXPECT_FALSE(after == before);
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
        EXPECT_TRUE(snapshot(net, a) == before);
        ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
        EXPECT_TRUE(snapshot(net, a) == after);
        // Undoing again after the redo shows that the step took the old value back in when it was
        // redone.
        ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
        EXPECT_TRUE(snapshot(net, a) == before);
        // Released on the redo list holding the new value, and on the undo list holding
        // the old one.
        ClearUndoHistory_bn(0, net);
        // The net is back in its `before` state, so the same edit must give the same `after`, also
        // for those that flip a flag.
        c.edit();
        EXPECT_TRUE(snapshot(net, a) == after);
        // The edit stays in the net, and the next case starts from it. The order of the cases
        // matters: the null elimination order has the reversed one to remove, and "kept" is
        // replaced before it is deleted.
        ClearUndoHistory_bn(0, net);
    }
    // The user pointers refer to locals of this test and are cleared before TearDown frees the
    // net.
    a->userdata = nullptr;
    net->userdata = nullptr;
}

}  // namespace
