// The exchange's core: the server's conversations and the client's, every transaction a
// `Call` of the exchange channel run by the pump. A conversation of this process with
// itself goes through the loopback; one with another process through the transport, which
// hands what arrives to the pump. A conversation lives on both sides until either ends it;
// its held transactions keep their order, and each transaction is answered once: by the
// handler, by the end of its conversation, or by its client's timeout.
#include "Platform/exchange/Exchange.h"

#include "Platform/Queue.h"

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <unistd.h>

namespace platform {

namespace {

// The answer slot of one transaction, shared by the `Posted` that carries it and by the client
// waiting in `transact`. `done` goes from false to true once, and whoever sets it first decides
// the result; later answers find it set and are dropped. The shared pointer keeps the slot alive
// when the client has stopped waiting before the answer comes.
struct Outcome {
    bool done = false;
    Answer answer;
    ExchangeError error = ExchangeError::None;
    ExchangeReply reply; // a remote client's, sent when the answer is known
};
using OutcomeRef = std::shared_ptr<Outcome>;

struct Posted {
    Transaction transaction;
    OutcomeRef outcome; // none for transactions nobody waits for
    bool remote = false; // from a client in another process
};

struct ServerConversation {
    bool remote = false;
    std::string service, topic, peer;
    std::set<std::string> links;
    std::set<std::string> adviseAsked; // links with an AdviseRequest on its way
    std::deque<Posted> held;
};

struct ExchangeState {
    ExchangeHandler handler;
    std::set<std::string> services;
    std::map<ConversationId, ServerConversation> conversations;
    std::set<ConversationId> clientSide;   // this process's client, through the loopback
    std::set<ConversationId> remoteClient; // this process's client, through the transport
    std::unique_ptr<ExchangeTransport> transport;
    // Keyed from the same counter as `posted`, so a ticket names an entry in one map or the other
    // and `run` can look it up in both.
    std::map<uint64_t, std::function<void()>> work; // what the transport handed the pump
    ClientEvents events;
    ConversationId lastConversation = 0;
    uint64_t lastTicket = 0;
    std::map<uint64_t, Posted> posted;
    bool retryPosted = false;
    bool waiting = false; // the client waits for an answer
    ExchangeError lastError = ExchangeError::None;
};
ExchangeState state;

// `lastTicket` is incremented before use, so ordinary tickets start at 1 and 0 is free to mean a
// retry pass.
const uint64_t RETRY_TICKET = 0;

void run(uint64_t ticket);

void postCall(uint64_t ticket) {
    setCallRunner(CallChannel::Exchange, &run); // a client alone has started no server
    Message m;
    m.kind = Msg::Call;
    m.params = CallP{ticket, CallChannel::Exchange};
    postTo(WindowId{}, m);
}

// The transaction stays in `state.posted` and the queued message carries just its ticket. Dropping
// the entry is therefore enough to cancel it: the message still arrives, and `run` finds nothing
// under that ticket.
void post(Posted p) {
    uint64_t ticket = ++state.lastTicket;
    state.posted[ticket] = std::move(p);
    postCall(ticket);
}

// Does nothing when nobody waits or an answer was already given. `done` is set before the reply is
// called, so a second `finish` on the same outcome, even from inside that reply, cannot answer
// twice.
void finish(Posted& p, Answer answer, ExchangeError error = ExchangeError::None) {
    if (!p.outcome || p.outcome->done) return;
    p.outcome->done = true;
    p.outcome->answer = std::move(answer);
    p.outcome->error = error;
    if (p.outcome->reply) p.outcome->reply(p.outcome->answer, error);
}

// Several requests for a retry before the pump gets there become one message. `retryHeld` clears
// the flag as it starts, so a request made during a pass posts a new one.
void scheduleRetry() {
    if (state.retryPosted) return;
    state.retryPosted = true;
    postCall(RETRY_TICKET);
}

// A loopback client stops getting data as soon as it calls `disconnect`, which takes its id out of
// `clientSide` at once, although the server's record lives on until the posted Disconnect runs.
void deliverAdvise(ConversationId id, const ServerConversation& c, const std::string& item, const std::string& data) {
    if (c.remote) {
        if (state.transport) state.transport->sendAdvise(id, item, data);
    } else if (state.clientSide.count(id) && state.events.advised) {
        state.events.advised(id, item, data);
    }
}

// What an answer does beyond answering: links start and stop, advise data goes out.
void settle(ConversationId id, Posted& p, const Answer& answer) {
    // Looked up after the handler has run, because the handler may have ended the conversation;
    // the client is still answered below in that case. The link is recorded before `finish`, so a
    // client that learns of the acceptance already has its link.
    auto it = state.conversations.find(id);
    const Transaction& t = p.transaction;
    if (it != state.conversations.end()) {
        if (t.kind == TransactionKind::AdviseStart && answer.kind == AnswerKind::Accept) it->second.links.insert(t.item);
        if (t.kind == TransactionKind::AdviseRequest) {
            // Cleared before the data goes out, so a change reported from inside the client's
            // `advised` callback can ask again. The link is checked too: it may have been stopped
            // while the request was queued or held, and its data is then dropped.
            it->second.adviseAsked.erase(t.item);
            if (answer.kind == AnswerKind::Data && it->second.links.count(t.item)) deliverAdvise(id, it->second, t.item, answer.data);
        }
    }
    // A refused Poke counts as not processed, while a refused Request finishes with None. That is
    // how `request` can return nothing with no error: the server simply had no data.
    bool notDone = answer.kind == AnswerKind::NotDone ||
                   (t.kind == TransactionKind::Poke && answer.kind == AnswerKind::Refuse);
    finish(p, answer, notDone ? ExchangeError::NotProcessed : ExchangeError::None);
}

// Hands the transaction to the handler; false when it was held.
bool offer(Posted& p) {
    ConversationId id = p.transaction.conversation;
    // With no handler the default `Answer` applies, whose kind is Refuse.
    Answer answer = state.handler ? state.handler(p.transaction) : Answer{};
    // Nothing has been settled at this point, so the caller still has the transaction whole and
    // must put it in the conversation's held queue.
    if (answer.kind == AnswerKind::Hold) return false;
    settle(id, p, answer);
    scheduleRetry(); // the server finished one: a held one may go now
    return true;
}

// Retries the first held transaction of each conversation, in order, until one is held again.
void retryHeld() {
    state.retryPosted = false;
    // The ids are copied because a handler called below may open or end conversations, which would
    // upset a loop over the map itself. For the same reason each turn looks the conversation up
    // again.
    std::vector<ConversationId> ids;
    for (auto& [id, c] : state.conversations)
        if (!c.held.empty()) ids.push_back(id);
    for (ConversationId id : ids) {
        for (;;) {
            auto it = state.conversations.find(id);
            if (it == state.conversations.end() || it->second.held.empty()) break;
            // Taken off the queue before the handler sees it and put back at the front if held
            // again, so the order stands. With A, B, C held, where A is answered and B held, the
            // queue ends as B, C. Each one finished schedules another pass, and the passes stop
            // once one finishes nothing.
            Posted p = it->second.held.front();
            it->second.held.pop_front();
            if (!offer(p)) {
                auto again = state.conversations.find(id);
                if (again != state.conversations.end()) again->second.held.push_front(std::move(p));
                break;
            }
        }
    }
}

// Answers what is held with NoConversation before the record goes, so that waiting clients are
// released. It does not call the handler; callers that want the server told do so first.
void endServerSide(ConversationId id) {
    auto it = state.conversations.find(id);
    if (it == state.conversations.end()) return;
    for (Posted& p : it->second.held) finish(p, {}, ExchangeError::NoConversation);
    state.conversations.erase(it);
}

void runConnect(Posted& p) {
    Transaction& t = p.transaction;
    // A Connect for a service not offered here is refused without asking the handler.
    Answer answer = state.handler && state.services.count(t.service) ? state.handler(t) : Answer{};
    // Any kind but Accept, Hold included, opens no conversation: a Connect cannot be held. The
    // error stays None, so `connectTo` returns 0 with no error after a refusal.
    if (answer.kind != AnswerKind::Accept) return finish(p, answer, ExchangeError::None);
    // Recorded before `finish`, so the conversation exists by the time the client hears of it.
    state.conversations[t.conversation] = ServerConversation{p.remote, t.service, t.topic, t.peer, {}, {}, {}};
    if (!p.remote) state.clientSide.insert(t.conversation);
    finish(p, answer);
    // Posted instead of called, so the handler sees Confirmed in a later turn of the pump, after
    // the client's Connect has been answered.
    Transaction confirmed = t;
    confirmed.kind = TransactionKind::Confirmed;
    post({confirmed, nullptr});
}

// Disconnect does not queue behind held transactions: it overtakes them, and they end with
// NoConversation. The handler runs while the conversation is still recorded, and `endServerSide`
// looks it up afresh in case the handler has already ended it.
void runDisconnect(Posted& p) {
    auto it = state.conversations.find(p.transaction.conversation);
    if (it == state.conversations.end()) return;
    if (state.handler) state.handler(p.transaction);
    endServerSide(p.transaction.conversation);
}

void runPosted(Posted p);

// Entry point for the channel's calls. A ticket is the retry pass, work from a transport, or a
// posted transaction; one found nowhere is ignored, as happens after `stopExchangeServer` clears
// `posted` while its messages are still queued.
void run(uint64_t ticket) {
    if (ticket == RETRY_TICKET) return retryHeld();
    if (auto w = state.work.find(ticket); w != state.work.end()) {
        // Moved out and erased before it runs, since the work may add entries to this map or pump
        // further messages.
        std::function<void()> work = std::move(w->second);
        state.work.erase(w);
        return work();
    }
    auto found = state.posted.find(ticket);
    if (found == state.posted.end()) return;
    Posted p = std::move(found->second);
    state.posted.erase(found);
    runPosted(std::move(p));
}

void runPosted(Posted p) {
    if (p.outcome && p.outcome->done) return; // its client gave up
    const Transaction& t = p.transaction;
    if (t.kind == TransactionKind::Connect) return runConnect(p);
    if (t.kind == TransactionKind::Disconnect) return runDisconnect(p);
    auto it = state.conversations.find(t.conversation);
    if (it == state.conversations.end()) return finish(p, {}, ExchangeError::NoConversation);
    // Client calls carry just the id, item and data, so the names agreed at Connect are filled in
    // here. `full` and `t` are the same object, so the handler sees them through `t`.
    Transaction& full = p.transaction;
    full.service = it->second.service;
    full.topic = it->second.topic;
    full.peer = it->second.peer;
    // Takes effect at once, even with transactions held, and is accepted whatever the handler
    // returns.
    if (t.kind == TransactionKind::AdviseStop) {
        it->second.links.erase(t.item);
        if (state.handler) state.handler(t);
        return finish(p, {AnswerKind::Accept, {}});
    }
    // While something is held, later transactions queue behind it without the handler being asked;
    // otherwise a later one could be answered first.
    if (!it->second.held.empty()) {
        it->second.held.push_back(std::move(p));
        return;
    }
    if (!offer(p)) {
        // Found again because the handler may have ended the conversation before answering Hold,
        // which would leave `it` dangling.
        auto again = state.conversations.find(t.conversation);
        if (again != state.conversations.end()) again->second.held.push_back(std::move(p));
    }
}

std::string loopbackPeer() { return "loopback pid " + std::to_string(static_cast<long>(getpid())); }

// Sends a transaction (through the loopback, or the transport for a conversation with
// another process) and pumps until it is answered or its time is up.
std::optional<Answer> transact(Transaction t, int64_t timeoutMs) {
    // The wait below pumps the queue, so a handler or callback may call back into here. One wait
    // at a time is allowed, and the inner call fails at once with Reentrancy.
    if (state.waiting) {
        state.lastError = ExchangeError::Reentrancy;
        return std::nullopt;
    }
    auto outcome = std::make_shared<Outcome>();
    // A Connect goes by who offers the service, the same test as in `connectTo`; anything later
    // goes by where the conversation was opened.
    bool remote = t.kind == TransactionKind::Connect ? !state.services.count(t.service) || !state.handler
                                                     : state.remoteClient.count(t.conversation) > 0;
    if (!remote) {
        post({t, outcome});
    } else {
        // Captures the outcome by shared pointer, so a reply arriving after this function has
        // returned still has something valid to test.
        ExchangeReply reply = [outcome, t](const Answer& answer, ExchangeError error) {
            if (outcome->done) {
                // Accepted after its client gave up: nobody holds the conversation.
                if (t.kind == TransactionKind::Connect && answer.kind == AnswerKind::Accept && state.transport)
                    state.transport->sendRemote({TransactionKind::Disconnect, t.conversation, {}, {}, {}, {}, {}}, 0, {});
                return;
            }
            *outcome = {true, answer, error, {}};
        };
        setCallRunner(CallChannel::Exchange, &run);
        if (t.kind == TransactionKind::Connect)
            state.transport->connectRemote(t.conversation, t.service, t.topic, timeoutMs, std::move(reply));
        else
            state.transport->sendRemote(t, timeoutMs, std::move(reply));
    }
    state.waiting = true;
    // With 500 ms at tick 10000 the wait ends at 10500. With a timeout of 0 the loop never pumps,
    // so a loopback transaction, which needs the pump, times out.
    int64_t deadline = tickCount() + timeoutMs;
    while (!outcome->done && tickCount() < deadline && !quitRequested())
        if (!pumpOne(deadline)) break;
    state.waiting = false;
    if (!outcome->done) {
        // Also marks a late remote reply as unwanted. Copies already in a held queue are removed
        // below, matched by their shared outcome, so they neither reach the handler nor delay
        // those behind them.
        outcome->done = true; // the server drops it when it comes to it
        for (auto& [id, c] : state.conversations)
            std::erase_if(c.held, [&](const Posted& p) { return p.outcome == outcome; });
        state.lastError = quitRequested() ? ExchangeError::Failed : ExchangeError::Timeout;
        return std::nullopt;
    }
    state.lastError = outcome->error;
    if (outcome->error != ExchangeError::None) return std::nullopt;
    return outcome->answer;
}

bool knownConversation(ConversationId id) {
    if (state.clientSide.count(id) || state.remoteClient.count(id)) return true;
    state.lastError = ExchangeError::NoConversation;
    return false;
}

// Service, topic and peer are left empty; `runPosted` fills them from the conversation's record.
Transaction on(ConversationId id, TransactionKind kind, const std::string& item, const std::string& data = {}) {
    Transaction t;
    t.kind = kind;
    t.conversation = id;
    t.item = item;
    t.data = data;
    return t;
}

// Sends a transaction nobody waits for.
void sendAndForget(const Transaction& t) {
    if (state.remoteClient.count(t.conversation)) {
        if (state.transport) state.transport->sendRemote(t, 0, {});
    } else {
        post({t, nullptr});
    }
}

} // namespace

// ---- Server

bool startExchangeServer(ExchangeHandler handler) {
    state.handler = std::move(handler);
    state.retryPosted = false; // a queue reset since may have lost the one posted
    setCallRunner(CallChannel::Exchange, &run);
    return true;
}

// The ids are collected first because `endConversation` erases from the map. Held transactions are
// answered with NoConversation on the way, and those still in `posted` are dropped.
void stopExchangeServer() {
    std::vector<ConversationId> ids;
    for (auto& [id, c] : state.conversations) ids.push_back(id);
    for (ConversationId id : ids) endConversation(id);
    state.handler = nullptr;
    state.services.clear();
    if (state.transport) state.transport->unpublishAll();
    state.posted.clear();
    state.retryPosted = false;
}

// Needs `startExchangeServer` first. A failed publish does not change the result.
bool offerService(const std::string& service) {
    if (!state.handler) return false;
    state.services.insert(service);
    // Without a way out (no bus) the service still serves this process.
    if (state.transport) state.transport->publish(service);
    return true;
}

void adviseChanged(const std::string& topic, const std::string& item) {
    for (auto& [id, c] : state.conversations) {
        if (c.topic != topic) continue;
        for (const std::string& link : c.links) {
            // `insert` fails when a request for this link is already on its way, so three changes
            // before the pump runs make one AdviseRequest, and the handler supplies the data as it
            // is when asked. Posting instead of calling also keeps `links` unchanged during the
            // loop.
            if ((!item.empty() && link != item) || !c.adviseAsked.insert(link).second) continue;
            post({on(id, TransactionKind::AdviseRequest, link), nullptr});
        }
    }
}

// `remote` is read before the record is erased. The event comes last, when both sides have
// forgotten the conversation, and is skipped if the local client had already disconnected.
void endConversation(ConversationId id) {
    bool client = state.clientSide.erase(id) > 0;
    auto it = state.conversations.find(id);
    bool remote = it != state.conversations.end() && it->second.remote;
    endServerSide(id);
    if (remote && state.transport) state.transport->endRemote(id);
    if (client && state.events.ended) state.events.ended(id);
}

void retryHeldTransactions() { scheduleRetry(); }

// ---- Client

void setClientEvents(ClientEvents events) { state.events = std::move(events); }

ConversationId connectTo(const std::string& service, const std::string& topic, int64_t timeoutMs) {
    state.lastError = ExchangeError::None;
    bool local = state.handler && state.services.count(service);
    if (!local && !state.transport) {
        state.lastError = ExchangeError::NoConversation;
        return 0;
    }
    Transaction t;
    t.kind = TransactionKind::Connect;
    t.conversation = newConversationId();
    t.service = service;
    t.topic = topic;
    t.peer = loopbackPeer();
    std::optional<Answer> answer = transact(t, timeoutMs);
    if (!answer || answer->kind != AnswerKind::Accept) return 0;
    // Added once accepted. Data or an end reported for this id before then is ignored by
    // `remoteAdvised` and `remoteEnded`.
    if (!local) state.remoteClient.insert(t.conversation);
    return t.conversation;
}

// The client's side is dropped at once, so a second call does nothing and no `ended` event
// follows. The server hears of it later and nobody waits for that.
void disconnect(ConversationId id) {
    if (state.remoteClient.erase(id)) {
        if (state.transport) state.transport->sendRemote(on(id, TransactionKind::Disconnect, {}), 0, {});
        return;
    }
    if (!state.clientSide.erase(id)) return;
    post({on(id, TransactionKind::Disconnect, {}), nullptr});
}

std::optional<std::string> request(ConversationId id, const std::string& item, int64_t timeoutMs) {
    if (!knownConversation(id)) return std::nullopt;
    std::optional<Answer> answer = transact(on(id, TransactionKind::Request, item), timeoutMs);
    if (!answer || answer->kind != AnswerKind::Data) return std::nullopt;
    return answer->data;
}

bool execute(ConversationId id, const std::string& command, int64_t timeoutMs) {
    if (!knownConversation(id)) return false;
    // The command travels in `data`, with `item` empty.
    std::optional<Answer> answer = transact(on(id, TransactionKind::Execute, {}, command), timeoutMs);
    return answer && answer->kind == AnswerKind::Done;
}

bool poke(ConversationId id, const std::string& item, const std::string& data, int64_t timeoutMs) {
    if (!knownConversation(id)) return false;
    std::optional<Answer> answer = transact(on(id, TransactionKind::Poke, item, data), timeoutMs);
    return answer && answer->kind == AnswerKind::Done;
}

bool startAdvise(ConversationId id, const std::string& item, int64_t timeoutMs) {
    if (!knownConversation(id)) return false;
    std::optional<Answer> answer = transact(on(id, TransactionKind::AdviseStart, item), timeoutMs);
    return answer && answer->kind == AnswerKind::Accept;
}

// True means the stop was sent, not that it has taken effect: `advised` may still be called for
// the item until the server runs it.
bool stopAdvise(ConversationId id, const std::string& item) {
    if (!knownConversation(id)) return false;
    sendAndForget(on(id, TransactionKind::AdviseStop, item));
    return true;
}

ExchangeError lastExchangeError() { return state.lastError; }

// ---- Transports

void useExchangeTransport(std::unique_ptr<ExchangeTransport> transport) {
    if (state.transport) state.transport->unpublishAll();
    // The conversations with other processes went with the old transport.
    std::vector<ConversationId> remote;
    for (auto& [id, c] : state.conversations)
        if (c.remote) remote.push_back(id);
    // Done while the old transport still exists, since held transactions of remote clients are
    // answered here through their replies.
    for (ConversationId id : remote) endServerSide(id);
    // No `ended` event is raised for these; the client's next call on such an id fails with
    // NoConversation.
    state.remoteClient.clear();
    state.transport = std::move(transport);
    if (state.transport)
        for (const std::string& service : state.services) state.transport->publish(service);
}

void runInPump(std::function<void()> work) {
    uint64_t ticket = ++state.lastTicket;
    state.work[ticket] = std::move(work);
    postCall(ticket);
}

// Starts at 1, which leaves 0 as the failure value of `connectTo`.
ConversationId newConversationId() { return ++state.lastConversation; }

// Runs the transaction directly instead of posting it, since a transport calls this from
// `runInPump` work and is already in the pump. The reply sits in the outcome, so whichever path
// finishes the transaction, now or after a hold, answers the remote client.
void remoteTransaction(Transaction t, ExchangeReply reply) {
    auto outcome = std::make_shared<Outcome>();
    outcome->reply = std::move(reply);
    Posted p{std::move(t), outcome, true};
    if (!state.handler) return finish(p, {}, ExchangeError::NoConversation);
    runPosted(std::move(p));
}

void remotePeerGone(ConversationId id) {
    auto it = state.conversations.find(id);
    if (it == state.conversations.end() || !it->second.remote) return;
    Transaction gone;
    gone.kind = TransactionKind::PeerGone;
    gone.conversation = id;
    gone.service = it->second.service;
    gone.topic = it->second.topic;
    gone.peer = it->second.peer;
    // The handler is told before the held transactions are ended. `it` must not be used after this
    // call, since the handler may end the conversation itself.
    if (state.handler) state.handler(gone);
    endServerSide(id);
}

void remoteAdvised(ConversationId id, const std::string& item, const std::string& data) {
    if (state.remoteClient.count(id) && state.events.advised) state.events.advised(id, item, data);
}

// Erasing first makes this a single event per conversation, and none when the client has already
// disconnected.
void remoteEnded(ConversationId id) {
    if (state.remoteClient.erase(id) && state.events.ended) state.events.ended(id);
}

} // namespace platform
