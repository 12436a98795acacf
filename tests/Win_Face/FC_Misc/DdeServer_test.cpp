/*
 * Runs the exchange server in the test's own process and acts as its client: it connects to
 * topics, asks for items such as BEL(P,#1), sends text calls on the API_Text topic and starts
 * links that are sent new values. A data topic is a net's name or its file, and connecting can
 * open and compile that net. Values for links arrive through the queue and are collected in
 * `advised`, so tests pump the queue before they look there. The server starts after the base
 * fixture is set up and stops before it is torn down.
 */
#include "Win_Face/FC_Misc/DdeServer.h"

#include "Basic/Product.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Face/Remote.h"
#include "Platform/Queue.h"
#include "Win_Face/FC_Misc/OpenNetsFixture.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

using namespace platform;

namespace {

constexpr int64_t WAIT = 60000;

// Net "L": a nature node P (0.3, 0.7), a decision D, a utility U of D and a constant C.
const char* LINKS_NET_TEXT = R"(// ~->[DNET-1]->~
bnet L {
autoupdate = TRUE;
node P {kind = NATURE; discrete = TRUE; states = (p0, p1); parents = (); probs = (0.3, 0.7);};
node C {kind = CONSTANT; discrete = TRUE; states = (c0, c1); parents = ();};
};
)";

class DdeServerTest : public OpenNetsFixture {
  protected:
    void SetUp() override {
        OpenNetsFixture::SetUp();
        StartDdeServer_fc();
        // The callback holds `this`, so TearDown clears it before the fixture goes away. The
        // conversation is not recorded: two links on one item leave two equal entries.
        setClientEvents({[this](ConversationId, const std::string& item, const std::string& data) {
                             advised.push_back(item + "=" + data);
                         },
                         {}});
    }
    void TearDown() override {
        StopDdeServer_fc();
        setClientEvents({});
        OpenNetsFixture::TearDown();
    }
    void Pump() {
        // With the present time as deadline, pumpOne handles what is due without waiting for more,
        // and the loop ends once it finds nothing.
        while (pumpOne(tickCount())) {}
    }
    std::string AsiaPath() const { return SharedNetPath("asia", ".dne"); }
    // The answer of a request, "<none>" when it gave no data; `reports` gets the numbers.
    std::string Ask(ConversationId c, const std::string& item, std::vector<int32_t>* reports = nullptr) {
        std::optional<std::string> answer;
        std::vector<int32_t> numbers = ReportsOf([&] { answer = request(c, item, WAIT); });
        if (reports) *reports = numbers;
        // Kept apart from " ", which the server gives as real data when a value cannot be had at
        // the moment.
        return answer ? *answer : "<none>";
    }
    std::string EnterText(const char* node, const char* netname, int state) {
        // 16 bytes hold the longest case, ", -2147483648": 13 characters and the closing null.
        char buffer[256], more[16];
        std::snprintf(more, sizeof more, ", %d", state);
        RemoteNodeCall_fc(buffer, sizeof buffer, "EnterFinding_bn", node, netname, more);
        return buffer;
    }

    // As a member it exists before SetUp and until after TearDown, so the server starts and stops
    // while the platform is there.
    ScopedPlatform platform_;
    std::vector<std::string> advised;
};

TEST_F(DdeServerTest, TopicsNameOpenNetsByFileInAnyCaseOrOpenTheirFile) {
    bnet* open = OpenText(LINKS_NET_TEXT, "links.dne");
    std::string upper = dir.file("links.dne");
    // The cast matters because toupper is undefined for negative values, which a plain char can
    // hold.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_NE(connectTo(PRODUCT_NAME_pz, upper), 0u);
    EXPECT_NE(connectTo(PRODUCT_NAME_pz, "L"), 0u);
    // Both topics found the net already open; neither read the file a second time.
    EXPECT_EQ(nets, std::vector<bnet*>{open});

    // Asia is not open yet, so this connection reads its file, adds it as the second net and
    // compiles it.
    ConversationId asia = connectTo(PRODUCT_NAME_pz, AsiaPath());
    ASSERT_NE(asia, 0u);
    ASSERT_EQ(nets.size(), 2u);
    EXPECT_GT(nets[1]->JuncStep, 0);
    EXPECT_EQ(Ask(asia, "BEL(smoking,f1)"), "0.5");

    // An unknown name, a missing file, a file that holds no net and a directory are all refused
    // with the same single report.
    for (const std::string& topic : {std::string("Nope"), dir.file("missing.dne"), std::string("/etc/passwd"), dir.path()}) {
        std::vector<int32_t> reports = ReportsOf([&] { EXPECT_EQ(connectTo(PRODUCT_NAME_pz, topic), 0u) << topic; });
        EXPECT_EQ(reports, std::vector<int32_t>{-2387}) << topic;
    }
    EXPECT_EQ(connectTo("Other", "L"), 0u);
}

TEST_F(DdeServerTest, ItemsAnswerValuesOrTheirReport) {
    bnet* net = OpenText(LINKS_NET_TEXT, "links.dne");
    ConversationId c = connectTo(PRODUCT_NAME_pz, "L");
    ASSERT_NE(c, 0u);
    EXPECT_GT(net->JuncStep, 0); // an open net is compiled by connecting to it
    // Connecting has just compiled the net, so this is undone to see the blank answer. The cases
    // below need real values, hence the compile after it.
    UncompileNet_bn(net);
    InvalidateNetBeliefs_bn(net);
    EXPECT_EQ(Ask(c, "BEL(P,#1)"), " "); // not compiled
    CompileNetAndUpdate_bn(net);
    struct Case {
        const char* item;
        const char* answer;
        int32_t report;
    };
    // A state may be given as #index, as a bare index or by name: with P at (0.3, 0.7), #1 and 1
    // both give 0.7 and p0 gives 0.3. #2 is out of range, as P has only states 0 and 1. A report
    // of 0 means that none is expected, even where no data comes back, as for BELP.
    const Case cases[] = {
        {"BEL(P,#1)", "0.7", 0},    {"BEL(P,#0)", "0.3", 0},  {"BEL(P,p0)", "0.3", 0},
        {"BEL(P,1)", "0.7", 0},     {"UTIL(C,#0)", " ", 0},   {"UTIL(P,#0)", "<none>", -2392},
        {"bel(P,#0)", "<none>", -2395}, {"BEL(P#0)", "<none>", -2389}, {"BEL(P,#0", "<none>", -2393},
        {"BEL(Q,#0)", "<none>", -2390}, {"BEL(P,*)", "<none>", -2394}, {"BEL(P,#2)", "<none>", -2394},
        {"BELP", "<none>", 0},
    };
    for (const Case& k : cases) {
        std::vector<int32_t> reports;
        EXPECT_EQ(Ask(c, k.item, &reports), k.answer) << k.item;
        EXPECT_EQ(reports, k.report ? std::vector<int32_t>{k.report} : std::vector<int32_t>{}) << k.item;
    }
}

TEST_F(DdeServerTest, TextCallsRunOnTheApiTopicAndExecutesElsewhereAreRefused) {
    bnet* asia = Open(AsiaPath());
    CompileNetAndUpdate_bn(asia);
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    ConversationId data = connectTo(PRODUCT_NAME_pz, "asia");
    ASSERT_NE(api, 0u);
    EXPECT_TRUE(execute(api, EnterText("smoking", "asia", 0), WAIT));
    EXPECT_EQ(FindNodeNamed_bn("smoking", asia)->finding.state, 0);
    char buffer[256];
    RemoteNodeCall_fc(buffer, sizeof buffer, "GetNodeBeliefs_bn", "smoking", "asia", nullptr);
    // The finding just entered makes the first state certain, so it takes all the belief.
    EXPECT_EQ(Ask(api, buffer), "1, 0");
    EXPECT_EQ(Ask(api, "Nonsense"), "<none>"); // an unknown call is not processed
    EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);
    // The same kind of text succeeded on the API topic above; it is the topic that gets it refused
    // here.
    EXPECT_FALSE(execute(data, EnterText("smoking", "asia", 1), WAIT));
    EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);
}

TEST_F(DdeServerTest, LinksOnEveryTopicOfTheNetGetNewValuesAfterEachUpdate) {
    CompileNetAndUpdate_bn(Open(AsiaPath()));
    ConversationId byfile = connectTo(PRODUCT_NAME_pz, AsiaPath());
    ConversationId byname = connectTo(PRODUCT_NAME_pz, "asia");
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    ASSERT_TRUE(startAdvise(byfile, "BEL(smoking,f1)", WAIT));
    ASSERT_TRUE(startAdvise(byname, "BEL(smoking,f1)", WAIT));
    // An item that cannot be answered is refused when the link is started, so it adds nothing to
    // the count below.
    EXPECT_FALSE(startAdvise(byname, "BEL(smoking,f9)", WAIT));
    EXPECT_TRUE(execute(api, EnterText("positive_XraY", "asia", 1), WAIT));
    EXPECT_TRUE(execute(api, EnterText("dyspnoea", "asia", 1), WAIT));
    Pump();
    // Two links times two findings: each update is sent to each link, even though the queue is
    // pumped only once at the end.
    ASSERT_EQ(advised.size(), 4u);
    EXPECT_EQ(advised.back(), "BEL(smoking,f1)=0.3876");
}

TEST_F(DdeServerTest, ARequestWhileTheServerIsBusyIsHeldAndAnsweredAfter) {
    CompileNetAndUpdate_bn(Open(AsiaPath()));
    ConversationId data = connectTo(PRODUCT_NAME_pz, "asia");
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    // Linked before the server is made busy. Starting a link sends no value by itself, as the
    // empty `advised` below shows.
    ASSERT_TRUE(startAdvise(data, "BEL(smoking,f1)", WAIT));
    KeepDdeServerBusy_fc(true);
    EXPECT_EQ(Ask(api, "GetNodeFinding_bn (NodeNamed_bn (\"smoking\", NetNamed_bn (\"asia\")));"), "<none>");
    EXPECT_EQ(lastExchangeError(), ExchangeError::Timeout);
    // Announces a change without making one, so the value sent later is still 0.5.
    adviseChanged("asia");
    Pump();
    EXPECT_TRUE(advised.empty()); // held
    KeepDdeServerBusy_fc(false);
    EXPECT_EQ(Ask(api, "GetNodeFinding_bn (NodeNamed_bn (\"smoking\", NetNamed_bn (\"asia\")));"), "-8");
    Pump();
    // The held notice is delivered once after the server is free; it was not lost while busy.
    EXPECT_EQ(advised, std::vector<std::string>{"BEL(smoking,f1)=0.5"});
    EXPECT_FALSE(DdeServerBusy_fc());
}

// A net file that throws as it is read: a report, or something that is none.
bnet* readThrowingReport(const char* path, bool) { throw showerror_sy(-1063, "can't read '%s'", path); }
bnet* readThrowingOther(const char*, bool) { throw 1; }

TEST_F(DdeServerTest, AThrowInsideACallIsItsErrorAndTheNextCallIsAnswered) {
    CompileNetAndUpdate_bn(Open(AsiaPath()));
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    ASSERT_NE(api, 0u);
    // Kept so that only the reader is swapped below and the other two services go on working.
    const OpenNetServices_fc kept = GetOpenNetServices_fc();
    for (auto read : {&readThrowingReport, &readThrowingOther}) {
        SetOpenNetServices_fc({kept.WindowedNets_fc, read, kept.CloseProgramNet_fc});
        std::vector<int32_t> reports = ReportsOf([&] {
            EXPECT_FALSE(execute(api, "ReadNet_bn (NewStream_ns (\"other.dne\", env), false);", WAIT));
        });
        EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);
        EXPECT_TRUE(reports.empty()); // the error went with the call's answer
        // A throw must not leave the server marked busy, or the next request would be held until
        // it timed out.
        EXPECT_FALSE(DdeServerBusy_fc());
        EXPECT_EQ(Ask(api, "GetNodeFinding_bn (NodeNamed_bn (\"smoking\", NetNamed_bn (\"asia\")));"), "-8");
    }
    // Puts the saved services back, so the throwing reader does not outlast this test.
    SetOpenNetServices_fc(kept);
}

TEST_F(DdeServerTest, APeersBadTopicOrCallShowsNoBoxButTheMessagesAndTheSound) {
    // Boxes are switched on first, otherwise finding none would prove nothing.
    ShowMessages(true);
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    std::vector<int32_t> reports = ReportsOf([&] {
        EXPECT_EQ(connectTo(PRODUCT_NAME_pz, "Nope"), 0u);
        EXPECT_FALSE(execute(api, "EnterFinding_bn (NodeNamed_bn (\"A\", NetNamed_bn (\"Nope\")), 1);", WAIT));
    });
    EXPECT_EQ(reports, (std::vector<int32_t>{-2387})); // the call's own error went with its answer
    EXPECT_TRUE(CallsOf(DisplayKind_fc::MessageBox).empty());
    // One beep for the refused topic and one for the failed call, though only the topic's error is
    // among the reports.
    EXPECT_EQ(CallsOf(DisplayKind_fc::WarningBeep).size(), 2u);
    showerror_sy(-2002, "outside a peer's call"); // the box comes back after
    EXPECT_EQ(CallsOf(DisplayKind_fc::MessageBox).size(), 1u);
}

TEST_F(DdeServerTest, TheSameNetTwiceIsNoClashButTwoNetsOfOneNameWarn) {
    bnet* first = OpenText(LINKS_NET_TEXT, "one.dne");
    // The list now holds one pointer twice. The clash check must compare nets, not count the
    // entries with a matching name.
    nets.push_back(first); // a second window of the same net
    std::vector<int32_t> reports = ReportsOf([&] { EXPECT_EQ(FindNetByName_fc("L", "L", true), first); });
    EXPECT_TRUE(reports.empty());
    // The duplicate goes before the second net is opened, so the warning below can come only from
    // two different nets named L.
    nets.pop_back();
    OpenText(LINKS_NET_TEXT, "two.dne");
    // The clash is a warning only: the net opened first is still returned.
    reports = ReportsOf([&] { EXPECT_EQ(FindNetByName_fc("L", "L", true), first); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2339});
}

} // namespace
