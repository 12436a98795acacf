// The server's side of the bus: one virtual object under the root path takes every call,
// keeps the message under a ticket and posts a `Call`; the call runs when the pump delivers
// it and is answered exactly once. References are counted per client; a client that
// leaves the bus loses its references at the next turn of the pump.
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Platform/bus/BusManners.h"
#include "Platform/bus/BusPeers.h"
#include "Platform/bus/BusValues.h"

#include "Platform/Queue.h"
#include "Platform/automation/Dispatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <unistd.h>

namespace platform {

namespace {

// Serves automation objects to bus clients, with every call and every client's departure passing
// through one table of pending tickets. A delivered ticket is looked up, its sender admitted or
// refused, and the call routed by path to the standard interfaces, class creation or an exported
// object. Objects live in two maps that must change together, one from serial to object and one
// from object back to serial. Retiring is a separate state: the name is given up, a grace timer
// runs, and a call arriving meanwhile cancels it.
struct Pending {
    QDBusMessage message;
    QString goneClient; // set for a client that left the bus
};

// An object is the clients' that hold a reference to it: the one that made it, and any
// other that a call of its own handed it to. No other client may call it or pass it on.
struct Exported {
    ObjectRef object;
    // A client is in this map only while its count is above zero: Release and dropClient erase the
    // entry rather than leave a zero. That is why heldBy can test for presence alone.
    std::map<QString, uint32_t> counts; // per client
    bool heldBy(const QString& client) const { return counts.count(client) > 0; }
    // The sum over all clients decides how long the object stays exported: with counts of 2 and 1
    // it is 3, and the object goes when the sum reaches 0.
    uint32_t total() const {
        uint32_t n = 0;
        for (const auto& [client, count] : counts) n += count;
        return n;
    }
};

class BusServer;
// The call runner is a plain static function, so it finds the server through this pointer. The
// constructor sets it and the destructor clears it.
BusServer* theServer = nullptr;

const char* const ACCESS_DENIED = "org.freedesktop.DBus.Error.AccessDenied";

// After giving up its name, a retiring server waits this long for the calls of clients that
// looked its unique name up just before (plain proxies call by that name).
constexpr int GRACE_MS = 1000;

class BusObject : public QDBusVirtualObject {
  public:
    explicit BusObject(BusServer* server) : server_(server) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

  private:
    BusServer* server_;
};

class BusServer : public ServerTransport {
  public:
    // The bus types are registered before anything can be sent or read. The timer's slot is bound
    // to `context_`, so it runs in that object's thread and is disconnected when that object is
    // destroyed.
    BusServer() : connection_(QDBusConnection::sessionBus()), object_(this) {
        registerBusTypes();
        grace_.setSingleShot(true);
        QObject::connect(&grace_, &QTimer::timeout, &context_, [this] { graceEnded(); });
        theServer = this;
        setCallRunner(&BusServer::runTicket);
    }
    // Pending calls get their error reply first, while the connection and the tables still exist.
    // After that the runner and the pointer are cleared, so a ticket still in the queue reaches no
    // dead server.
    ~BusServer() override {
        stopServing(true);
        setCallRunner(nullptr);
        theServer = nullptr;
    }

    bool startServing(const std::string& busName, std::string* why) override;
    void stopServing(bool drain) override;
    void reloadConfig() override;
    void retire(Retirement how) override {
        // The work is the main thread's, where calls are taken.
        QMetaObject::invokeMethod(&context_, [this, how = std::move(how)]() mutable { retireNow(std::move(how)); },
                                  Qt::QueuedConnection);
    }

    // A call came: a retiring server is kept, and holds its name again before it answers.
    void arrived(const QDBusMessage& message) {
        // Done before the call is stored, so the retirement is already cancelled when its ticket
        // is posted.
        if (retiring_) reclaim();
        keep({message, {}});
    }

    // Files a call or a departure under a fresh ticket, the first being 1. The entry must be in
    // the map before the message is posted, because the message carries the ticket alone and `run`
    // ignores a ticket it cannot find.
    uint64_t keep(Pending pending) {
        uint64_t ticket = ++lastTicket_;
        pending_[ticket] = std::move(pending);
        Message m;
        m.kind = Msg::Call;
        m.params = CallP{ticket};
        postTo(WindowId{}, m);
        return ticket;
    }

  private:
    static void runTicket(uint64_t ticket) {
        // A ticket delivered after the server is gone is dropped here.
        if (theServer) theServer->run(ticket);
    }
    void run(uint64_t ticket);
    void retireNow(Retirement how);
    void reclaim();
    void graceEnded();
    bool callsWaiting() const;
    void answer(const QDBusMessage& call);
    void answerStandard(const QDBusMessage& call);
    void dropClient(const QString& client);
    bool admitted(const QDBusMessage& call);
    void trace(const QDBusMessage& call);
    void logRefusal(const QDBusMessage& call, const char* why);
    void replyError(const QDBusMessage& call, ResultCode code, const std::string& fallback = {});
    QDBusObjectPath exportFor(const ObjectRef& object, const QString& client);
    // The object at `path` when `client` holds it; `denied` is set for another's object.
    ObjectRef objectAt(const QString& path, const QString& client, bool& denied) const;
    void answerObject(const QDBusMessage& call, Exported& entry, uint64_t serial);
    void answerEnumerator(const QDBusMessage& call, ValueEnumerator& e);

    QDBusConnection connection_;
    BusObject object_;
    QObject context_;
    QTimer grace_;
    std::optional<Retirement> retiring_; // the name is given up, the quit not yet made
    QDBusServiceWatcher* watcher_ = nullptr;
    // Stays true through the grace of a retirement: the name is gone by then, but the objects are
    // still exported and calls still arrive.
    bool serving_ = false;
    std::string busName_;
    uint64_t lastTicket_ = 0;
    // Ordered by ticket, so stopServing answers the waiting calls in the order they came.
    std::map<uint64_t, Pending> pending_;
    // Counts up and is not reset by stopServing, so a serial is not given out twice and an old
    // path cannot lead to a newer object.
    uint64_t lastSerial_ = 0;
    std::map<uint64_t, Exported> objects_;
    // The reverse of `objects_`, keyed by bare address. An entry must go when its object is let
    // go, otherwise a new object at the same address would be given the old serial.
    std::map<const Object*, uint64_t> serialOf_;
    std::map<QString, bool> clients_; // admitted or refused, asked once per client
    std::map<QString, std::string> peers_; // each client's name and process, for the log
    // Read once, when the server is made; a later change of the variable has no effect on it.
    bool tracing_ = busTracing();
};

bool BusObject::handleMessage(const QDBusMessage& message, const QDBusConnection&) {
    server_->arrived(message);
    // With false, Qt would send an error reply of its own and the caller would be answered twice.
    return true; // answered later, from the pump
}

// "BNodes.get_Item: argument 1 (index)": the argument at `index` of the member a call names,
// as its refusals name it; by position alone for a member the table does not have.
std::string argumentText(const DispatchTable& table, const QDBusMessage& call, uint8_t kind, size_t index) {
    // The first argument is a name for Invoke and a number for InvokeId. Without arguments this is
    // an invalid variant, which reads as an empty text or 0.
    const QVariant member = call.arguments().value(0);
    const MemberInfo* f = nullptr;
    if (call.member() == "Invoke") {
        f = table.memberFor(member.toString().toStdString(), kind);
    } else {
        // Several members can share an id, such as the reading and the writing of one property. An
        // entry therefore matches only if looking up its name with this kind leads back to that
        // same entry.
        for (const MemberInfo& m : table.info().functions)
            if (m.id == member.toInt() && table.memberFor(m.name, kind) == &m) f = &m;
    }
    if (f && index < f->params.size()) return table.functionText(*f) + ": " + DispatchTable::argumentText(*f, index);
    std::string name = f ? table.functionText(*f) : table.className() + "." + member.toString().toStdString();
    // `index` counts from 0 and the text from 1. For an InvokeId with an id of 7 that the table
    // lacks and an index of 1, the result is the class name followed by ".7: argument 2".
    return name + ": argument " + std::to_string(index + 1);
}

QString classInterfaceXml() {
    return QString("<interface name=\"%1\"><method name=\"CreateInstance\"><arg name=\"iid\" type=\"s\" "
                   "direction=\"in\"/><arg name=\"object\" type=\"o\" direction=\"out\"/></method></interface>")
        .arg(BUS_CLASS_INTERFACE);
}

// The `in` types have to agree with the signatures answerObject compares with, `syav` for Invoke
// and `iyav` for InvokeId. This text is a description for clients; dispatching does not read it,
// so a change on one side must be made on the other.
QString dispatchInterfaceXml() {
    return QString("<interface name=\"%1\">"
                   "<method name=\"Invoke\"><arg name=\"member\" type=\"s\" direction=\"in\"/><arg name=\"kind\" "
                   "type=\"y\" direction=\"in\"/><arg name=\"args\" type=\"av\" direction=\"in\"/><arg "
                   "name=\"result\" type=\"v\" direction=\"out\"/><arg name=\"byRefOut\" type=\"av\" "
                   "direction=\"out\"/></method>"
                   "<method name=\"InvokeId\"><arg name=\"id\" type=\"i\" direction=\"in\"/><arg name=\"kind\" "
                   "type=\"y\" direction=\"in\"/><arg name=\"args\" type=\"av\" direction=\"in\"/><arg "
                   "name=\"result\" type=\"v\" direction=\"out\"/><arg name=\"byRefOut\" type=\"av\" "
                   "direction=\"out\"/></method>"
                   "<method name=\"IdsOfNames\"><arg name=\"names\" type=\"as\" direction=\"in\"/><arg "
                   "name=\"ids\" type=\"ai\" direction=\"out\"/></method>"
                   "<method name=\"TypeInfo\"><arg name=\"text\" type=\"s\" direction=\"out\"/></method>"
                   "<method name=\"Release\"><arg name=\"left\" type=\"u\" direction=\"out\"/></method>"
                   "</interface>")
        .arg(BUS_DISPATCH_INTERFACE);
}

QString enumeratorInterfaceXml() {
    return QString("<interface name=\"%1\"><method name=\"Next\"><arg name=\"count\" type=\"u\" "
                   "direction=\"in\"/><arg name=\"values\" type=\"av\" direction=\"out\"/></method>"
                   "<method name=\"Skip\"><arg name=\"count\" type=\"u\" direction=\"in\"/><arg name=\"done\" "
                   "type=\"b\" direction=\"out\"/></method><method name=\"Reset\"/>"
                   "<method name=\"Clone\"><arg name=\"copy\" type=\"o\" direction=\"out\"/></method>"
                   "</interface>")
        .arg(BUS_ENUMERATOR_INTERFACE);
}

// Goes by the text of the path alone: neither the object's existence nor the caller's hold on it
// is looked up, and both object interfaces are given. The answer fitted to a caller comes from
// answerStandard.
QString BusObject::introspect(const QString& path) const {
    if (path.startsWith(QString(BUS_ROOT_PATH) + "/Class/")) return classInterfaceXml();
    if (path.startsWith(QString(BUS_ROOT_PATH) + "/Object/")) return dispatchInterfaceXml() + enumeratorInterfaceXml();
    return {};
}

bool BusServer::startServing(const std::string& busName, std::string* why) {
    // Already serving counts as success, and the name passed in is then not looked at.
    if (serving_) return true;
    if (!connection_.isConnected()) {
        if (why) *why = "there is no session bus";
        return false;
    }
    // SubPath sends calls for all paths below the root to the one object, so classes and exported
    // objects need no registration of their own.
    if (!connection_.registerVirtualObject(BUS_ROOT_PATH, &object_, QDBusConnection::SubPath)) {
        if (why) *why = "the automation objects could not be exported";
        return false;
    }
    watcher_ = new QDBusServiceWatcher();
    watcher_->setConnection(connection_);
    watcher_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(watcher_, &QDBusServiceWatcher::serviceUnregistered,
                     [this](const QString& client) { keep({QDBusMessage(), client}); });
    // The name comes last, so that an activating client waits until the classes are there.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = connection_.interface()->registerService(
        QString::fromStdString(busName), QDBusConnectionInterface::QueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        if (why) *why = reply.error().message().toStdString();
        // The export is undone, since a later attempt has to register the same path again.
        connection_.unregisterObject(BUS_ROOT_PATH, QDBusConnection::UnregisterTree);
        return false;
    }
    busName_ = busName;
    serving_ = true;
    return true;
}

// Ends serving and empties the tables. With `drain`, callers still waiting get an error reply;
// without it their calls are dropped unanswered. Tickets already posted find nothing in `run` and
// do no harm.
void BusServer::stopServing(bool drain) {
    if (!serving_) return;
    serving_ = false;
    grace_.stop();
    // A retirement under way is forgotten here, with neither its `quit` nor its `keep` called.
    retiring_.reset();
    connection_.interface()->unregisterService(QString::fromStdString(busName_));
    connection_.unregisterObject(BUS_ROOT_PATH, QDBusConnection::UnregisterTree);
    delete watcher_;
    watcher_ = nullptr;
    for (auto& [ticket, p] : pending_)
        if (drain && p.message.type() == QDBusMessage::MethodCallMessage)
            connection_.send(p.message.createErrorReply(BUS_ERROR_NAME, "the server is shutting down"));
    pending_.clear();
    objects_.clear();
    serialOf_.clear();
}

void BusServer::reloadConfig() {
    if (!connection_.isConnected()) return;
    QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "ReloadConfig");
    // Blocks for up to 10 seconds until the daemon has answered; the answer itself is not looked
    // at. This works whether or not the server is serving.
    connection_.call(m, QDBus::Block, 10000);
}

// Departures do not count, because nobody waits for an answer to them and they should not hold up
// a retirement.
bool BusServer::callsWaiting() const {
    for (const auto& [ticket, p] : pending_)
        if (p.goneClient.isEmpty()) return true;
    return false;
}

// The names go before anything else: a client that finds them free has the bus start another
// program, and one whose call came first is served here. The quit comes after the grace.
void BusServer::retireNow(Retirement how) {
    // A second request during the grace is dropped; the first one stays in force with its timer.
    if (retiring_) return;
    // Checked before the name is given up: a waiting call or a program that is not idle ends the
    // attempt at once, and nothing on the bus has changed.
    if (callsWaiting() || !how.idle()) return how.keep();
    if (!serving_) return how.quit(); // nobody can reach it
    connection_.interface()->unregisterService(QString::fromStdString(busName_));
    withdrawExchangeNames();
    // From here on `arrived` sees a retirement and cancels it with the first call. The object tree
    // stays registered, which is what lets calls by unique name come in during the grace.
    retiring_ = std::move(how);
    grace_.start(GRACE_MS);
}

// The names come back only while nobody took them: a program the bus started meanwhile
// keeps both, and ours answers by the unique name the caller used until it retires again.
void BusServer::reclaim() {
    // Otherwise the timer could fire later for a retirement that is already cancelled.
    grace_.stop();
    // Taken out and emptied before the bus is asked, so that a call arriving from now on does not
    // reclaim a second time.
    Retirement how = std::move(*retiring_);
    retiring_.reset();
    // Not queued this time, unlike at the start. A name held by another program also gives a valid
    // reply, so the value has to be compared too; the exchange names are taken back only if this
    // one was.
    QDBusReply<QDBusConnectionInterface::RegisterServiceReply> taken = connection_.interface()->registerService(
        QString::fromStdString(busName_), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (taken.isValid() && taken.value() == QDBusConnectionInterface::ServiceRegistered) reclaimExchangeNames();
    how.keep();
}

void BusServer::graceEnded() {
    if (!retiring_) return;
    // Idleness is asked again because it may have changed during the 1000 ms since retireNow.
    if (callsWaiting() || !retiring_->idle()) return reclaim();
    // Moved into a local, so it outlives `retiring_` even if `quit` leads to stopServing, which
    // resets that member.
    Retirement how = std::move(*retiring_);
    retiring_.reset();
    how.quit();
}

void BusServer::run(uint64_t ticket) {
    auto it = pending_.find(ticket);
    // The ticket is unknown when stopServing has emptied the table since it was posted.
    if (it == pending_.end()) return;
    Pending p = std::move(it->second);
    // Removed before the work starts: the running call no longer counts as waiting, and a
    // stopServing reached from inside it cannot answer it a second time.
    pending_.erase(it);
    if (!p.goneClient.isEmpty()) {
        dropClient(p.goneClient);
        return;
    }
    if (!admitted(p.message)) {
        connection_.send(p.message.createErrorReply(ACCESS_DENIED,
                                                    "calls are taken only from the user's own processes"));
        return;
    }
    if (tracing_) trace(p.message);
    // Watched from its first admitted call on, before `answer` can give it a reference, so that
    // its leaving is reported and its references can be dropped.
    if (watcher_ && !watcher_->watchedServices().contains(p.message.service()))
        watcher_->addWatchedService(p.message.service());
    answer(p.message);
}

// Opt-in (TARVEK_BUS_TRACE): one line a call. A busy client makes hundreds of thousands.
void BusServer::trace(const QDBusMessage& call) {
    // `peers_` has an entry by now, since `run` calls `admitted` first.
    std::string line = "bus call from " + peers_[call.service()] + ": " + call.path().toStdString() + " " +
                       call.member().toStdString();
    // Invoke's first argument is the member's name and is worth logging; for InvokeId the line
    // ends with the method.
    if (call.member() == "Invoke" && !call.arguments().isEmpty()) line += " " + call.arguments()[0].toString().toStdString();
    writeBusLog(line);
}

void BusServer::logRefusal(const QDBusMessage& call, const char* why) {
    auto known = peers_.find(call.service());
    // The text stored at the first contact saves asking the bus again, and still names the process
    // if the peer has left since.
    std::string peer = known != peers_.end() ? known->second : busPeerText(connection_, call.service());
    writeBusLog("bus call refused from " + peer + ": " + call.path().toStdString() + " " + call.member().toStdString() +
                ": " + why);
}

// Each client is asked about once and goes to the log then: its name and process, and
// whether it was refused.
bool BusServer::admitted(const QDBusMessage& call) {
    auto it = clients_.find(call.service());
    if (it != clients_.end()) {
        // The first refusal is logged below as part of the client's own line; later calls of the
        // same client are logged here one by one.
        if (!it->second) logRefusal(call, "not the user's own process");
        return it->second;
    }
    bool ok = busPeerIsOwnUser(connection_, call.service());
    // The answer can be kept under the unique name because the bus does not give such a name to
    // another connection while it runs.
    clients_[call.service()] = ok;
    std::string peer = busPeerText(connection_, call.service());
    peers_[call.service()] = peer;
    writeBusLog("bus client " + peer + (ok ? "" : " refused: not the user's own process"));
    return ok;
}

// Takes back all of a client's references at once, however many it held. With counts of 2 for the
// leaving client and 1 for another, the object stays with a total of 1; with the leaving client
// alone it goes.
void BusServer::dropClient(const QString& client) {
    clients_.erase(client);
    peers_.erase(client);
    if (watcher_) watcher_->removeWatchedService(client);
    for (auto it = objects_.begin(); it != objects_.end();) {
        it->second.counts.erase(client);
        if (it->second.total() == 0) {
            // Erased first, because the key is the address held in the entry that the next line
            // destroys.
            serialOf_.erase(it->second.object.get());
            // `erase` returns the following entry, so the loop must not advance again in this
            // branch.
            it = objects_.erase(it);
        } else {
            ++it;
        }
    }
}

// Answers a failed call with one text holding code, source and description. All failures sent here
// share one error name, so the code can be told from the text alone.
void BusServer::replyError(const QDBusMessage& call, ResultCode code, const std::string& fallback) {
    std::optional<ErrorRecord> record = takeErrorRecord();
    std::string source = record && !record->source.empty() ? record->source : "Tarvek";
    // A record takes precedence over `fallback` even when its description is empty; the
    // description then comes from the code below.
    std::string description = record ? record->description : fallback;
    if (description.empty()) {
        switch (code) {
        case result::NotImplemented: description = "not implemented"; break;
        case result::TypeMismatch: description = "type mismatch"; break;
        case result::BadParamCount: description = "wrong number of arguments"; break;
        case result::ParamNotOptional: description = "a required argument is missing"; break;
        case result::MemberNotFound:
        case result::UnknownName: description = "no such member"; break;
        case result::ClassNotAvailable: description = "this class cannot be created"; break;
        case result::NoInterface: description = "no such interface"; break;
        case result::OutOfMemory: description = "out of memory"; break;
        default: description = "the call failed"; break;
        }
    }
    char head[16];
    // Padded to eight digits, so a code of 5 would read 0x00000005. That is 10 characters and the
    // closing zero, which fits the buffer.
    std::snprintf(head, sizeof head, "0x%08X", static_cast<uint32_t>(code));
    connection_.send(call.createErrorReply(BUS_ERROR_NAME, QString::fromStdString(std::string(head) + " " + source +
                                                                                   ": " + description)));
}

// Gives the client one more reference to the object and returns its path. An object keeps one
// serial for all clients: handed twice to one and once to another, it has one path and counts of 2
// and 1. Each hand-out needs a Release of its own.
QDBusObjectPath BusServer::exportFor(const ObjectRef& object, const QString& client) {
    // An object path on the bus cannot be empty, so the root path stands for no object, and
    // nothing is counted.
    if (!object) return QDBusObjectPath("/");
    auto known = serialOf_.find(object.get());
    uint64_t serial = known != serialOf_.end() ? known->second : ++lastSerial_;
    Exported& entry = objects_[serial];
    entry.object = object;
    object->handedOut();
    ++entry.counts[client];
    serialOf_[object.get()] = serial;
    return QDBusObjectPath(QString("%1/Object/%2").arg(BUS_ROOT_PATH).arg(serial));
}

ObjectRef BusServer::objectAt(const QString& path, const QString& client, bool& denied) const {
    QString prefix = QString(BUS_ROOT_PATH) + "/Object/";
    if (!path.startsWith(prefix)) return {}; // not ours: "some other object"
    bool ok = false;
    // `ok` turns false for a rest that is empty, has other characters in it or is too large for 64
    // bits; such a path finds nothing.
    uint64_t serial = path.mid(prefix.size()).toULongLong(&ok);
    auto it = ok ? objects_.find(serial) : objects_.end();
    if (it == objects_.end()) return {};
    if (!it->second.heldBy(client)) {
        // Set but never cleared here, so the caller starts it at false and can test it once after
        // many lookups. An unknown serial leaves it alone.
        denied = true;
        return {};
    }
    return it->second.object;
}

// What a path offers the caller: the class objects, and of the objects only the caller's.
void BusServer::answerStandard(const QDBusMessage& call) {
    const QString root = BUS_ROOT_PATH;
    const QString path = call.path();
    QString interfaces;
    QStringList children;
    if (path == root) {
        children = {"Class", "Object"};
    } else if (path == root + "/Class") {
        for (const std::string& id : classObjectIds()) children << QString::fromStdString(classObjectName(id));
    } else if (path == root + "/Object") {
        for (const auto& [serial, entry] : objects_)
            if (entry.heldBy(call.service())) children << QString::number(serial);
    } else if (const QString classes = root + "/Class/"; path.startsWith(classes)) {
        // A name that is no class leaves `interfaces` empty, as an unknown object does below.
        if (!classObjectIdNamed(path.mid(classes.size()).toStdString()).empty()) interfaces = classInterfaceXml();
    } else if (path.startsWith(root + "/Object/")) {
        // Not read afterwards: another client's object is described just like one that does not
        // exist.
        bool denied = false;
        if (ObjectRef object = objectAt(path, call.service(), denied)) {
            interfaces = dispatchInterfaceXml();
            if (dynamic_cast<ValueEnumerator*>(object.get())) interfaces += enumeratorInterfaceXml();
        }
    }
    answerStandardCall(connection_, call, interfaces, children);
}

void BusServer::answer(const QDBusMessage& call) {
    if (isStandardCall(call)) return answerStandard(call);
    QString path = call.path();
    QString classPrefix = QString(BUS_ROOT_PATH) + "/Class/";
    QString objectPrefix = QString(BUS_ROOT_PATH) + "/Object/";
    // Any other member on a class path falls through to the object lookup, where `ok` stays false,
    // and is answered as an unknown object.
    if (path.startsWith(classPrefix) && call.member() == "CreateInstance") {
        std::string classId = classObjectIdNamed(path.mid(classPrefix.size()).toStdString());
        std::string iid = call.arguments().value(0).toString().toStdString();
        ObjectRef made;
        ResultCode code = classId.empty() ? result::ClassNotAvailable : createLocal(classId, iid, made);
        if (failed(code)) return replyError(call, code);
        // exportFor gives the caller the first reference to the new object, which keeps it until
        // Release or departure.
        connection_.send(call.createReply(QVariant::fromValue(exportFor(made, call.service()))));
        return;
    }
    bool ok = false;
    uint64_t serial = path.startsWith(objectPrefix) ? path.mid(objectPrefix.size()).toULongLong(&ok) : 0;
    auto it = ok ? objects_.find(serial) : objects_.end();
    if (it == objects_.end()) {
        connection_.send(call.createErrorReply("org.freedesktop.DBus.Error.UnknownObject", "no such object: " + path));
        return;
    }
    // Here the caller is told that the object is another's, and the attempt is logged, unlike in
    // answerStandard.
    if (!it->second.heldBy(call.service())) {
        logRefusal(call, "the object belongs to another client");
        connection_.send(call.createErrorReply(ACCESS_DENIED,
                                               "the object belongs to another client: " + path));
        return;
    }
    answerObject(call, it->second, serial);
}

void BusServer::answerObject(const QDBusMessage& call, Exported& entry, uint64_t serial) {
    ObjectRef object = entry.object; // keeps it alive through the call
    const QString member = call.member();
    const QList<QVariant> args = call.arguments();
    bool denied = false;
    auto objectOf = [this, &call, &denied](const QString& p) { return objectAt(p, call.service(), denied); };
    // Any object written into a reply passes through here and so adds a reference for the caller.
    auto pathOf = [this, &call](const ObjectRef& o) { return exportFor(o, call.service()); };
    // An enumerator is also a dispatch object: its four methods are picked out by interface and
    // name, and all other calls go on to the branches below.
    if (auto* e = dynamic_cast<ValueEnumerator*>(object.get())) {
        for (const char* name : {"Next", "Skip", "Reset", "Clone"})
            if (isCallOf(call, BUS_ENUMERATOR_INTERFACE, QString::fromLatin1(name))) return answerEnumerator(call, *e);
    }
    if (member == "Release") {
        uint32_t& count = entry.counts[call.service()];
        if (count > 0) --count;
        if (count == 0) entry.counts.erase(call.service());
        // The reply gives the references of all clients, not the caller's own. If two clients hold
        // one each, the first Release answers 1 and the object stays; the second answers 0 and
        // removes it. `left` is a copy because `entry` dies with the erase.
        uint32_t left = entry.total();
        if (left == 0) {
            serialOf_.erase(object.get());
            objects_.erase(serial);
        }
        connection_.send(call.createReply(QVariant::fromValue(left)));
        return;
    }
    if (member == "TypeInfo") {
        connection_.send(call.createReply(QString::fromStdString(describeInterface(object->interfaceInfo()))));
        return;
    }
    if (member == "IdsOfNames") {
        QList<int> ids;
        // An unknown name gives -1 in its place, so the ids match the names by position.
        for (const QString& name : args.value(0).toStringList())
            ids.append(idOfMember(object->interfaceInfo(), name.toStdString()).value_or(-1));
        connection_.send(call.createReply(QVariant::fromValue(ids)));
        return;
    }
    if (member == "Invoke" || member == "InvokeId") {
        // The kind is a byte: any other type, a text among them, would pass as some kind.
        const QString want = member == "Invoke" ? QStringLiteral("syav") : QStringLiteral("iyav");
        // Also what makes the plain indexing of `args` below valid: past this test there are
        // exactly three arguments of known types.
        if (call.signature() != want) {
            connection_.send(call.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs",
                                                   member + " takes (" + want + "), not (" + call.signature() + ")"));
            return;
        }
        std::vector<Value> values;
        std::string why;
        ResultCode code = argumentsFromBus(args[2], objectOf, values, &why);
        // Tested before `code`, because a foreign object is converted to a null one without an
        // error; the flag is the only sign of it.
        if (denied) {
            logRefusal(call, "an argument is an object of another client");
            connection_.send(call.createErrorReply(ACCESS_DENIED,
                                                   "an argument is an object of another client"));
            return;
        }
        Value resultValue;
        uint8_t kind = args[1].value<uchar>();
        // An error record left by earlier work would otherwise be reported by replyError as this
        // call's.
        clearErrorRecord();
        if (failed(code)) // the arguments before the one refused were read
            setErrorRecord({object->interfaceInfo().iid, "",
                            argumentText(object->table(), call, kind, values.size()) + " " + why});
        if (!failed(code)) {
            code = member == "Invoke"
                       ? object->table().invokeNamed(*object.get(), args[0].toString().toStdString(), kind, values, resultValue)
                       : object->table().invoke(*object.get(), args[0].toInt(), kind, values, resultValue);
        }
        if (failed(code)) return replyError(call, code);
        QList<QDBusVariant> byRefOut; // the arguments a member wrote back, in order
        // Arguments not passed by reference leave no gap: of three arguments with the second alone
        // by reference, the list has one entry, and the caller has to know which it was.
        for (const Value& v : values)
            if (v.byRef) byRefOut.append(toBus(v.deref(), pathOf));
        QList<QVariant> reply{QVariant::fromValue(toBus(resultValue, pathOf)), QVariant::fromValue(byRefOut)};
        connection_.send(call.createReply(reply));
        return;
    }
    connection_.send(call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "no such method: " + member));
}

void BusServer::answerEnumerator(const QDBusMessage& call, ValueEnumerator& e) {
    auto pathOf = [this, &call](const ObjectRef& o) { return exportFor(o, call.service()); };
    const QString member = call.member();
    if (member == "Next") {
        QList<QDBusVariant> out;
        // A missing count reads as 0. Objects among the values become references the caller has to
        // release.
        for (const Value& v : e.next(call.arguments().value(0).toUInt())) out.append(toBus(v, pathOf));
        connection_.send(call.createReply(QVariant::fromValue(out)));
    } else if (member == "Skip") {
        connection_.send(call.createReply(QVariant::fromValue(e.skip(call.arguments().value(0).toUInt()))));
    } else if (member == "Reset") {
        e.reset();
        connection_.send(call.createReply());
    } else if (member == "Clone") {
        // The copy is exported like any other object and needs its own Release.
        connection_.send(call.createReply(QVariant::fromValue(exportFor(e.clone(), call.service()))));
    } else {
        connection_.send(call.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "no such method"));
    }
}

} // namespace

// Makes the server without exporting anything or asking for a name; startServing does that. There
// can be one at a time, since the constructor takes over the call runner and the destructor clears
// it.
std::unique_ptr<ServerTransport> makeBusTransport() { return std::make_unique<BusServer>(); }

} // namespace platform
