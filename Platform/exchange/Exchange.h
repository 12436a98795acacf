// The DDE-style exchange: a server answers transactions on conversations (one service
// name, a topic each), and a client connects, requests, executes and holds advise links.
// Transactions reach the handler only from our pump. A held transaction waits on its
// conversation, behind it every later one, and is retried in order after the server next
// finishes one or is told it is free again; a client waits for its answer by pumping the
// queue. A process reaches a service it offers itself through the loopback, and any other
// through the installed transport, which carries transactions between processes while the
// conversations' state stays here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

using ConversationId = uint64_t;

enum class TransactionKind : uint8_t {
    Connect, Confirmed, Disconnect, Request, AdviseStart, AdviseRequest, AdviseStop, Poke, Execute, PeerGone
};

struct Transaction {
    TransactionKind kind = TransactionKind::Request;
    ConversationId conversation = 0;
    std::string service, topic, item, data;
    std::string peer; // who is on the other end, for the log
};

// Refuse is also "no data"; Done and NotDone answer an execute or a poke.
enum class AnswerKind : uint8_t { Refuse, Accept, Data, Hold, Done, NotDone };

struct Answer {
    AnswerKind kind = AnswerKind::Refuse;
    std::string data;
};

using ExchangeHandler = std::function<Answer(const Transaction&)>;

// ---- Server

bool startExchangeServer(ExchangeHandler handler);
// Ends every conversation (clients see them end) and forgets the services.
void stopExchangeServer();
bool offerService(const std::string& service);
// Asks the handler AdviseRequest once for every live link on `topic` whose item is `item`
// (every item when empty), and sends each answer to the link's client.
void adviseChanged(const std::string& topic, const std::string& item = {});
// The server ends a conversation; its client is told.
void endConversation(ConversationId conversation);
// The server is free again after answering Hold: the held transactions are retried, in
// order, when the pump next runs.
void retryHeldTransactions();

// ---- Client

enum class ExchangeError : uint8_t { None, Busy, Timeout, NotProcessed, Reentrancy, NoConversation, Failed };

struct ClientEvents {
    // Data of an advise link, delivered by our pump.
    std::function<void(ConversationId, const std::string& item, const std::string& data)> advised;
    // The server or the transport ended the conversation.
    std::function<void(ConversationId)> ended;
};
void setClientEvents(ClientEvents events);

// 0 when no server offers the service or it refused the topic.
ConversationId connectTo(const std::string& service, const std::string& topic, int64_t timeoutMs = 3600000);
void disconnect(ConversationId conversation);
// The data, or none with `lastExchangeError` telling why (None when the server had no data).
std::optional<std::string> request(ConversationId conversation, const std::string& item, int64_t timeoutMs);
bool execute(ConversationId conversation, const std::string& command, int64_t timeoutMs);
// False with NotProcessed when the server did not take the data.
bool poke(ConversationId conversation, const std::string& item, const std::string& data, int64_t timeoutMs);
bool startAdvise(ConversationId conversation, const std::string& item, int64_t timeoutMs);
bool stopAdvise(ConversationId conversation, const std::string& item);
ExchangeError lastExchangeError();

// ---- Transports

// The answer to one transaction, given once, from the pump.
using ExchangeReply = std::function<void(const Answer&, ExchangeError)>;

// Carries conversations with other processes. Everything it hands the core (calls of
// remote clients, their answers, advise data, peers leaving) goes through `runInPump`.
class ExchangeTransport {
  public:
    virtual ~ExchangeTransport() = default;
    // Server side: makes a service reachable from other processes (false when it cannot,
    // the service staying offered in this process), or none of them any more.
    virtual bool publish(const std::string& service) = 0;
    virtual void unpublishAll() = 0;
    virtual void sendAdvise(ConversationId conversation, const std::string& item, const std::string& data) = 0;
    // The server ended a remote client's conversation: the client is told.
    virtual void endRemote(ConversationId conversation) = 0;
    // Client side: opens a conversation with `service` in another process under the id
    // given; the reply accepts or refuses it.
    virtual void connectRemote(ConversationId conversation, const std::string& service, const std::string& topic,
                               int64_t timeoutMs, ExchangeReply reply) = 0;
    // Request, Execute, Poke, AdviseStart, AdviseStop or Disconnect on an open conversation;
    // `reply` may be empty when nobody waits.
    virtual void sendRemote(const Transaction& transaction, int64_t timeoutMs, ExchangeReply reply) = 0;
};
void useExchangeTransport(std::unique_ptr<ExchangeTransport> transport);

// What a transport hands the core.
// Runs `work` when the pump next delivers (never inside a native handler).
void runInPump(std::function<void()> work);
ConversationId newConversationId();
// A transaction of a remote client (its conversation id already given for a Connect),
// answered once through `reply`; Hold keeps it, and its reply, waiting.
void remoteTransaction(Transaction transaction, ExchangeReply reply);
// The client of a remote conversation left: the handler sees PeerGone and the conversation ends.
void remotePeerGone(ConversationId conversation);
// For this process's client: advise data of a remote conversation, or its end.
void remoteAdvised(ConversationId conversation, const std::string& item, const std::string& data);
void remoteEnded(ConversationId conversation);

} // namespace platform
