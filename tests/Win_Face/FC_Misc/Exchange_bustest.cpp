// The exchange service on a private session bus (run through tests/support/with-bus.sh),
// this process the client of another. Against the real `Tarvek`: a spreadsheet-like client
// links a belief of asia and follows the findings it sends as text calls; a link
// environment forwards findings and reads beliefs back; a client that dies is seen to go.
// Against a server of this program's own (`--serve`: the same service with a switch that
// keeps it busy): a request held behind a busy server, a client's short timeout, and the
// server ending the conversation or dying. Every wait is on an event, with generous limits.
#include "Basic/Product.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/StateValues.h"
#include "Face/Remote.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Platform/exchange/Exchange.h"
#include "Platform/qt/QtBackend.h"
#include "Bn/env/Environ.h"
#include "Win_Face/FC_Misc/DdeClient.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/FC_Misc/OpenNets.h"
#include "support/ApiFixture.h"
#include "support/SharedNetTwins.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace platform;

namespace {

constexpr int64_t PATIENCE_MS = 60000;
const std::string SERVICE_BUS_NAME = std::string(EXCHANGE_BUS_PREFIX) + PRODUCT_NAME_pz;
// The test server's switch: a service of its own beside the product's.
const char* const SWITCH_SERVICE = "TarvekTest";

std::string asiaPath() { return std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne"; }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

pid_t spawn(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// Pumps our queue until `done`; false when the patience ran out first.
bool pumpUntil(const std::function<bool()>& done) {
    int64_t deadline = tickCount() + PATIENCE_MS;
    while (!done()) {
        if (tickCount() >= deadline) return false;
        pumpOne(deadline);
    }
    return true;
}

// Starts a server and waits until it owns the exchange's name; ends it and waits until
// the name is free again.
class ServerProcess {
  public:
    // `offeredLast` names the service the server offers last.
    void start(const std::vector<std::string>& words, const std::string& offeredLast = PRODUCT_NAME_pz) {
        pid_ = spawn(words);
        ASSERT_GT(pid_, 0);
        ASSERT_TRUE(waitForBusName(EXCHANGE_BUS_PREFIX + offeredLast, PATIENCE_MS)) << "the server never offered "
                                                                                    << offeredLast;
    }
    void end(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        reap();
    }
    void reap() {
        if (pid_ <= 0) return;
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        EXPECT_TRUE(waitForBusName(SERVICE_BUS_NAME, PATIENCE_MS, true));
    }

  private:
    pid_t pid_ = -1;
};

// A call text of a node, as a link environment writes it.
std::string nodeCall(const char* function, const char* node, const char* more = nullptr) {
    char buffer[256];
    RemoteNodeCall_fc(buffer, sizeof buffer, function, node, "asia", more);
    return buffer;
}

struct Finding {
    std::string node, state;
    intstate index;
};

// asia's findings, one (node, state name) a line, with each state's index (read from a
// copy of asia in this process).
std::vector<Finding> asiaFindings() {
    std::ifstream in(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.findings");
    bnet* twin = ReadTextNet(asiaPath());
    std::vector<Finding> findings;
    std::string node, state;
    while (twin && in >> node >> state) {
        bnode* n = FindNodeNamed_bn(node.c_str(), twin);
        findings.push_back({node, state, n ? StateOfName_bn(state.c_str(), n) : UNDEF_STATE});
    }
    FreeTestNet(twin);
    return findings;
}

// A link environment of this process, connected to whichever server offers the service.
class LinkedClient : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        InstallDdeClient_fc(true);
    }
    void TearDown() override {
        for (bnet* net : local) {
            net->env = env;
            FreeTestNet(net);
        }
        if (linked) CloseLinkEnviron_pz(&link);
        LimitDdeClientWait_fc(0);
        InstallDdeClient_fc(false);
        ApiFixture::TearDown();
    }
    void Link() {
        link = *env;
        link.isappl = true;
        char mesg[MESG_LEN_pz];
        ASSERT_EQ(StartLinkEnviron_pz(&link, mesg), 0) << mesg;
        linked = true;
    }
    bnet* LocalAsia() {
        bnet* net = ReadTextNet(asiaPath());
        if (net) {
            net->env = &link;
            local.push_back(net);
        }
        return net;
    }

    environ_pz link{};
    bool linked = false;
    std::vector<bnet*> local;
};

// ---- Against the real program

class TarvekExchangeTest : public LinkedClient {
  protected:
    static void SetUpTestSuite() { tarvek.start({TARVEK_PROGRAM}); }
    static void TearDownTestSuite() { tarvek.end(); }
    static inline ServerProcess tarvek;
};

TEST_F(TarvekExchangeTest, ASpreadsheetLinksABeliefAndFollowsTheFindingsSentAsText) {
    std::vector<std::string> advised;
    setClientEvents({[&](ConversationId, const std::string& item, const std::string& data) {
                         advised.push_back(item + "=" + data);
                     },
                     {}});
    ConversationId cell = connectTo(PRODUCT_NAME_pz, asiaPath());
    ASSERT_NE(cell, 0u) << "the topic of asia's file was refused";
    EXPECT_EQ(connectTo("NoSuchService", "API_Text"), 0u);
    EXPECT_EQ(lastExchangeError(), ExchangeError::NoConversation);

    ASSERT_TRUE(startAdvise(cell, "BEL(smoking,f1)", PATIENCE_MS));
    EXPECT_FALSE(startAdvise(cell, "BEL(smoking,f9)", PATIENCE_MS));
    EXPECT_EQ(request(cell, "BEL(smoking,f1)", PATIENCE_MS), "0.5");
    EXPECT_EQ(request(cell, "bel(smoking,f1)", PATIENCE_MS), std::nullopt); // no data
    EXPECT_EQ(lastExchangeError(), ExchangeError::None);
    EXPECT_FALSE(poke(cell, "BEL(smoking,f1)", "0.9", PATIENCE_MS)); // links are read only
    EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);

    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    ASSERT_NE(api, 0u);
    std::vector<Finding> findings = asiaFindings();
    ASSERT_EQ(findings.size(), 2u);
    for (const Finding& f : findings) {
        size_t before = advised.size();
        std::string state = ", " + std::to_string(f.index);
        ASSERT_TRUE(execute(api, nodeCall("EnterFinding_bn", f.node.c_str(), state.c_str()), PATIENCE_MS)) << f.node;
        ASSERT_TRUE(pumpUntil([&] { return advised.size() > before; })) << "no advise after " << f.node;
    }
    EXPECT_EQ(advised.back(), "BEL(smoking,f1)=0.3876");
    EXPECT_EQ(request(api, nodeCall("GetNodeFinding_bn", "dyspnoea"), PATIENCE_MS),
              std::to_string(findings.back().index));

    // The link ends with its conversation; the findings go for the next test.
    disconnect(cell);
    ASSERT_TRUE(execute(api, "RetractAllFindings_bn (NetNamed_bn (\"asia\"));", PATIENCE_MS));
    EXPECT_EQ(request(api, nodeCall("GetNodeFinding_bn", "dyspnoea"), PATIENCE_MS), "-8");
    disconnect(api);
    setClientEvents({});

    std::string me = busUniqueName() + " pid " + std::to_string(getpid());
    std::string log = readFile(std::getenv("TARVEK_BUS_LOG"));
    EXPECT_NE(log.find("exchange connect from " + me + " to service Tarvek"), std::string::npos) << log;
    EXPECT_NE(log.find(" with " + me), std::string::npos) << log;
}

TEST_F(TarvekExchangeTest, ALinkEnvironmentForwardsFindingsAndReadsTheBeliefsBack) {
    ConversationId open = connectTo(PRODUCT_NAME_pz, asiaPath()); // the program has asia open
    ASSERT_NE(open, 0u);
    disconnect(open);
    Link();
    bnet* net = LocalAsia();
    ASSERT_NE(net, nullptr);
    for (const Finding& f : asiaFindings()) {
        bnode* node = FindNodeNamed_bn(f.node.c_str(), net);
        ASSERT_NE(node, nullptr) << f.node;
        EnterFinding_bn(node, f.index);
        EXPECT_EQ(GetNodeFinding_bn(node), f.index) << f.node; // read from the program
    }
    std::ifstream beliefs(std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.beliefs");
    std::string line, nodename;
    int nodes = 0;
    while (std::getline(beliefs, line)) {
        std::istringstream fields(line);
        fields >> nodename;
        if (nodename == "P(e)") continue;
        const float* got = GetNodeBeliefs_bn(FindNodeNamed_bn(nodename.c_str(), net));
        ASSERT_NE(got, nullptr) << nodename;
        double want = 0;
        for (int32_t s = 0; fields >> want; ++s) EXPECT_NEAR(got[s], want, 1e-6) << nodename << " " << s;
        ++nodes;
    }
    EXPECT_EQ(nodes, 8);
    RetractAllFindings_bn(net);
    EXPECT_EQ(GetNodeFinding_bn(FindNodeNamed_bn("dyspnoea", net)), NO_FINDING_bn);
}

TEST_F(TarvekExchangeTest, AClientThatDiesIsSeenToGo) {
    std::string namefile = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/dying-client";
    pid_t child = spawn({"/proc/self/exe", "--dying-client", namefile});
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    std::string name = readFile(namefile);
    ASSERT_FALSE(name.empty());
    ASSERT_TRUE(waitForBusName(name, PATIENCE_MS, true));
    // The program heard of the departure before this conversation's call, which follows it.
    ConversationId api = connectTo(PRODUCT_NAME_pz, "API_Text");
    ASSERT_NE(api, 0u);
    EXPECT_EQ(request(api, nodeCall("GetNodeFinding_bn", "dyspnoea"), PATIENCE_MS), "-8");
    disconnect(api);
    std::string log = readFile(std::getenv("TARVEK_BUS_LOG"));
    EXPECT_NE(log.find("exchange conversation"), std::string::npos);
    EXPECT_NE(log.find(" with " + name + " pid "), std::string::npos) << log;
    EXPECT_NE(log.find("exchange peer " + name + " gone"), std::string::npos) << log;
}

// The client of the last test: it connects and dies holding the conversation.
[[noreturn]] void dyingClient(int argc, char** argv) {
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    useExchangeTransport(makeBusExchangeTransport());
    if (!connectTo(PRODUCT_NAME_pz, "API_Text")) std::_Exit(2);
    std::ofstream(argv[2]) << busUniqueName();
    std::abort();
}

// ---- Against a server of this program's own

class HeldExchangeTest : public LinkedClient {
  protected:
    void SetUp() override {
        LinkedClient::SetUp();
        server.start({"/proc/self/exe", "--serve", asiaPath()}, SWITCH_SERVICE);
        control = connectTo(SWITCH_SERVICE, "switch");
        ASSERT_NE(control, 0u);
    }
    void TearDown() override {
        server.end();
        LinkedClient::TearDown();
    }
    void Switch(const char* how) { ASSERT_TRUE(execute(control, how, PATIENCE_MS)) << how; }

    ServerProcess server;
    ConversationId control = 0;
};

TEST_F(HeldExchangeTest, ARequestHeldBehindABusyServerIsAnsweredAfterIt) {
    ConversationId cell = connectTo(PRODUCT_NAME_pz, "asia");
    ASSERT_NE(cell, 0u);
    Switch("busy until a call is held");
    EXPECT_EQ(request(cell, "BEL(smoking,f1)", PATIENCE_MS), "0.5");
    EXPECT_EQ(request(control, "held", PATIENCE_MS), "1");
}

TEST_F(HeldExchangeTest, AShortClientTimeoutAgainstAHeldRequestWaitsTooLong) {
    Link();
    LimitDdeClientWait_fc(2000);
    Switch("busy");
    std::string call = nodeCall("GetNodeFinding_bn", "smoking");
    std::vector<int32_t> reports = ReportsOf([&] { EXPECT_EQ(RemoteIntRequest_fc(call.c_str()), -3); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2348});
    EXPECT_NE(std::string(LastText()).find("Waiting too long for a response"), std::string::npos) << LastText();
    Switch("free");
    LimitDdeClientWait_fc(0);
    reports = ReportsOf([&] { EXPECT_EQ(RemoteIntRequest_fc(call.c_str()), NO_FINDING_bn); });
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(request(control, "held", PATIENCE_MS), "1");
}

TEST_F(HeldExchangeTest, TheServerEndingOrDyingEndsTheConversation) {
    for (bool dies : {false, true}) {
        Link();
        std::vector<int32_t> reports = ReportsOf([&] {
            if (dies) server.end(SIGKILL);
            else execute(control, "quit", PATIENCE_MS);
            EXPECT_TRUE(pumpUntil([&] { return env->rootgroup->nummembers > 0 && LastText() &&
                                               std::string(LastText()).find("has ended communications") !=
                                                   std::string::npos; }));
        });
        EXPECT_EQ(reports, std::vector<int32_t>{-2341}) << (dies ? "dies" : "ends");
        reports = ReportsOf([&] { EXPECT_EQ(RemoteIntRequest_fc(nodeCall("GetNodeFinding_bn", "smoking").c_str()), -3); });
        EXPECT_EQ(reports, std::vector<int32_t>{-2347});
        CloseLinkEnviron_pz(&link);
        linked = false;
        server.reap();
        if (!dies) server.start({"/proc/self/exe", "--serve", asiaPath()}, SWITCH_SERVICE);
    }
}

// The server of these tests: the product's service over its own open nets, and a switch
// service that keeps it busy ("busy", "free", or "busy until a call is held"), answers
// how many calls were held ("held") and ends the program ("quit").
struct TestServer {
    std::vector<bnet*> nets;
    int held = 0;
    bool freeWhenHeld = false;
};
TestServer served;

const std::vector<bnet*>& servedNets() { return served.nets; }
bnet* readServedNet(const char* path, bool) {
    bnet* net = ReadTextNet(path);
    if (net && !net->filename) net->filename = newstr_ut(path);
    if (net) served.nets.push_back(net);
    return net;
}
void closeServedNet(bnet* net) {
    std::erase(served.nets, net);
    FreeTestNet(net);
}

Answer switched(const Transaction& t) {
    if (t.service == SWITCH_SERVICE && t.kind == TransactionKind::Connect) return {AnswerKind::Accept, {}};
    if (t.service == SWITCH_SERVICE && t.kind == TransactionKind::Execute) {
        if (t.data == "quit") requestQuit(0);
        served.freeWhenHeld = t.data == "busy until a call is held";
        KeepDdeServerBusy_fc(t.data != "free" && t.data != "quit");
        return {AnswerKind::Done, {}};
    }
    if (t.service == SWITCH_SERVICE && t.kind == TransactionKind::Request)
        return {AnswerKind::Data, std::to_string(served.held)};
    Answer answer = DdeServerCallback_fc(t);
    if (answer.kind == AnswerKind::Hold) {
        ++served.held;
        if (served.freeWhenHeld) KeepDdeServerBusy_fc(served.freeWhenHeld = false);
    }
    return answer;
}

int serve(int argc, char** argv) {
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    useExchangeTransport(makeBusExchangeTransport());
    environ_pz* env = NewTarvekEnviron_bn();
    char mesg[MESG_LEN_pz];
    if (InitTarvek_bn(env, mesg) < 0) return 2;
    env->HasUserInteraction = env->UserInteraction = 0;
    SetOpenNetServices_fc({&servedNets, &readServedNet, &closeServedNet});
    if (DdeConnectNet_fc(argv[2]) != 0) return 3;
    StartDdeServer_fc();
    startExchangeServer(&switched);
    offerService(SWITCH_SERVICE);
    Message m;
    while (takeMessage(m)) deliver(m);
    StopDdeServer_fc();
    useExchangeTransport(nullptr);
    for (bnet* net : served.nets) FreeTestNet(net);
    CloseTarvek_bn(env, mesg);
    stopPlatform();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--serve") return serve(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--dying-client") dyingClient(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    startPlatform(makeQtBackend(argc, argv), argc, argv);
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    useExchangeTransport(makeBusExchangeTransport());
    int code = RUN_ALL_TESTS();
    useExchangeTransport(nullptr);
    stopPlatform();
    return code;
}
