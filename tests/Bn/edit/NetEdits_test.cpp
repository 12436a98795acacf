// Net attribute edits: unchanged values, refusals with their reports, what a step saves
// and weighs, and undo of the user field.

#include "Bn/edit/NetEdits.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Bn/edit/Undo.h"
#include "support/EnvFixture.h"
#include "support/NodeLists.h"

namespace {

// Makes net attribute edits on a net named "Net" and judges them by return value, error report,
// newest undo step and modified state. An edit returns 0 when it changed the net, 1 when the value
// was already so, and -1 when it refused. Ownership follows that result: a passed text or list
// belongs to the edit after 0 or 1, but stays the caller's after -1. Undo is switched on before
// the net is made, and the history is freed before the net it hangs from.
class NetEditsTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        InitUndo_bn(true);
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
        // Equal stamps make the new net count as saved, so IsModified later shows whether an edit
        // counted as a change.
        net->savedstamp = net->curstamp;
    }
    void TearDown() override {
        FreeUndoHistory_bn(net);
        FreeBNet_bn(net);
        freemem_ut(net);
        InitUndo_bn(false);
        EnvFixture::TearDown();
    }

    // Puts the node straight into the net's list instead of using an edit, so a test that calls
    // this still starts without an undo step.
    bnode* addnode(const char* name, int32_t kind = NATURE_NODE) {
        bnode* node = NewBNode_bn(nullptr, newstr_ut(name));
        node->kind = kind;
        node->innet = net;
        net->nodes.add(node);
        return node;
    }

    rept* lasterror() { return lasterror_sy(env); }

    bnet* net = nullptr;
};

TEST_F(NetEditsTest, NameIsCheckedAndUnchangedNamesAreTakenOver) {
    EXPECT_EQ(ChangeNetName_bn(net, newstr_ut("Net")), 1);  // freed: the sanitizer sees no leak
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_FALSE(net->IsModified());

    char* bad = newstr_ut("9lives");
    EXPECT_EQ(ChangeNetName_bn(net, bad), -1);
    EXPECT_STREQ(bad, "9lives");  // still the caller's
    freemem_ut(bad);
    ASSERT_NE(lasterror(), nullptr);
    EXPECT_EQ(lasterror()->number, -3002);
    // A match at position 0 means the report begins with this text; the reason that follows is
    // left open.
    EXPECT_EQ(std::string(lasterror()->text).rfind("can't change the name of net Net to '9lives', because that ", 0), 0u);
    EXPECT_EQ(net->undos, nullptr);

    // The accepted text now belongs to the net, so unlike the refused one it is not freed here.
    EXPECT_EQ(ChangeNetName_bn(net, newstr_ut("Better")), 0);
    EXPECT_STREQ(net->name, "Better");
    ASSERT_NE(net->undos, nullptr);
    EXPECT_EQ(net->undos->code, 4700);
    EXPECT_EQ(net->undos->weight, 590);
    EXPECT_TRUE(net->IsModified());
}

TEST_F(NetEditsTest, MPEModeRefusesDecisionNetsAndIsNoModification) {
    addnode("D", DECISION_NODE);
    EXPECT_EQ(ChangeNetMPEMode_bn(net, true), -1);
    ASSERT_NE(lasterror(), nullptr);
    EXPECT_EQ(lasterror()->number, -3051);
    EXPECT_STREQ(lasterror()->text,
                 "can't find the most probable explanation (MPE) of network 'Net' because it "
                 "contains decision nodes");
    EXPECT_FALSE(net->mpemode);
    EXPECT_EQ(net->undos, nullptr);

    // Writing the kind directly opens no step, and the net that was just refused becomes
    // acceptable. The belief is marked valid so that the edit can be seen to clear it.
    net->nodes[0]->kind = NATURE_NODE;
    net->nodes[0]->beliefvalid = true;
    EXPECT_EQ(ChangeNetMPEMode_bn(net, true), 0);
    EXPECT_FALSE(net->nodes[0]->beliefvalid);  // renewed
    EXPECT_FALSE(net->IsModified());
    // With a decision node back in the net, switching on would be refused again; switching off
    // must not run into that check.
    net->nodes[0]->kind = DECISION_NODE;
    EXPECT_EQ(ChangeNetMPEMode_bn(net, false), 0);  // off always works
    EXPECT_EQ(ChangeNetMPEMode_bn(net, false), 1);
    EXPECT_EQ(net->undos->code, 4715);
    EXPECT_EQ(net->undos->weight, 560);
}

TEST_F(NetEditsTest, AutoUpdateFlag) {
    // The start value is read rather than assumed, so the test holds for either default.
    bool old = net->autoupdate;
    EXPECT_EQ(ChangeNetAutoUpdate_bn(net, old), 1);
    EXPECT_EQ(ChangeNetAutoUpdate_bn(net, !old), 0);
    EXPECT_TRUE(net->IsModified());
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_EQ(net->autoupdate, old);
    // Undo brings back the modified state along with the flag, so the net counts as saved again.
    EXPECT_FALSE(net->IsModified());
}

TEST_F(NetEditsTest, ElimOrderUnchangedCheckedAndTakenOver) {
    bnode* a = addnode("A");
    bnode* b = addnode("B");
    EXPECT_EQ(ChangeNetElimOrder_bn(net, nullptr, true), 1);  // none when none

    bndlist order = ListOf({a, b});
    // The last argument decides whether the edit counts as a modification: with false the order is
    // installed and a step opens, yet the net stays unmodified. The reversed order below passes
    // true.
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &order, false), 0);
    EXPECT_EQ(order.items, nullptr);  // taken over
    EXPECT_FALSE(net->IsModified());  // not counted as a change
    EXPECT_EQ(net->undos->weight, 560);  // the old order was none

    bndlist same = ListOf({a, b});
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &same, true), 1);  // freed

    // The net's own array passed back in another record stays the net's.
    bndlist own;
    // This record shares its array with the net. An unchanged list is normally freed, as the one
    // above was, but freeing this one would leave the net's order pointing at released memory.
    own.set(net->elimorder.items, net->elimorder.count, net->elimorder.capacity);
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &own, true), 1);
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &net->elimorder, true), 1);
    ASSERT_EQ(net->elimorder.count, 2);
    EXPECT_EQ(net->elimorder.items[1], b);

    // The net has two nodes and this list names one of them, so it can't serve as an elimination
    // order.
    bndlist missing = ListOf({b});
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &missing, true), -1);
    EXPECT_NE(missing.items, nullptr);  // still the caller's
    missing.freearray();
    ASSERT_NE(lasterror(), nullptr);
    EXPECT_EQ(lasterror()->number, -1482);
    EXPECT_EQ(std::string(lasterror()->text)
                  .rfind("couldn't set the elimination order of network 'Net', because new list ", 0),
              0u);

    // Read before the edit, because the old array moves into the step and the net gets another
    // one. The step weighs the array by its capacity, not its count: with a capacity of 4 and
    // 8-byte pointers it would be 4 * 8 + 560 = 592.
    int32_t capacity = net->elimorder.capacity;
    bndlist reversed = ListOf({b, a});
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &reversed, true), 0);
    EXPECT_TRUE(net->IsModified());
    EXPECT_EQ(net->undos->weight,
              capacity * static_cast<int32_t>(sizeof(bnode*)) + 560);
    EXPECT_EQ(ChangeNetElimOrder_bn(net, nullptr, true), 0);
    // A count of -1 stands for no order at all, which a null list asks for.
    EXPECT_EQ(net->elimorder.count, -1);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_EQ(net->elimorder.count, 2);
    // One undo takes back just the clearing, so the reversed order returns with B first.
    EXPECT_EQ(net->elimorder.items[0], b);
}

TEST_F(NetEditsTest, TitleAndCommentTreatEmptyAsNone) {
    EXPECT_EQ(ChangeNetComment_bn(net, newstr_ut("")), 1);
    EXPECT_EQ(ChangeNetTitle_bn(net, nullptr), 1);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(ChangeNetTitle_bn(net, newstr_ut("Title")), 0);
    EXPECT_EQ(ChangeNetTitle_bn(net, newstr_ut("Title")), 1);
    // Measured while the net still has the text, since the next edit moves it into the step. The
    // step's weight is this size plus 560.
    size_t oldsize = strsize_ut(net->title);
    EXPECT_EQ(ChangeNetTitle_bn(net, newstr_ut("")), 0);
    EXPECT_EQ(net->title, nullptr);
    EXPECT_EQ(net->undos->code, 4800);
    EXPECT_EQ(net->undos->weight, static_cast<int32_t>(oldsize) + 560);
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    EXPECT_STREQ(net->title, "Title");
}

TEST_F(NetEditsTest, UserFieldUndoRemovesANewFieldAndRestoresAnOldOne) {
    // The value has a zero byte inside, so its length must be passed and kept; reading it as a C
    // string would stop after "ab".
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "ab\0c", 4), 0);
    EXPECT_EQ(net->undos->weight, 560);
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "xy", 2), 0);  // always a change
    // The step now holds the four old bytes: 560 + 4 = 564. The first step had no old value to
    // hold and weighed 560.
    EXPECT_EQ(net->undos->weight, 564);
    // Writing the same bytes again still opens a step, which makes three to undo.
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "xy", 2), 0);

    // These two undos take back both writes of "xy" and bring back the first value.
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    const userfield* field = net->fields.UserFieldNamed_bn("f");
    ASSERT_NE(field, nullptr);
    // The stored length counts two bytes more than the value, so 4 bytes are recorded as 6.
    EXPECT_EQ(field->length, 4 + 2);
    EXPECT_EQ(std::string(field->data, 4), std::string("ab\0c", 4));
    ASSERT_TRUE(UndoLast_bn(net, zerotik_ut, false));
    // The first step held no old value, so undoing it removes the field instead of leaving an
    // empty one.
    EXPECT_EQ(net->fields.UserFieldNamed_bn("f"), nullptr);
    EXPECT_FALSE(net->IsModified());
    ASSERT_TRUE(RedoLast_bn(net, maxtik_ut));
    EXPECT_NE(net->fields.UserFieldNamed_bn("f"), nullptr);
}

TEST_F(NetEditsTest, UserFieldRefusedLengthOpensNoStep) {
    ExpectInternalErrors(2);
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "x", -1), -1);
    // The stored length is two more than the one passed, which for INT32_MAX would not fit in 32
    // bits.
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "x", INT32_MAX), -1);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_EQ(net->fields.count, 0);
    EXPECT_FALSE(net->IsModified());
}

TEST_F(NetEditsTest, WithUndoOffOldValuesAreFreed) {
    // With no steps allowed, a replaced value has nowhere to be kept, so the edit itself must free
    // it. Each attribute is replaced below to reach that path, and a leak would show up in the
    // sanitizer.
    NumUndos_bn = 0;
    EXPECT_EQ(ChangeNetName_bn(net, newstr_ut("Second")), 0);
    EXPECT_EQ(ChangeNetComment_bn(net, newstr_ut("text")), 0);
    EXPECT_EQ(ChangeNetComment_bn(net, newstr_ut("other")), 0);
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "a", 1), 0);
    EXPECT_EQ(ChangeNetUserField_bn(net, "f", "b", 1), 0);
    bnode* a = addnode("A");
    bndlist order = ListOf({a});
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &order, true), 0);
    bndlist none;
    // A list with a count of -1 means no order, just as a null pointer does.
    none.count = -1;
    EXPECT_EQ(ChangeNetElimOrder_bn(net, &none, true), 0);
    EXPECT_EQ(net->undos, nullptr);
    EXPECT_STREQ(net->comment, "other");
    EXPECT_TRUE(net->IsModified());
}

}  // namespace
