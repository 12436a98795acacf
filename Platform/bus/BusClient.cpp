// The client's side of the bus: creating objects by class id (the bus starts the server
// when its name has no owner), calling members of remote objects, and waiting for a name.
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusValues.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

namespace platform {

namespace {

// QDBusConnection is a light handle, so each call returns another handle to the same shared
// session connection.
QDBusConnection bus() { return QDBusConnection::sessionBus(); }

// A failing reply's code and text: the server's own errors carry their code first.
ResultCode failureOf(const QDBusMessage& reply, std::string* error) {
    std::string text = reply.errorMessage().toStdString();
    // The server's own error text is passed on unchanged; for other errors the bus error name goes
    // in front, since the text alone may not tell what kind of failure it was.
    if (error) *error = reply.errorName() == BUS_ERROR_NAME ? text : reply.errorName().toStdString() + ": " + text;
    // Base 16 accepts the 0x prefix and parsing stops at the first character that is no hex digit,
    // so a message may follow the code. A text starting with 0x80020005 becomes -2147352571, which
    // is TypeMismatch and negative as failed() expects. Without such a prefix the caller gets
    // ServerFailed.
    if (reply.errorName() == BUS_ERROR_NAME && text.starts_with("0x"))
        return static_cast<ResultCode>(std::strtoul(text.c_str(), nullptr, 16));
    return result::ServerFailed;
}

// The path "/" stands for no object, matching what invoke sends for an empty reference, so a null
// object survives the trip in both directions.
ObjectRef remoteAt(const std::string& service, const QString& path) {
    if (path.isEmpty() || path == "/") return {};
    return ObjectRef(new RemoteObject(service, path.toStdString()));
}

QDBusMessage callOf(const std::string& service, const std::string& path, const char* interface, const char* member) {
    return QDBusMessage::createMethodCall(QString::fromStdString(service), QString::fromStdString(path), interface,
                                          member);
}

} // namespace

bool startBusClient(int argc, char** argv) {
    // QCoreApplication keeps a reference to the argument count, so it must outlive this call; the
    // static provides that. The application made here is never deleted, and `argv` has to stay
    // valid as long as it lives.
    static int args = argc;
    if (!QCoreApplication::instance()) new QCoreApplication(args, argv);
    registerBusTypes();
    return bus().isConnected();
}

ResultCode RemoteObject::invoke(const std::string& member, uint8_t kind, const std::vector<Value>& args,
                                Value& result, std::string* error) {
    // Cleared first, so a failed call never leaves an earlier result behind.
    result = Value();
    // Only the path travels, not the service name, which is why object arguments must belong to
    // this same server. An object that is not remote is sent as "/", just like a null one.
    auto pathOf = [](const ObjectRef& o) {
        auto* remote = dynamic_cast<RemoteObject*>(o.get());
        return QDBusObjectPath(remote ? QString::fromStdString(remote->path()) : QString("/"));
    };
    QList<QDBusVariant> list;
    for (const Value& v : args) list.append(toBus(v, pathOf));
    QDBusMessage call = callOf(service_, path_, BUS_DISPATCH_INTERFACE, "Invoke");
    call << QString::fromStdString(member) << QVariant::fromValue(uchar(kind)) << QVariant::fromValue(list);
    // Block waits without running the event loop, so this thread handles no timers or incoming
    // events until the reply or the timeout.
    QDBusMessage reply = bus().call(call, QDBus::Block, BUS_CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage) return failureOf(reply, error);
    std::string service = service_;
    // Objects in the result are bound to the service that answered. The conversion's own code is
    // returned, so a call the server completed can still fail here.
    return fromBus(reply.arguments().value(0), [&](const QString& p) { return remoteAt(service, p); }, result);
}

// RemoteObject has no destructor that sends this, so dropping the last ObjectRef does not tell the
// server; the caller has to. `left` is written only on success.
ResultCode RemoteObject::releaseRemote(uint32_t* left) {
    QDBusMessage reply = bus().call(callOf(service_, path_, BUS_DISPATCH_INTERFACE, "Release"), QDBus::Block,
                                    BUS_CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage) return failureOf(reply, nullptr);
    if (left) *left = reply.arguments().value(0).toUInt();
    return result::Ok;
}

std::string RemoteObject::typeInfo() {
    QDBusMessage reply = bus().call(callOf(service_, path_, BUS_DISPATCH_INTERFACE, "TypeInfo"), QDBus::Block,
                                    BUS_CALL_TIMEOUT_MS);
    return reply.arguments().value(0).toString().toStdString();
}

// All remote objects share this one description whatever their real class; members are reached by
// name through invoke, not through the table built from it.
const InterfaceInfo& RemoteObject::interfaceInfo() const {
    static const InterfaceInfo info{"Remote", "", "An object of another process", true, {}};
    return info;
}

const DispatchTable& RemoteObject::table() const {
    static const DispatchTable table(interfaceInfo());
    return table;
}

ResultCode createRemote(const std::string& classId, const std::string& iid, ObjectRef& made, std::string* error) {
    // A class without a bus name gives an empty service here, which createRemoteAt turns into
    // ClassNotRegistered.
    return createRemoteAt(busNameOfClass(classId), classId, iid, made, error);
}

ResultCode createRemoteAt(const std::string& service, const std::string& classId, const std::string& iid,
                          ObjectRef& made, std::string* error) {
    // Dropped before anything can fail, so after a failing code `made` is empty rather than the
    // caller's previous object.
    made.reset();
    const std::string name = classNameOfClass(classId);
    if (service.empty() || name.empty()) {
        if (error) *error = "the class " + classId + " is not registered";
        return result::ClassNotRegistered;
    }
    QDBusMessage call = callOf(service, std::string(BUS_ROOT_PATH) + "/Class/" + name, BUS_CLASS_INTERFACE,
                               "CreateInstance");
    call << QString::fromStdString(iid);
    QDBusMessage reply = bus().call(call, QDBus::Block, BUS_CALL_TIMEOUT_MS);
    if (reply.type() != QDBusMessage::ReplyMessage) return failureOf(reply, error);
    made = remoteAt(service, reply.arguments().value(0).value<QDBusObjectPath>().path());
    // A successful reply carrying the path "/" or none yields no object and so gives Fail; `error`
    // is not written in that case.
    return made ? result::Ok : result::Fail;
}

bool busNameHasOwner(const std::string& name) {
    // A query that itself fails counts as no owner. This needs the connection that startBusClient
    // makes.
    QDBusReply<bool> reply = bus().interface()->isServiceRegistered(QString::fromStdString(name));
    return reply.isValid() && reply.value();
}

bool waitForBusName(const std::string& name, int64_t timeoutMs, bool gone) {
    QDBusServiceWatcher watcher(QString::fromStdString(name), bus(),
                                gone ? QDBusServiceWatcher::WatchForUnregistration
                                     : QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The timer also bounds the loop below: each quit leads to a fresh look at the name, so a
    // change that was undone again just resumes the wait for the time left.
    timer.start(static_cast<int>(timeoutMs));
    // The watcher is in place before the state is read, so no change can slip between.
    while (busNameHasOwner(name) == gone && timer.isActive()) loop.exec();
    // Asked once more rather than judged by the timer, so a name that changed right at the
    // deadline still counts as success.
    return busNameHasOwner(name) != gone;
}

std::string busUniqueName() { return bus().baseService().toStdString(); }

} // namespace platform
