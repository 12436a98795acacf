/*
 * Runs conversations between a client and a server inside one process, with a scripted handler
 * answering the server side. Client calls such as request() and startAdvise() reach handle(),
 * while change notices travel through the queue and need pumpOne() to arrive. A handler that
 * answers Hold keeps a transaction waiting until the server is free again, and several tests
 * depend on that through the shared `busy` flag. The last test swaps in a recording transport and
 * plays the remote side of both roles. The fixture's logs and counters carry the evidence that the
 * tests compare.
 */
#include "Platform/exchange/Exchange.h"

#include "Platform/Queue.h"
#include "support/ScopedPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A server offering "Svc" with topics "T" (accepted) and anything else (refused). Items
// answer their own name; "none" has no data; "never" is held for ever; "slow" keeps the
// server busy while it pumps whatever is already queued.
class ExchangeTest : public ::testing::Test {
  protected:
    // The client callbacks only log, so a test can compare what arrived, and in which order, after
    // it has pumped the queue.
    void SetUp() override {
        startExchangeServer([this](const Transaction& t) { return handle(t); });
        offerService("Svc");
        setClientEvents({[this](ConversationId, const std::string& item, const std::string& data) {
                             advised.push_back(item + "=" + data);
                         },
                         [this](ConversationId id) { ended.push_back(id); }});
    }
    // The handler and the client callbacks capture this fixture, and the transport writes to its
    // `sent` list, so they are detached before the members go away.
    void TearDown() override {
        useExchangeTransport(nullptr);
        stopExchangeServer();
        setClientEvents({});
    }

    // Logs the kind first, so even refused and held transactions show up in `seen`. Connect,
    // Execute, Poke and AdviseStart are answered at once; the two kinds that want data leave the
    // switch and share the code below it.
    Answer handle(const Transaction& t) {
        seen.push_back(t.kind);
        switch (t.kind) {
        case TransactionKind::Connect: return {t.topic == "T" ? AnswerKind::Accept : AnswerKind::Refuse, {}};
        case TransactionKind::Execute: return {t.data == "ok" ? AnswerKind::Done : AnswerKind::NotDone, {}};
        case TransactionKind::Poke: return {t.item == "p" ? AnswerKind::Done : AnswerKind::Refuse, {}};
        case TransactionKind::AdviseStart: return {t.item == "none" ? AnswerKind::Refuse : AnswerKind::Accept, {}};
        case TransactionKind::Request:
        case TransactionKind::AdviseRequest: break;
        default: return {};
        }
        // This check stands before the counter, so a transaction that is held and tried again
        // later still gets number 1. Counting earlier would make the retry answer "x2".
        if (t.item == "never" || busy) return {AnswerKind::Hold, {}};
        if (t.item == "none") return {};
        // Pumping inside the handler lets queued transactions call handle() again while `busy` is
        // set, and those nested calls answer Hold. The flag is cleared before the answer is
        // returned, which lets the held ones succeed afterwards.
        if (t.item == "slow") {
            busy = true;
            if (whileBusy) whileBusy();
            while (pumpOne(tickCount())) {}
            busy = false;
        }
        // The number tells how often data was handed out for the item: two requests for "a" give
        // "a1" and then "a2". A doubled delivery would thus be visible in the text.
        ++asked[t.item];
        return {AnswerKind::Data, t.item + std::to_string(asked[t.item])};
    }

    // Declared first, so it is destroyed after the other members of this class.
    ScopedPlatform platform_;
    bool busy = false;
    std::function<void()> whileBusy;
    std::map<std::string, int> asked;
    std::vector<TransactionKind> seen;
    std::vector<std::string> advised;
    std::vector<ConversationId> ended;
    std::vector<std::string> sent; // by the transport, which lives until the end
};

TEST_F(ExchangeTest, TransactionsGetTheirAnswers) {
    EXPECT_EQ(connectTo("Other", "T"), 0u);
    EXPECT_EQ(lastExchangeError(), ExchangeError::NoConversation);
    // A topic that the handler refuses looks the same to the client as an unknown service: the id
    // is 0.
    EXPECT_EQ(connectTo("Svc", "U"), 0u);
    ConversationId c = connectTo("Svc", "T");
    ASSERT_NE(c, 0u);

    struct Case {
        std::string item;
        std::optional<std::string> data;
        ExchangeError error;
    };
    // The "none" row gets an answer without data, which is no failure: the result is nullopt and
    // the error stays None. Callers need lastExchangeError() to tell this from a timeout.
    for (const Case& k : std::vector<Case>{{"a", "a1", ExchangeError::None},
                                           {"a", "a2", ExchangeError::None},
                                           {"none", std::nullopt, ExchangeError::None}}) {
        EXPECT_EQ(request(c, k.item, 1000), k.data) << k.item;
        EXPECT_EQ(lastExchangeError(), k.error) << k.item;
    }
    EXPECT_TRUE(execute(c, "ok", 1000));
    EXPECT_FALSE(execute(c, "bad", 1000));
    EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);
    EXPECT_TRUE(poke(c, "p", "data", 1000));
    EXPECT_FALSE(poke(c, "q", "data", 1000)); // a poke refused was not processed
    EXPECT_EQ(lastExchangeError(), ExchangeError::NotProcessed);

    disconnect(c);
    EXPECT_EQ(request(c, "a", 1000), std::nullopt);
    EXPECT_EQ(lastExchangeError(), ExchangeError::NoConversation);
    // The queue is drained before `seen` is examined, so that a Disconnect still on its way is
    // logged as the last entry.
    while (pumpOne(tickCount())) {}
    EXPECT_EQ(seen.front(), TransactionKind::Connect);
    EXPECT_EQ(seen.back(), TransactionKind::Disconnect);
    EXPECT_NE(std::find(seen.begin(), seen.end(), TransactionKind::Confirmed), seen.end());
}

TEST_F(ExchangeTest, TransactionsArrivingWhileBusyAreHeldAndAnsweredAfterInOrderOnceEach) {
    ConversationId c = connectTo("Svc", "T");
    ASSERT_TRUE(startAdvise(c, "x", 1000));
    ASSERT_TRUE(startAdvise(c, "y", 1000));
    EXPECT_FALSE(startAdvise(c, "none", 1000));
    // The change is announced in the middle of the "slow" request, so the pump loop in handle()
    // meets the queries for x and y while `busy` is set and holds them. Once "slow1" is out they
    // are asked again, x before y, each with count 1.
    whileBusy = [] { adviseChanged("T"); };
    EXPECT_EQ(request(c, "slow", 1000), "slow1");
    while (pumpOne(tickCount())) {}
    EXPECT_EQ(advised, (std::vector<std::string>{"x=x1", "y=y1"}));
}

TEST_F(ExchangeTest, HeldTransactionsGoOnceTheServerSaysItIsFree) {
    ConversationId c = connectTo("Svc", "T");
    ASSERT_TRUE(startAdvise(c, "x", 1000));
    // Here the test sets the flag itself, with no request running, so no finishing transaction can
    // trigger the retry; retryHeldTransactions() has to do it.
    busy = true;
    adviseChanged("T");
    while (pumpOne(tickCount())) {}
    EXPECT_TRUE(advised.empty());
    busy = false;
    retryHeldTransactions(); // no other transaction needs to come first
    while (pumpOne(tickCount())) {}
    EXPECT_EQ(advised, std::vector<std::string>{"x=x1"});
}

TEST_F(ExchangeTest, AdviseAsksOncePerLiveLinkAndStopsWithTheLink) {
    ConversationId c = connectTo("Svc", "T");
    ConversationId other = connectTo("Svc", "T");
    ASSERT_TRUE(startAdvise(c, "x", 1000));
    ASSERT_TRUE(startAdvise(other, "x", 1000));
    // Two links and two notices would make four queries without merging. The result has two, one
    // per link, numbered x1 and x2 because both draw on the same counter.
    adviseChanged("T", "x");
    adviseChanged("T", "x"); // coalesced while the first is on its way
    adviseChanged("Elsewhere");
    while (pumpOne(tickCount())) {}
    EXPECT_EQ(advised, (std::vector<std::string>{"x=x1", "x=x2"}));

    // The two ways to end a link are covered side by side, stopAdvise on one conversation and
    // disconnect on the other.
    stopAdvise(c, "x");
    disconnect(other);
    while (pumpOne(tickCount())) {}
    advised.clear();
    adviseChanged("T");
    while (pumpOne(tickCount())) {}
    EXPECT_TRUE(advised.empty());
}

TEST_F(ExchangeTest, ASecondRequestWhileOneIsPendingIsReentrancy) {
    ConversationId c = connectTo("Svc", "T");
    // Starting from "unset" makes the later nullopt meaningful: it must have come from the inner
    // request.
    std::optional<std::string> inner = "unset";
    ExchangeError error = ExchangeError::None;
    whileBusy = [&] {
        inner = request(c, "a", 1000);
        // The error is copied inside the callback because the outer request, still running, may
        // replace the last error before the test reads it.
        error = lastExchangeError();
    };
    EXPECT_EQ(request(c, "slow", 1000), "slow1");
    EXPECT_EQ(inner, std::nullopt);
    EXPECT_EQ(error, ExchangeError::Reentrancy);
}

TEST_F(ExchangeTest, ARequestPastItsTimeoutTimesOutAndIsDropped) {
    ConversationId c = connectTo("Svc", "T");
    int64_t start = tickCount();
    EXPECT_EQ(request(c, "never", 5000), std::nullopt);
    EXPECT_EQ(lastExchangeError(), ExchangeError::Timeout);
    // Measured on the platform's own tick count, which has to advance by the full 5000 before the
    // request gives up.
    EXPECT_GE(tickCount() - start, 5000);
    // The next request on the conversation is not stuck behind the dropped one.
    EXPECT_EQ(request(c, "a", 1000), "a1");
}

TEST_F(ExchangeTest, TheServerEndingAConversationTellsTheClient) {
    ConversationId c = connectTo("Svc", "T");
    endConversation(c);
    // No pumping comes in between, so the client must have been told by the time endConversation
    // returns.
    EXPECT_EQ(ended, std::vector<ConversationId>{c});
    EXPECT_EQ(request(c, "a", 1000), std::nullopt);
    EXPECT_EQ(lastExchangeError(), ExchangeError::NoConversation);
}

// A transport that records what the core sends other processes; the test plays the remote
// client and server.
struct RecordingTransport : ExchangeTransport {
    // Points to the fixture's log without owning it, so the log has to outlive the transport.
    std::vector<std::string>* sent;
    explicit RecordingTransport(std::vector<std::string>* log) : sent(log) {}
    bool publish(const std::string& service) override { return sent->push_back("publish " + service), true; }
    void unpublishAll() override { sent->push_back("unpublish"); }
    void sendAdvise(ConversationId, const std::string& item, const std::string& data) override {
        sent->push_back("advise " + item + "=" + data);
    }
    void endRemote(ConversationId) override { sent->push_back("end"); }
    void connectRemote(ConversationId, const std::string& service, const std::string& topic, int64_t,
                       ExchangeReply reply) override {
        sent->push_back("connect " + service + " " + topic);
        // The reply is queued instead of called here, so it arrives after connectRemote has
        // returned, as an answer from another process would.
        runInPump([reply] { reply({AnswerKind::Accept, {}}, ExchangeError::None); });
    }
    void sendRemote(const Transaction& t, int64_t, ExchangeReply reply) override {
        sent->push_back("send " + t.item);
        // `reply` may be empty, when the sender wants no answer. The item is copied into the
        // lambda because `t` is a reference that need not survive until the pump runs it.
        if (reply) runInPump([reply, item = t.item] { reply({AnswerKind::Data, "remote " + item}, ExchangeError::None); });
    }
};

TEST_F(ExchangeTest, RemoteClientsAreServedThroughTheTransport) {
    useExchangeTransport(std::make_unique<RecordingTransport>(&sent));
    EXPECT_EQ(sent, std::vector<std::string>{"publish Svc"}); // what was offered before goes out too

    // A remote client's calls: connect, a link, a request held until the server is free.
    std::vector<std::string> replies;
    // Each call builds a reply function that logs "what:data", with "!" added on an error, so
    // "a:a1" is a success and "c:!" a failure without data.
    auto keep = [&](const char* what) {
        return [&replies, what](const Answer& a, ExchangeError e) {
            replies.push_back(std::string(what) + ":" + a.data + (e == ExchangeError::None ? "" : "!"));
        };
    };
    ConversationId remote = newConversationId();
    remoteTransaction({TransactionKind::Connect, remote, "Svc", "T", {}, {}, ":1.9 pid 9"}, keep("connect"));
    remoteTransaction({TransactionKind::AdviseStart, remote, {}, {}, "x", {}, {}}, keep("link"));
    busy = true;
    remoteTransaction({TransactionKind::Request, remote, {}, {}, "a", {}, {}}, keep("a"));
    remoteTransaction({TransactionKind::Request, remote, {}, {}, "b", {}, {}}, keep("b"));
    EXPECT_EQ(replies, (std::vector<std::string>{"connect:", "link:"})); // the requests wait, replies pending
    busy = false;
    retryHeldTransactions();
    while (pumpOne(tickCount())) {}
    EXPECT_EQ(replies, (std::vector<std::string>{"connect:", "link:", "a:a1", "b:b1"}));
    adviseChanged("T");
    while (pumpOne(tickCount())) {}
    // The link belongs to a remote conversation, so its data leaves through sendAdvise and not
    // through the client callbacks.
    EXPECT_EQ(sent.back(), "advise x=x1");

    // The client leaves with a request held: the handler hears it, the request gets no answer.
    busy = true;
    remoteTransaction({TransactionKind::Request, remote, {}, {}, "c", {}, {}}, keep("c"));
    // Cleared after the request was held, so the comparison below sees just what the departure
    // itself caused.
    seen.clear();
    remotePeerGone(remote);
    EXPECT_EQ(seen, std::vector<TransactionKind>{TransactionKind::PeerGone});
    // The pending reply function is still called, with an error and empty data, so nobody is left
    // waiting for it.
    EXPECT_EQ(replies.back(), "c:!");
    busy = false;
    adviseChanged("T");
    while (pumpOne(tickCount())) {}
    // A surviving link would have produced "advise x=x2", so the unchanged last entry shows that
    // the link went with its client.
    EXPECT_EQ(sent.back(), "advise x=x1"); // no link left

    // This process's client reaches another process's service through the transport.
    ConversationId c = connectTo("Elsewhere", "T");
    ASSERT_NE(c, 0u);
    EXPECT_EQ(request(c, "q", 1000), "remote q");
    remoteAdvised(c, "x", "7");
    remoteEnded(c);
    EXPECT_EQ(advised, std::vector<std::string>{"x=7"});
    EXPECT_EQ(ended, std::vector<ConversationId>{c});
    EXPECT_EQ(request(c, "q", 1000), std::nullopt);
    EXPECT_EQ(lastExchangeError(), ExchangeError::NoConversation);
}

} // namespace
