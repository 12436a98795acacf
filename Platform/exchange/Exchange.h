// The DDE-style exchange: a server answers transactions on conversations (one service
// name, a topic each), and a client connects, requests, executes and holds advise links.
// Transactions reach the handler only from our pump. A held transaction waits on its
// conversation, behind it every later one, and is retried in order after the server next
// finishes one; a client waits for its answer by pumping the queue. A process reaches a
// service it offers itself through the loopback.
#pragma once

#include <cstdint>
#include <functional>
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
bool exchangeServerRunning();
bool offerService(const std::string& service);
// Asks the handler AdviseRequest once for every live link on `topic` whose item is `item`
// (every item when empty), and sends each answer to the link's client.
void adviseChanged(const std::string& topic, const std::string& item = {});
// The server ends a conversation; its client is told.
void endConversation(ConversationId conversation);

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
bool startAdvise(ConversationId conversation, const std::string& item, int64_t timeoutMs);
bool stopAdvise(ConversationId conversation, const std::string& item);
ExchangeError lastExchangeError();

} // namespace platform
