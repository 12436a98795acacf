// The exchange's bus transport. Everything that arrives (a call, a reply, a signal, a peer
// leaving) is handed to the pump, where the exchange's core runs it; this side keeps only
// which bus peer and object path each conversation has. A conversation's calls are taken
// only from the peer that connected it, and its signals go to that peer alone.
#include "Platform/bus/BusExchange.h"
#include "Platform/bus/BusManners.h"
#include "Platform/bus/BusPeers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>

#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace platform {

namespace {

// These names travel on the bus. The server side sends them and failureOf on the client side
// compares against the same strings, so changing one alters what programs on both ends must agree
// on.
const char* const ERROR_REFUSED = "org.tarvek.Exchange.Refused";
const char* const ERROR_NO_DATA = "org.tarvek.Exchange.NoData";
const char* const ERROR_NOT_PROCESSED = "org.tarvek.Exchange.NotProcessed";
const char* const ERROR_NO_CONVERSATION = "org.tarvek.Exchange.NoConversation";
const char* const ERROR_ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied";
const char* const ERROR_INVALID_ARGS = "org.freedesktop.DBus.Error.InvalidArgs";

// A service word is one element of a bus name and of an object path.
bool isServiceWord(const std::string& s) {
    // A bus name may have at most 255 characters and the prefix takes 20, so 200 leaves room. A
    // bus name element may not begin with a digit, and a hyphen, though legal in a bus name, is
    // not legal in an object path, so the loop below turns it away.
    if (s.empty() || s.size() > 200 || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

QString servicePath(const QString& service) { return QString(EXCHANGE_ROOT_PATH) + "/" + service; }

// The bus waits a little longer than the client, so that the client's own clock decides.
int busTimeout(int64_t ms) { return ms <= 0 ? -1 : static_cast<int>(std::min<int64_t>(ms + 1000, INT_MAX)); }

// A conversation as this side sees it: the peer on the other end and the object's path.
struct Peer {
    // The sender's unique connection name, as the bus puts it on each message, not the service's
    // public name. Ownership checks and signal matching compare it exactly.
    QString name;
    QString path;
};

class BusExchange;
// Set by the constructor and cleared by the destructor. Work queued for the pump looks here
// instead of capturing `this`, so a piece that runs after the transport is gone does nothing.
BusExchange* theExchange = nullptr;
// The automation server gave its name up (retiring): exchange names wait for it to come back.
bool namesWithdrawn = false;

// One object stands for the root and every path under it. It keeps no state: it passes calls on
// and describes paths by their shape alone, so whoever asks must first check that the path exists.
class ExchangeObject : public QDBusVirtualObject {
  public:
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;
};

// Plays both roles at once. As a server it turns bus calls into transactions for the core and
// sends the answers back; as a client it turns the core's transactions into bus calls. The two
// conversation maps are kept apart, and a peer may appear in both.
class BusExchange : public QObject, public ExchangeTransport {
    Q_OBJECT
  public:
    BusExchange() : connection_(QDBusConnection::sessionBus()) {
        theExchange = this;
        watcher_.setConnection(connection_);
        watcher_.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this,
                [](const QString& name) { runInPump([name] { if (theExchange) theExchange->peerLeft(name); }); });
    }
    ~BusExchange() override {
        // Names and object go first, so no new call reaches a transport being taken down. The
        // pointer is cleared last, which turns the work still queued into nothing.
        unpublishAll();
        for (auto& [id, peer] : joined_) stopListening(peer);
        theExchange = nullptr;
    }

    bool publish(const std::string& service) override;
    void unpublishAll() override;
    // The names of the services offered go and come back; the services stay offered.
    void withdrawNames();
    void reclaimNames();
    void sendAdvise(ConversationId id, const std::string& item, const std::string& data) override;
    void endRemote(ConversationId id) override;
    void connectRemote(ConversationId id, const std::string& service, const std::string& topic, int64_t timeoutMs,
                       ExchangeReply reply) override;
    void sendRemote(const Transaction& t, int64_t timeoutMs, ExchangeReply reply) override;

    // Both run only from the pump, so they may change the maps without a lock against other pumped
    // work.
    void answer(const QDBusMessage& call);
    void peerLeft(const QString& name);

  public slots:
    // listen and stopListening name these slots by text through SLOT, so a changed name or
    // parameter fails at run time and not when compiling.
    void adviseArrived(const QDBusMessage& signal);
    void endArrived(const QDBusMessage& signal);

  private:
    // Server side.
    void answerConnect(const QDBusMessage& call, const QString& service);
    void answerConversation(const QDBusMessage& call, ConversationId id);
    ExchangeReply replier(const QDBusMessage& call, TransactionKind kind);
    void watch(const QString& name);
    bool admitted(const QDBusMessage& call);
    void answerStandard(const QDBusMessage& call);
    // Client side.
    void callAndReply(QDBusMessage call, int64_t timeoutMs, TransactionKind kind, ExchangeReply reply,
                      std::function<void(const QDBusMessage&)> accepted = {});
    void listen(const Peer& peer);
    void stopListening(const Peer& peer);
    std::optional<ConversationId> joinedBy(const QDBusMessage& signal) const;

    QDBusConnection connection_;
    ExchangeObject object_;
    // One registration serves all services; publish makes it with the first one and unpublishAll
    // undoes it.
    bool objectRegistered_ = false;
    QDBusServiceWatcher watcher_;
    // Keeps the services offered even while their names are withdrawn, since reclaimNames walks
    // this set to take them back.
    std::set<std::string> published_;
    std::map<ConversationId, Peer> served_; // conversations of remote clients with our server
    std::map<ConversationId, Peer> joined_; // conversations of our client with remote servers
    // The verdict on each caller by unique name, good or bad, so that the bus is asked once for
    // each; peerLeft drops it.
    std::map<QString, bool> admitted_;
};

bool ExchangeObject::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    // The message is captured by value because the reply is built from it later, when the caller's
    // reference is no longer valid.
    runInPump([message] {
        if (theExchange) theExchange->answer(message);
    });
    return true; // answered later, from the pump
}

QString ExchangeObject::introspect(const QString& path) const {
    // Cuts off the root and its slash: "/org/tarvek/Exchange/Calc/7" leaves "Calc/7", a
    // conversation, and "/org/tarvek/Exchange/Calc" leaves "Calc", a service. The root itself
    // leaves nothing and has no interface of its own.
    QString tail = path.mid(QString(EXCHANGE_ROOT_PATH).size() + 1);
    if (tail.isEmpty()) return {};
    if (!tail.contains('/'))
        return QString("<interface name=\"%1\"><method name=\"Connect\"><arg name=\"topic\" type=\"s\" "
                       "direction=\"in\"/><arg name=\"conversation\" type=\"o\" direction=\"out\"/></method></interface>")
            .arg(EXCHANGE_INTERFACE);
    auto in = [](const char* name) { return QString("<arg name=\"%1\" type=\"s\" direction=\"in\"/>").arg(name); };
    // The four texts are put in by one arg call, in a single pass, so %2 can serve four methods
    // and a text put in is not searched for markers again. Poke takes %2%4, the item and then the
    // data.
    return QString("<interface name=\"%1\">"
                   "<method name=\"Request\">%2<arg name=\"data\" type=\"s\" direction=\"out\"/></method>"
                   "<method name=\"Execute\">%3</method><method name=\"Poke\">%2%4</method>"
                   "<method name=\"StartAdvise\">%2</method><method name=\"StopAdvise\">%2</method>"
                   "<method name=\"Disconnect\"/>"
                   "<signal name=\"Advise\"><arg name=\"item\" type=\"s\"/><arg name=\"data\" type=\"s\"/></signal>"
                   "<signal name=\"Ended\"/></interface>")
        .arg(EXCHANGE_CONVERSATION_INTERFACE, in("item"), in("command"), in("data"));
}

// ---- Server side

bool BusExchange::publish(const std::string& service) {
    if (!connection_.isConnected() || !isServiceWord(service)) return false;
    // SubPath sends calls for every path below the root to this object, so a new conversation
    // needs no registration of its own.
    if (!objectRegistered_)
        objectRegistered_ = connection_.registerVirtualObject(EXCHANGE_ROOT_PATH, &object_, QDBusConnection::SubPath);
    if (!objectRegistered_) return false;
    // A program that gave its automation name up while it started takes the service's name
    // only when it takes that one back.
    if (namesWithdrawn) return published_.insert(service), true;
    // A second program offering the same service waits in the name's queue.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        QString::fromStdString(EXCHANGE_BUS_PREFIX + service), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    // A valid reply means only that the bus answered. A program placed in the name's queue also
    // counts as having published, and gets the name when the owners before it let go.
    if (!reply.isValid()) return false;
    published_.insert(service);
    return true;
}

// published_ is left as it is, and so are the object and the running conversations: peers address
// those by unique name, which does not depend on the service names.
void BusExchange::withdrawNames() {
    for (const std::string& service : published_)
        connection_.interface()->unregisterService(QString::fromStdString(EXCHANGE_BUS_PREFIX + service));
}

// Asks with the same flags as publish, so if another program took a name in the meantime, this one
// queues behind it and does not push it out.
void BusExchange::reclaimNames() {
    for (const std::string& service : published_)
        connection_.interface()->registerService(QString::fromStdString(EXCHANGE_BUS_PREFIX + service),
                                                 QDBusConnectionInterface::QueueService,
                                                 QDBusConnectionInterface::DontAllowReplacement);
}

void BusExchange::unpublishAll() {
    if (!connection_.isConnected()) return;
    for (const std::string& service : published_)
        connection_.interface()->unregisterService(QString::fromStdString(EXCHANGE_BUS_PREFIX + service));
    published_.clear();
    // Removes the whole subtree, matching the SubPath registration. With the flag cleared as well,
    // a later publish registers the object again.
    if (objectRegistered_) connection_.unregisterObject(EXCHANGE_ROOT_PATH, QDBusConnection::UnregisterTree);
    objectRegistered_ = false;
}

// Looks in the cache first and asks the bus only about a caller not yet seen. A refusal is
// remembered as well, so repeated calls from a refused peer cost one lookup.
bool BusExchange::admitted(const QDBusMessage& call) {
    auto it = admitted_.find(call.service());
    if (it != admitted_.end()) return it->second;
    return admitted_[call.service()] = busPeerIsOwnUser(connection_, call.service());
}

void BusExchange::answer(const QDBusMessage& call) {
    // Comes before everything else, so that even a Ping or an Introspect from another user's
    // process is turned down.
    if (!admitted(call)) {
        connection_.send(call.createErrorReply(ERROR_ACCESS_DENIED, "calls are taken only from the user's own processes"));
        return;
    }
    if (isStandardCall(call)) return answerStandard(call);
    QString tail = call.path().mid(QString(EXCHANGE_ROOT_PATH).size() + 1);
    qsizetype slash = tail.indexOf('/');
    // Only a path without a second part can take Connect. Whether the service accepts is left to
    // the core's answer.
    if (slash < 0 && isCallOf(call, EXCHANGE_INTERFACE, QStringLiteral("Connect")))
        return answerConnect(call, tail);
    bool ok = false;
    // For "Calc/42" the slash is at 4 and the id is 42. A path with no slash, or a tail such as
    // "42/x" that is not wholly a number, leaves ok false and ends as no conversation.
    ConversationId id = slash < 0 ? 0 : tail.mid(slash + 1).toULongLong(&ok);
    auto it = ok ? served_.find(id) : served_.end();
    // The number alone is not enough: "Calc/042" also parses to 42, and "Other/42" names another
    // service, so the path must equal the one handed out by Connect.
    if (it == served_.end() || it->second.path != call.path()) {
        connection_.send(call.createErrorReply(ERROR_NO_CONVERSATION, "no such conversation: " + call.path()));
        return;
    }
    // Conversation ids can be guessed from a path, so the sender must also be the peer recorded
    // when the conversation was accepted.
    if (it->second.name != call.service()) {
        connection_.send(call.createErrorReply(ERROR_ACCESS_DENIED, "the conversation belongs to another client"));
        return;
    }
    answerConversation(call, id);
}

// The services under the root; under a service its Connect and the caller's own
// conversations; a conversation's methods for the client it belongs to.
void BusExchange::answerStandard(const QDBusMessage& call) {
    const QString path = call.path();
    const QString tail = path.mid(QString(EXCHANGE_ROOT_PATH).size() + 1);
    QString interfaces;
    QStringList children;
    if (path == EXCHANGE_ROOT_PATH) {
        // Lists what is offered here, including services whose names are withdrawn or still
        // queued.
        for (const std::string& service : published_) children << QString::fromStdString(service);
    } else if (!tail.contains('/')) {
        if (published_.count(tail.toStdString())) interfaces = object_.introspect(path);
        // The added slash keeps service "Calc" from listing the conversations of "Calc2".
        for (const auto& [id, peer] : served_)
            if (peer.name == call.service() && peer.path.startsWith(path + "/")) children << QString::number(id);
    } else {
        // For a path that is unknown or belongs to another client, interfaces stays empty and the
        // reply shows the standard ones only, so it does not tell the two cases apart.
        for (const auto& [id, peer] : served_)
            if (peer.path == path && peer.name == call.service()) interfaces = object_.introspect(path);
    }
    answerStandardCall(connection_, call, interfaces, children);
}

void BusExchange::answerConnect(const QDBusMessage& call, const QString& service) {
    // The signature is checked before the argument is read, so the topic below is known to be
    // there and to be a string.
    if (call.signature() != "s") {
        connection_.send(call.createErrorReply(ERROR_INVALID_ARGS, "Connect takes a topic"));
        return;
    }
    std::string peer = busPeerText(connection_, call.service());
    writeBusLog("exchange connect from " + peer + " to service " + service.toStdString());
    Transaction t;
    t.kind = TransactionKind::Connect;
    // The id is chosen before the service is asked, because it goes both into the transaction and
    // into the object path the client will use.
    t.conversation = newConversationId();
    t.service = service.toStdString();
    t.topic = call.arguments().value(0).toString().toStdString();
    t.peer = peer;
    ConversationId id = t.conversation;
    QString path = servicePath(service) + "/" + QString::number(id);
    // The call is kept in the callback and answered whenever the core decides. Nothing is recorded
    // until then, so a refused Connect leaves no entry behind.
    remoteTransaction(std::move(t), [call, id, path, peer](const Answer& answer, ExchangeError) {
        if (!theExchange) return;
        BusExchange& self = *theExchange;
        if (answer.kind != AnswerKind::Accept) {
            self.connection_.send(call.createErrorReply(ERROR_REFUSED, "the service refused the topic"));
            return;
        }
        // Recorded before the reply is sent, so the client's first call on the new path finds its
        // conversation.
        self.served_[id] = {call.service(), path};
        self.watch(call.service());
        writeBusLog("exchange conversation " + std::to_string(id) + " with " + peer);
        self.connection_.send(call.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    });
}

void BusExchange::answerConversation(const QDBusMessage& call, ConversationId id) {
    struct Method {
        const char* name;
        const char* signature;
        TransactionKind kind;
    };
    // Each row ties a method to its exact argument signature and its transaction kind. introspect
    // describes the same methods and sendRemote builds the same calls, so the three must change
    // together.
    static const Method methods[] = {
        {"Request", "s", TransactionKind::Request},          {"Execute", "s", TransactionKind::Execute},
        {"Poke", "ss", TransactionKind::Poke},               {"StartAdvise", "s", TransactionKind::AdviseStart},
        {"StopAdvise", "s", TransactionKind::AdviseStop},    {"Disconnect", "", TransactionKind::Disconnect},
    };
    const Method* method = nullptr;
    for (const Method& m : methods)
        if (isCallOf(call, EXCHANGE_CONVERSATION_INTERFACE, QString::fromLatin1(m.name))) method = &m;
    // A known name with wrong arguments, such as Request with "ss", gets the same error as an
    // unknown name. After this check the arguments read below match the row.
    if (!method || call.signature() != method->signature) {
        connection_.send(call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod",
                                               "no such method: " + call.member() + "(" + call.signature() + ")"));
        return;
    }
    QList<QVariant> args = call.arguments();
    Transaction t;
    t.kind = method->kind;
    t.conversation = id;
    // Execute's single argument is a command and travels in data; for the others the first
    // argument is the item. Poke("A1", "5") gives item "A1" and data "5".
    if (method->kind == TransactionKind::Execute) t.data = args.value(0).toString().toStdString();
    else t.item = args.value(0).toString().toStdString();
    if (method->kind == TransactionKind::Poke) t.data = args.value(1).toString().toStdString();
    if (method->kind == TransactionKind::Disconnect) {
        // Erased and answered at once, without waiting for the core. With the entry gone, a later
        // sendAdvise or endRemote for this id sends nothing to a client that has already left.
        served_.erase(id);
        connection_.send(call.createReply());
        remoteTransaction(std::move(t), {});
        return;
    }
    remoteTransaction(std::move(t), replier(call, method->kind));
}

// How an answer goes back as the call's reply or error.
ExchangeReply BusExchange::replier(const QDBusMessage& call, TransactionKind kind) {
    return [call, kind](const Answer& answer, ExchangeError error) {
        if (!theExchange) return;
        QDBusConnection& bus = theExchange->connection_;
        // Checked before the kind, since an ended conversation is reported alike for all of them.
        // After it, a Request answered with Data returns the text, one answered NotDone falls
        // through to the not processed branch with its reason, and any other answer to it means no
        // data.
        if (error == ExchangeError::NoConversation) {
            bus.send(call.createErrorReply(ERROR_NO_CONVERSATION, "the conversation has ended"));
        } else if (kind == TransactionKind::Request && answer.kind == AnswerKind::Data) {
            bus.send(call.createReply(QString::fromStdString(answer.data)));
        } else if (kind == TransactionKind::Request && answer.kind != AnswerKind::NotDone) {
            bus.send(call.createErrorReply(ERROR_NO_DATA, "no data"));
        } else if (kind == TransactionKind::Request || kind == TransactionKind::Execute || kind == TransactionKind::Poke) {
            // A transaction not processed says why when the server told.
            bus.send(answer.kind == AnswerKind::Done
                         ? call.createReply()
                         : call.createErrorReply(ERROR_NOT_PROCESSED, answer.data.empty() ? QString("not processed")
                                                                                           : QString::fromStdString(answer.data)));
        } else if (kind == TransactionKind::AdviseStart) {
            bus.send(answer.kind == AnswerKind::Accept ? call.createReply()
                                                       : call.createErrorReply(ERROR_REFUSED, "no such link"));
        } else {
            // What is left is StopAdvise, which is acknowledged whatever the core answered;
            // Disconnect gets its reply in answerConversation.
            bus.send(call.createReply());
        }
    };
}

void BusExchange::watch(const QString& name) {
    // Several conversations with one peer share a single watch. It is added before the question
    // below, so a peer leaving between the two steps is still seen.
    if (!watcher_.watchedServices().contains(name)) watcher_.addWatchedService(name);
    // A peer gone before the watch began is noticed now.
    QDBusReply<bool> there = connection_.interface()->isServiceRegistered(name);
    // Queued and not called directly, because the caller is still setting the conversation up. If
    // the watcher reports the same departure too, the second peerLeft finds no entries left and
    // changes nothing.
    if (there.isValid() && !there.value()) runInPump([name] { if (theExchange) theExchange->peerLeft(name); });
}

void BusExchange::sendAdvise(ConversationId id, const std::string& item, const std::string& data) {
    auto it = served_.find(id);
    // The conversation may have ended since the data was produced; the data is then dropped
    // quietly.
    if (it == served_.end()) return;
    QDBusMessage signal =
        QDBusMessage::createTargetedSignal(it->second.name, it->second.path, EXCHANGE_CONVERSATION_INTERFACE, "Advise");
    signal << QString::fromStdString(item) << QString::fromStdString(data);
    connection_.send(signal);
}

void BusExchange::endRemote(ConversationId id) {
    auto it = served_.find(id);
    if (it == served_.end()) return;
    // The signal is built from the entry, so it must be sent before the erase. Later calls on that
    // path get the no conversation error.
    connection_.send(
        QDBusMessage::createTargetedSignal(it->second.name, it->second.path, EXCHANGE_CONVERSATION_INTERFACE, "Ended"));
    served_.erase(it);
}

void BusExchange::peerLeft(const QString& name) {
    watcher_.removeWatchedService(name);
    admitted_.erase(name);
    // The ids are gathered first because the loops below erase entries, which must not happen
    // while the same map is being walked.
    std::vector<ConversationId> gone, ended;
    for (auto& [id, peer] : served_)
        if (peer.name == name) gone.push_back(id);
    for (auto& [id, peer] : joined_)
        if (peer.name == name) ended.push_back(id);
    if (!gone.empty()) writeBusLog("exchange peer " + name.toStdString() + " gone");
    for (ConversationId id : gone) {
        // The entry goes before the core is told, so an endRemote for this id during that call
        // finds nothing and sends no signal to a dead peer.
        served_.erase(id);
        remotePeerGone(id);
    }
    for (ConversationId id : ended) {
        // Needs the stored name and path to undo the subscriptions, so it comes before the erase.
        stopListening(joined_[id]);
        joined_.erase(id);
        remoteEnded(id);
    }
}

// ---- Client side

void BusExchange::listen(const Peer& peer) {
    // Subscribes to this one sender and path, so the same signal from another connection is not
    // delivered here.
    connection_.connect(peer.name, peer.path, EXCHANGE_CONVERSATION_INTERFACE, "Advise", this,
                        SLOT(adviseArrived(QDBusMessage)));
    connection_.connect(peer.name, peer.path, EXCHANGE_CONVERSATION_INTERFACE, "Ended", this,
                        SLOT(endArrived(QDBusMessage)));
}

void BusExchange::stopListening(const Peer& peer) {
    // Qt finds the subscription to remove by its arguments, so they must repeat those in listen
    // exactly.
    connection_.disconnect(peer.name, peer.path, EXCHANGE_CONVERSATION_INTERFACE, "Advise", this,
                           SLOT(adviseArrived(QDBusMessage)));
    connection_.disconnect(peer.name, peer.path, EXCHANGE_CONVERSATION_INTERFACE, "Ended", this,
                           SLOT(endArrived(QDBusMessage)));
}

// The conversation a signal belongs to: its sender must be the server that holds it.
std::optional<ConversationId> BusExchange::joinedBy(const QDBusMessage& signal) const {
    for (const auto& [id, peer] : joined_)
        if (peer.path == signal.path() && peer.name == signal.service()) return id;
    return std::nullopt;
}

void BusExchange::adviseArrived(const QDBusMessage& signal) {
    runInPump([signal] {
        // The signature check guarantees that both arguments exist before they are indexed. The
        // conversation is looked up here in the pump, not on arrival, so data for one that ended
        // while the signal was queued is dropped.
        if (!theExchange || signal.signature() != "ss") return;
        if (std::optional<ConversationId> id = theExchange->joinedBy(signal))
            remoteAdvised(*id, signal.arguments()[0].toString().toStdString(),
                          signal.arguments()[1].toString().toStdString());
    });
}

void BusExchange::endArrived(const QDBusMessage& signal) {
    runInPump([signal] {
        if (!theExchange) return;
        if (std::optional<ConversationId> id = theExchange->joinedBy(signal)) {
            // With the entry removed here, the server's later departure finds nothing under this
            // id, and the core hears of the end once.
            theExchange->stopListening(theExchange->joined_[*id]);
            theExchange->joined_.erase(*id);
            remoteEnded(*id);
        }
    });
}

// What went wrong with a call, as the client's error.
std::pair<Answer, ExchangeError> failureOf(const QDBusMessage& reply) {
    QString name = reply.errorName();
    // No data and a refused topic or link are answers and not failures, so they give an empty
    // Answer with no error.
    if (name == ERROR_NO_DATA || name == ERROR_REFUSED) return {{}, ExchangeError::None};
    if (name == ERROR_NOT_PROCESSED) return {{AnswerKind::NotDone, reply.errorMessage().toStdString()}, ExchangeError::NotProcessed};
    // These bus errors mean that nobody holds the name or the object is gone, which to a client is
    // the same as having no conversation.
    if (name == ERROR_NO_CONVERSATION || name == "org.freedesktop.DBus.Error.ServiceUnknown" ||
        name == "org.freedesktop.DBus.Error.NameHasNoOwner" || name == "org.freedesktop.DBus.Error.UnknownObject")
        return {{}, ExchangeError::NoConversation};
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout")
        return {{}, ExchangeError::Timeout};
    // Anything else, such as access denied or invalid arguments, ends here.
    return {{}, ExchangeError::Failed};
}

void BusExchange::callAndReply(QDBusMessage call, int64_t timeoutMs, TransactionKind kind, ExchangeReply reply,
                               std::function<void(const QDBusMessage&)> accepted) {
    // Without this the bus might start a program to serve the name; a service that is not running
    // should simply be reported as absent.
    call.setAutoStartService(false);
    // A wait of 5000 ms is given to the bus as 6000, and zero or less becomes -1, the library's
    // default timeout. The watcher is a child of this object and goes with it.
    auto* pending = new QDBusPendingCallWatcher(connection_.asyncCall(call, busTimeout(timeoutMs)), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [pending, kind, reply = std::move(reply), accepted = std::move(accepted)] {
                // Deleted later and not at once, since the watcher is still emitting the signal
                // that runs this code.
                pending->deleteLater();
                QDBusMessage answer = pending->reply();
                runInPump([answer, kind, reply, accepted] {
                    if (answer.type() != QDBusMessage::ReplyMessage) {
                        auto [a, error] = failureOf(answer);
                        if (reply) reply(a, error);
                        return;
                    }
                    // Runs before the reply so that, after a Connect, joined_ already holds the
                    // conversation when the client's callback starts sending on it.
                    if (accepted) accepted(answer);
                    // A plain success means Accept, which suits Connect and the advise calls.
                    // Request turns it into Data with the returned text, and Execute and Poke into
                    // Done.
                    Answer a{AnswerKind::Accept, {}};
                    if (kind == TransactionKind::Request) a = {AnswerKind::Data, answer.arguments().value(0).toString().toStdString()};
                    if (kind == TransactionKind::Execute || kind == TransactionKind::Poke) a.kind = AnswerKind::Done;
                    if (reply) reply(a, ExchangeError::None);
                });
            });
}

void BusExchange::connectRemote(ConversationId id, const std::string& service, const std::string& topic,
                                int64_t timeoutMs, ExchangeReply reply) {
    if (!connection_.isConnected() || !isServiceWord(service)) {
        // Even a failure known at once goes through the pump, so the callback never runs inside
        // connectRemote itself.
        runInPump([reply] { reply({}, ExchangeError::NoConversation); });
        return;
    }
    QString name = QString::fromStdString(service);
    QDBusMessage call = QDBusMessage::createMethodCall(EXCHANGE_BUS_PREFIX + name, servicePath(name),
                                                      EXCHANGE_INTERFACE, "Connect");
    call << QString::fromStdString(topic);
    callAndReply(call, timeoutMs, TransactionKind::Connect, std::move(reply), [id](const QDBusMessage& answer) {
        if (!theExchange) return;
        // The reply's sender is the server's unique name. Later calls therefore go to the very
        // process that accepted, even if the service name passes to another, and its signals match
        // in joinedBy.
        Peer peer{answer.service(), answer.arguments().value(0).value<QDBusObjectPath>().path()};
        theExchange->joined_[id] = peer;
        theExchange->listen(peer);
        theExchange->watch(peer.name);
    });
}

void BusExchange::sendRemote(const Transaction& t, int64_t timeoutMs, ExchangeReply reply) {
    auto it = joined_.find(t.conversation);
    if (it == joined_.end()) {
        if (reply) runInPump([reply] { reply({}, ExchangeError::NoConversation); });
        return;
    }
    const char* member = nullptr;
    switch (t.kind) {
    case TransactionKind::Request: member = "Request"; break;
    case TransactionKind::Execute: member = "Execute"; break;
    case TransactionKind::Poke: member = "Poke"; break;
    case TransactionKind::AdviseStart: member = "StartAdvise"; break;
    case TransactionKind::AdviseStop: member = "StopAdvise"; break;
    case TransactionKind::Disconnect: member = "Disconnect"; break;
    // Connect is among the kinds that end here, as it has no conversation object to call yet; it
    // goes through connectRemote.
    default:
        if (reply) runInPump([reply] { reply({}, ExchangeError::Failed); });
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(it->second.name, it->second.path, EXCHANGE_CONVERSATION_INTERFACE, member);
    // Mirrors how answerConversation unpacks: Execute sends data alone, Poke the item and then
    // data, Disconnect nothing, and the rest the item.
    if (t.kind == TransactionKind::Execute) call << QString::fromStdString(t.data);
    else if (t.kind != TransactionKind::Disconnect) call << QString::fromStdString(t.item);
    if (t.kind == TransactionKind::Poke) call << QString::fromStdString(t.data);
    if (t.kind == TransactionKind::Disconnect) {
        // The call above already holds its own name and path, so the entry can go before sending.
        // Signals still on their way then match no conversation and are dropped.
        stopListening(it->second);
        joined_.erase(it);
    }
    if (!reply) {
        connection_.send(call); // nobody waits: the reply is dropped
        return;
    }
    callAndReply(call, timeoutMs, t.kind, std::move(reply));
}

} // namespace

std::unique_ptr<ExchangeTransport> makeBusExchangeTransport() { return std::make_unique<BusExchange>(); }

void withdrawExchangeNames() {
    // Set even when no transport exists yet, so that one made later records its services in
    // publish without asking for their names.
    namesWithdrawn = true;
    if (theExchange) theExchange->withdrawNames();
}

void reclaimExchangeNames() {
    // Cleared first, so a publish from now on asks for its name directly; services recorded while
    // withdrawn get theirs from reclaimNames.
    namesWithdrawn = false;
    if (theExchange) theExchange->reclaimNames();
}

} // namespace platform

#include "BusExchange.moc"
