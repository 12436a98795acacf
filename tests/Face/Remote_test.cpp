/*
 * Checks the requests sent to another application, without one running, and the helpers that build
 * call texts, read belief replies and expand markers in messages. FakeApplication supplies the
 * three functions of a transport, logs what is sent and replies from its static fields. A test
 * installs it, connects, sets the reply or the error, and then looks at the result and at the last
 * error recorded in env. Connecting has to come before a request, since without an open
 * conversation the request fails with an error of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Face/Remote.h"
#include "Face/RemoteTransport.h"
#include "support/EnvFixture.h"

namespace {

class RemoteTest : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        // Needs the environment, so it follows the fixture's SetUp; TearDown undoes the two steps
        // in reverse order while env still exists.
        initprint_sy(true, env);
    }
    void TearDown() override {
        initprint_sy(false, env);
        EnvFixture::TearDown();
    }
    int32_t LastErrorNumber() {
        rept* last = lasterror_sy(env);
        // Gives 0 when no error has been recorded, so a missing error fails the comparison instead
        // of reading through a null pointer.
        return last ? last->number : 0;
    }
};

// A transport that connects when told to and answers each request from a script.
struct FakeApplication {
    // The transport takes plain function pointers, which carry no object, so the script and the
    // record have to be static.
    static inline bool accepts = true;
    static inline std::vector<std::string> sent;
    static inline std::string answer;
    static inline RemoteError_fc error = RemoteError_fc::None;
    static bool connect(const char* service, const char* topic) {
        return accepts && std::string(service) == "Tarvek" && std::string(topic) == "API_Text";
    }
    static void disconnect() {}
    static bool request(const char* item, int64_t timeoutms, std::string* reply, RemoteError_fc* why) {
        // 3600000 milliseconds are one hour: 60 * 60 * 1000.
        EXPECT_EQ(timeoutms, 3600000);
        sent.push_back(item);
        *reply = answer;
        *why = error;
        return error == RemoteError_fc::None;
    }
    static void Install() {
        // Static fields outlive a test, so whatever an earlier one left in them is cleared before
        // the transport is set.
        accepts = true;
        sent.clear();
        answer.clear();
        error = RemoteError_fc::None;
        SetRemoteTransport_fc({&connect, &disconnect, &request});
    }
};

TEST_F(RemoteTest, WithoutTransportNothingConnectsOrIsSent) {
    SetRemoteTransport_fc({});
    EXPECT_EQ(ConnectRemoteAppl_fc(), -1);
    EXPECT_EQ(LastErrorNumber(), -2343);
    EXPECT_STREQ(lasterror_sy(env)->text, "could not connect with Tarvek Application");
    DisconnectRemoteAppl_fc();
    // Each kind of request has its own failure value: -3 for an integer, UNDEF_DBL for a real and
    // false for a command.
    EXPECT_EQ(RemoteIntRequest_fc("GetNodeFinding_bn (x);"), -3);
    EXPECT_EQ(LastErrorNumber(), -2343);
    EXPECT_EQ(RemoteRealRequest_fc("GetNodeValue_bn (x);"), UNDEF_DBL);
    EXPECT_FALSE(SendRemoteCommand_fc("FreeNet_bn (x);"));
}

TEST_F(RemoteTest, RequestsGoOutWhole255CharactersAtMost) {
    FakeApplication::Install();
    ASSERT_EQ(ConnectRemoteAppl_fc(), 0);
    EXPECT_EQ(ConnectRemoteAppl_fc(), 0); // still open
    FakeApplication::answer = "2";
    EXPECT_EQ(RemoteIntRequest_fc(std::string(255, 'x').c_str()), 2);
    // One character too many is refused before the transport is reached, so only the request of
    // 255 characters is found in sent.
    EXPECT_EQ(RemoteIntRequest_fc(std::string(256, 'x').c_str()), -3);
    EXPECT_EQ(LastErrorNumber(), -2346);
    EXPECT_EQ(FakeApplication::sent.size(), 1u);
    FakeApplication::answer = "0.125";
    EXPECT_EQ(RemoteRealRequest_fc("GetNodeValue_bn (x);"), 0.125);
    FakeApplication::answer = "";
    // An empty reply comes back as a null pointer, yet the same reply makes a command succeed.
    EXPECT_EQ(RequestRemoteAppl_fc("RetractAllFindings_bn (x);"), nullptr);
    EXPECT_TRUE(SendRemoteCommand_fc("RetractAllFindings_bn (x);"));
    DisconnectRemoteAppl_fc();
    // After disconnecting the error is -2347, not the -2343 given when there is no transport at
    // all.
    EXPECT_EQ(RemoteIntRequest_fc("GetNodeFinding_bn (x);"), -3);
    EXPECT_EQ(LastErrorNumber(), -2347);
}

TEST_F(RemoteTest, FailedRequestsTellWhy) {
    FakeApplication::Install();
    ASSERT_EQ(ConnectRemoteAppl_fc(), 0);
    const std::pair<RemoteError_fc, const char*> reasons[] = {
        {RemoteError_fc::Busy, "It was busy (1)"},
        {RemoteError_fc::Timeout, "Waiting too long for a response (2)"},
        {RemoteError_fc::NotProcessed, "The transaction was not processed (3)"},
        {RemoteError_fc::Reentrancy, "Reentrancy problem (4)"},
        {RemoteError_fc::Other, "An error occured (5)"},
    };
    // A failed request leaves the conversation open: each later one again reports -2348 and not
    // that the connection is missing.
    for (const auto& [error, reason] : reasons) {
        FakeApplication::error = error;
        EXPECT_FALSE(SendRemoteCommand_fc("FreeNet_bn (x);"));
        EXPECT_EQ(LastErrorNumber(), -2348);
        EXPECT_EQ(std::string(lasterror_sy(env)->text),
                  std::string("DDE communication with Tarvek Application failed: ") + reason);
    }
    DisconnectRemoteAppl_fc();
}

TEST_F(RemoteTest, TheApplicationEndingTheConversationIsReportedOnce) {
    FakeApplication::Install();
    ASSERT_EQ(ConnectRemoteAppl_fc(), 0);
    DdeClientCallback_fc(RemoteEvent_fc::Disconnect);
    EXPECT_EQ(LastErrorNumber(), -2341);
    EXPECT_STREQ(lasterror_sy(env)->text, "Tarvek Application has ended communications");
    DdeClientCallback_fc(RemoteEvent_fc::Unregister);
    // The application's end closes the conversation on this side too, so the command fails as not
    // connected although the fake would still answer.
    EXPECT_FALSE(SendRemoteCommand_fc("FreeNet_bn (x);"));
    EXPECT_EQ(LastErrorNumber(), -2347);
    SetRemoteTransport_fc({});
}

TEST_F(RemoteTest, CallTextsQuoteTheNames) {
    char buf[200];
    // The last argument goes in just before the final parenthesis and brings its own comma; a null
    // one adds nothing.
    EXPECT_STREQ(RemoteNodeCall_fc(buf, sizeof buf, "EnterFinding_bn", "A", "Net1", ", 2"),
                 "EnterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"Net1\")), 2);");
    EXPECT_STREQ(RemoteNetCall_fc(buf, sizeof buf, "FreeNet_bn", "Net1", nullptr),
                 "FreeNet_bn (NetNamed_bn (\"Net1\"));");
    // A name holding a quote cannot end the string and smuggle in another call.
    const char* hostile = "x\")); FreeNet_bn (NetNamed_bn (\"y";
    ASSERT_NE(RemoteNetCall_fc(buf, sizeof buf, "RetractAllFindings_bn", hostile, nullptr), nullptr);
    std::string text = buf;
    // An escaped quote has a backslash between x and the quote, so the bare sequence must be
    // absent and the escaped one present.
    EXPECT_EQ(text.find("x\"))"), std::string::npos) << text;
    EXPECT_NE(text.find("x\\\"))"), std::string::npos) << text;
    // Too small a buffer gives no text at all.
    char small[16];
    EXPECT_EQ(RemoteNetCall_fc(small, sizeof small, "FreeNet_bn", "Net1", nullptr), nullptr);
}

TEST_F(RemoteTest, BeliefsReplyMustHoldExactlyTheStates) {
    float beliefs[3] = {-1, -1, -1};
    // Spaces, commas and a closing line feed all separate or end the numbers.
    EXPECT_TRUE(ReadRemoteBeliefs_fc("0.25 0.5, 0.25\n", beliefs, 3));
    EXPECT_FLOAT_EQ(beliefs[0], 0.25f);
    EXPECT_FLOAT_EQ(beliefs[1], 0.5f);
    EXPECT_FLOAT_EQ(beliefs[2], 0.25f);

    // The fourth element lies beyond the 3 states passed in, so its 7 would change if the extra
    // number were stored.
    float guarded[4] = {-1, -1, -1, 7};
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.1 0.2 0.3 0.4", guarded, 3));
    EXPECT_EQ(guarded[3], 7);  // nothing written past numstates
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.5 0.5", beliefs, 3));
    EXPECT_FALSE(ReadRemoteBeliefs_fc("0.5 oops 0.5", beliefs, 3));
    // 1e300 is a proper number but far beyond the range of a float, about 3.4e38, so the reply is
    // refused.
    EXPECT_FALSE(ReadRemoteBeliefs_fc("1e300 0 0", beliefs, 3));
    EXPECT_FALSE(ReadRemoteBeliefs_fc(nullptr, beliefs, 3));
    EXPECT_EQ(CountRemoteBeliefs_fc("0.25, 0.75"), 2);
    EXPECT_EQ(CountRemoteBeliefs_fc("0.5 oops"), -1);
}

TEST_F(RemoteTest, MarkersExpandToPlainWords) {
    struct Case {
        const char* text;
        const char* expanded;
    };
    // The marker before "node" goes together with its b only when the word ends there or "-s"
    // follows; in ">-bnodes" just the first two characters are dropped. A space between '>' and
    // '-' makes it no marker.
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
    // The expansion "a internal environment" is cut to 7 characters and the NUL, even in the
    // middle of a replaced word.
    char small[8];
    ExpandApiMarkers_fc(small, sizeof small, "a >-enviro", 2);
    EXPECT_STREQ(small, "a inter");
}

}  // namespace
