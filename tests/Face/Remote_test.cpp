#include <gtest/gtest.h>

#include <string>

#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Face/Remote.h"
#include "support/EnvFixture.h"

namespace {

class RemoteTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initprint_sy(true, env);
    }
    void TearDown() override {
        initprint_sy(false, env);
        EnvFixture::TearDown();
    }
    int32_t LastErrorNumber() {
        rept* last = lasterror_sy(env);
        return last ? last->number : 0;
    }
};

TEST_F(RemoteTest, WithoutTransportNothingConnectsOrIsSent) {
    EXPECT_EQ(ConnectRemoteAppl_fc(), -1);
    EXPECT_EQ(LastErrorNumber(), -2343);
    EXPECT_STREQ(lasterror_sy(env)->text, "could not connect with Tarvek Application");
    DisconnectRemoteAppl_fc();

    EXPECT_FALSE(RemoteEnterFinding_fc(nullptr, 1));
    EXPECT_FALSE(RemoteRetractNodeFindings_fc(nullptr));
    EXPECT_FALSE(RemoteRetractAllFindings_fc(nullptr));
    EXPECT_FALSE(RemoteSetNetAutoUpdate_fc(nullptr, 1));
    EXPECT_FALSE(RemoteFreeNet_fc(nullptr));
    EXPECT_EQ(RemoteGetNodeFinding_fc(nullptr), -3);
    EXPECT_EQ(RemoteGetNodeValue_fc(nullptr), UNDEF_DBL);
    EXPECT_EQ(RemoteGetNodeBeliefs_fc(nullptr), nullptr);
    EXPECT_EQ(LastErrorNumber(), -2343);
}

TEST_F(RemoteTest, CallTextsQuoteTheNames) {
    char buf[200];
    EXPECT_STREQ(RemoteNodeCall_fc(buf, sizeof buf, "EnterFinding_bn", "A", "Net1", ", 2"),
                 "EnterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"Net1\")), 2);");
    EXPECT_STREQ(RemoteNetCall_fc(buf, sizeof buf, "FreeNet_bn", "Net1", nullptr),
                 "FreeNet_bn (NetNamed_bn (\"Net1\"));");
    // A name holding a quote cannot end the string and smuggle in another call.
    const char* hostile = "x\")); FreeNet_bn (NetNamed_bn (\"y";
    ASSERT_NE(RemoteNetCall_fc(buf, sizeof buf, "RetractAllFindings_bn", hostile, nullptr), nullptr);
    std::string text = buf;
    EXPECT_EQ(text.find("x\"))"), std::string::npos) << text;
    EXPECT_NE(text.find("x\\\"))"), std::string::npos) << text;
    // Too small a buffer gives no text at all.
    char small[16];
    EXPECT_EQ(RemoteNetCall_fc(small, sizeof small, "FreeNet_bn", "Net1", nullptr), nullptr);
}

TEST_F(RemoteTest, BeliefsReplyMustHoldExactlyTheStates) {
    float beliefs[3] = {-1, -1, -1};
    EXPECT_TRUE(ReadRemoteBeliefs_fc("0.25 0.5, 0.25\n", beliefs, 3));
    EXPECT_FLOAT_EQ(beliefs[0], 0.25f);
    EXPECT_FLOAT_EQ(beliefs[1], 0.5f);
    EXPECT_FLOAT_EQ(beliefs[2], 0.25f);

    float guarded[4] = {-1, -1, -1, 7};
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.1 0.2 0.3 0.4", guarded, 3));
    EXPECT_EQ(guarded[3], 7);  // nothing written past numstates
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.5 0.5", beliefs, 3));
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.5 oops 0.5", beliefs, 3));
    EXPECT_FALSE(ReadRemoteBeliefs_fc("1e300 0 0", beliefs, 3));
    EXPECT_FALSE(ReadRemoteBeliefs_fc(nullptr, beliefs, 3));
}

TEST_F(RemoteTest, MarkersExpandToPlainWords) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"NULL passed for >-bnode", "NULL passed for node"},
        {">-bnode '%s' isn't in this >-bnodes list", "node '%s' isn't in this bnodes list"},
        {"the >-bnode-s", "the nodes"},
        {"a >-undef_state_indicator here", "a \"undefined state\" indicator here"},
        {"bad >-enviro", "bad internal environment"},
        {"no marker > - here", "no marker > - here"},
    };
    char dest[200];
    for (const Case& c : cases) {
        ExpandApiMarkers_fc(dest, sizeof dest, c.text, 2);
        EXPECT_STREQ(dest, c.expanded) << c.text;
    }
    char small[8];
    ExpandApiMarkers_fc(small, sizeof small, "a >-enviro", 2);
    EXPECT_STREQ(small, "a inter");
}

}  // namespace
