// Change notices: which stamps each kind renews, the modified state, who and when, the
// statistics flag, and the kinds and arguments that note nothing.
#include "Bn/edit/ChangeStamps.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/BNUtilsFixture.h"
#include "support/TestNets.h"

namespace {

// Each test begins with a net whose stamps are equal, whose statistics are valid and whose change
// times are an old 1. It then sends notices and checks which of these moved. The net counts as
// modified when its current stamp has left the saved one, while the second stamp can advance
// without that effect.
class ChangeStampsTest : public BNUtilsFixture {
  protected:
    void SetUp() override {
        BNUtilsFixture::SetUp();
        test = std::make_unique<TestNet>(env);
        net = test->net;
        node = test->Node("A");
        // As just read from a file: saved, statistics computed, changed long ago.
        newtik_ut(&saved);
        net->curstamp = net->secondstamp = net->savedstamp = saved;
        net->statsvalid = true;
        net->whenchanged = node->whenchanged = 1;
    }
    void TearDown() override {
        // The net was built on the base fixture's environment, so it goes before that is torn
        // down.
        test.reset();
        BNUtilsFixture::TearDown();
    }

    std::unique_ptr<TestNet> test;
    bnet* net = nullptr;
    bnode* node = nullptr;
    tik saved = 0;
};

TEST_F(ChangeStampsTest, ModelChangesRenewBothStampsAndMarkTheNetModified) {
    for (int32_t kind : {1, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(kind);
        // Restored on each pass; otherwise the first kind would leave the net modified and its
        // statistics invalid, and later kinds would pass without doing anything.
        net->savedstamp = net->curstamp;
        net->statsvalid = true;
        const tik before = net->curstamp;
        // The time differs from pass to pass, so one left by the previous kind cannot satisfy the
        // checks.
        NoteNodeChanged_bn(node, kind, 5000 + kind);
        EXPECT_GT(net->curstamp, before);
        EXPECT_EQ(net->secondstamp, net->curstamp);
        EXPECT_TRUE(net->IsModified());
        EXPECT_FALSE(net->statsvalid);
        EXPECT_EQ(net->whenchanged, 5000 + kind);
        EXPECT_EQ(node->whenchanged, 5000 + kind);
        // A noted change leaves an empty string here, whereas a net that has had no notice still
        // holds null.
        EXPECT_STREQ(net->whochanged, "");
        EXPECT_STREQ(node->whochanged, "");
    }
}

TEST_F(ChangeStampsTest, FindingsRenewOnlyTheSecondStamp) {
    NoteNodeChanged_bn(node, NOTE_FINDING, 777);
    EXPECT_EQ(net->curstamp, saved);
    EXPECT_GT(net->secondstamp, saved);
    EXPECT_FALSE(net->IsModified());
    EXPECT_FALSE(net->statsvalid);
    // The change time moves even though the net does not count as modified.
    EXPECT_EQ(net->whenchanged, 777);

    // A later model change still moves both stamps past every earlier one.
    const tik second = net->secondstamp;
    NoteNetChanged_bn(net, NOTE_ATTRIBUTE, 0);
    // The second stamp is ahead of the current one at this point, so a new stamp must pass the
    // larger of the two.
    EXPECT_GT(net->curstamp, second);
    EXPECT_EQ(net->secondstamp, net->curstamp);
}

TEST_F(ChangeStampsTest, TimeZeroMeansNow) {
    // Clock readings on both sides bracket the noted time; they are whole seconds, so equality has
    // to be allowed.
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    NoteNodeChanged_bn(node, NOTE_TABLE, 0);
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    EXPECT_GE(node->whenchanged, before);
    EXPECT_LE(node->whenchanged, after);
    EXPECT_EQ(net->whenchanged, node->whenchanged);
}

TEST_F(ChangeStampsTest, KindZeroAndMissingRecordsNoteNothing) {
    NoteNodeChanged_bn(node, NOTE_NONE, 5);
    NoteNetChanged_bn(net, NOTE_NONE, 5);
    NoteNodeChanged_bn(nullptr, NOTE_ATTRIBUTE, 5);
    NoteNetChanged_bn(nullptr, NOTE_ATTRIBUTE, 5);
    EXPECT_EQ(net->curstamp, saved);
    EXPECT_EQ(net->secondstamp, saved);
    EXPECT_TRUE(net->statsvalid);
    EXPECT_EQ(net->whenchanged, 1);
    EXPECT_EQ(node->whenchanged, 1);
    EXPECT_EQ(net->whochanged, nullptr);
}

TEST_F(ChangeStampsTest, NodeOutsideNetKeepsOnlyItsOwnTime) {
    // With no net to pass the notice on to, only the node's own time may change, and the fixture's
    // net must keep its stamp.
    bnode* loose = NewBNode_bn(nullptr, newstr_ut("Loose"));
    NoteNodeChanged_bn(loose, NOTE_ATTRIBUTE, 42);
    EXPECT_EQ(loose->whenchanged, 42);
    EXPECT_EQ(net->curstamp, saved);
    DeleteBNode_bn(loose);
}

} // namespace
