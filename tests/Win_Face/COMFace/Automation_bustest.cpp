// The program as an automation server on a private session bus (run through
// tests/support/with-bus.sh): registration, activation by class id, the members read over
// the bus, the one class that can be created, the log of callers, a client that dies
// holding objects, callers that arrive at the idle deadline, a list of many node paths and
// calls of the wrong shape. Every wait is on a bus event or a process, with generous
// limits; only the idle race times its arrivals, on purpose.
#include "tests/support/RunAndWait.h"
#include "Platform/bus/Bus.h"
#include "Win_Face/COMFace/ComIds.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

constexpr int64_t PATIENCE_MS = 60000;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- Calls as a plain proxy makes them

const QString APPLICATION_CLASS = "/org/tarvek/Automation/Class/Application";

QDBusMessage busCall(const QString& dest, const QString& path, const QString& interface, const QString& member,
                     const QList<QVariant>& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(dest, path, interface, member);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, PATIENCE_MS);
}

QDBusMessage daemonCall(const QString& member, const QList<QVariant>& args) {
    return busCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member, args);
}

// "" for a reply, else the error's name and text.
std::string errorOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}

QList<QVariant> invokeArgs(const QString& member, uint8_t kind, const QList<QDBusVariant>& args = {}) {
    return {member, QVariant::fromValue(uchar(kind)), QVariant::fromValue(args)};
}

// The owner of the server's name, started when there is none, as python-dbus looks it up
// for each new proxy.
QString ownerOfServer() {
    const QString name = comids_fc::BUS_NAME;
    QDBusMessage owner = daemonCall("GetNameOwner", {name});
    if (owner.type() == QDBusMessage::ReplyMessage) return owner.arguments().value(0).toString();
    daemonCall("StartServiceByName", {name, 0u});
    return daemonCall("GetNameOwner", {name}).arguments().value(0).toString();
}

// Servers the bus starts from now on get this in their environment ("" takes it away).
void setServerEnvironment(const QString& name, const QString& value) {
    QMap<QString, QString> env{{name, value}};
    ASSERT_EQ(errorOf(daemonCall("UpdateActivationEnvironment", {QVariant::fromValue(env)})), "");
}

class AutomationBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int status = RunAndWait({TARVEK_PROGRAM, "-RegServer"});
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);
        ASSERT_FALSE(busNameHasOwner(comids_fc::BUS_NAME)); // a registration run serves nobody
    }
    Value get(const ObjectRef& o, const char* member) {
        Value v;
        std::string error;
        EXPECT_EQ(static_cast<RemoteObject*>(o.get())->invoke(member, Get, {}, v, &error), result::Ok) << error;
        return v;
    }
    ObjectRef method(const ObjectRef& o, const char* member, std::vector<Value> args, std::string* error = nullptr) {
        Value v;
        ResultCode code = static_cast<RemoteObject*>(o.get())->invoke(member, Method, args, v, error);
        return failed(code) ? ObjectRef() : v.object;
    }
    static void release(const ObjectRef& o) { static_cast<RemoteObject*>(o.get())->releaseRemote(); }
};

TEST_F(AutomationBusTest, RegistrationLeavesTheServiceFileAndTheKeys) {
    std::string data = std::getenv("XDG_DATA_HOME");
    EXPECT_TRUE(std::filesystem::exists(data + "/dbus-1/services/org.tarvek.Tarvek.service"));
    EXPECT_EQ(busNameOfClass(comids_fc::CLSID_Application), comids_fc::BUS_NAME);
    EXPECT_EQ(classNameOfClass(comids_fc::CLSID_BNode), "BNode");
}

TEST_F(AutomationBusTest, ActivationByClassIdStartsAServerForTheClient) {
    size_t logged = readFile(std::getenv("TARVEK_BUS_LOG")).size(); // what servers before this one wrote
    ObjectRef app, second, streamer;
    std::string error;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app, &error), result::Ok) << error;
    EXPECT_EQ(get(app, "Visible").integer, 0);     // started minimised
    EXPECT_EQ(get(app, "UserControl").integer, 0); // and by automation
    EXPECT_EQ(createRemote(comids_fc::CLSID_Streamer, "", streamer, &error), result::ClassNotAvailable) << error;

    // A second Application is another object of the same program.
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", second, &error), result::Ok) << error;
    EXPECT_NE(static_cast<RemoteObject*>(app.get())->path(), static_cast<RemoteObject*>(second.get())->path());
    ObjectRef one = method(app, "NewBNet", {Value::utf8("One")});
    ObjectRef two = method(second, "NewBNet", {Value::utf8("Two")});
    ASSERT_TRUE(one && two);
    EXPECT_FALSE(method(two, "NewNode", {Value::utf8("bad name!"), Value::int32(2), Value::int32(0)}, &error));
    EXPECT_EQ(error.rfind("0x", 0), 0u);
    EXPECT_NE(error.find("Tarvek.BNet.1: BNet.NewNode: "), std::string::npos) << error;

    // The log names each client once, not each of its calls.
    std::string log = readFile(std::getenv("TARVEK_BUS_LOG")).substr(logged);
    std::string client = "bus client " + busUniqueName() + " pid " + std::to_string(getpid()) + "\n";
    size_t at = log.find(client);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(client, at + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("NewBNet"), std::string::npos) << log;

    for (const ObjectRef& o : {app, second, one, two}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true)); // the server quits once let go
}

TEST_F(AutomationBusTest, AClientThatDiesHoldingObjectsHasThemFreed) {
    pid_t child = 0;
    int status = RunAndWait({"/proc/self/exe", "--abort-client"}, &child);
    auto died = std::chrono::steady_clock::now();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    ASSERT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
    auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - died);
    EXPECT_GE(idle.count(), 4000); // the server waited for its idle time before it quit
}

// The client of the last test: it creates objects and dies without letting them go.
[[noreturn]] void abortingClient(int argc, char** argv) {
    startBusClient(argc, argv);
    ObjectRef app;
    if (failed(createRemote(comids_fc::CLSID_Application, "", app))) std::_Exit(2);
    Value net;
    static_cast<RemoteObject*>(app.get())->invoke("NewBNet", Method, {Value::utf8("Held")}, net);
    std::abort();
}

// From the moment a server decides to quit, a caller is served by it or finds the name
// free for the next one. Each trial comes back at about the idle deadline (a spread of
// arrivals around it, mostly early: the server's own delay puts its quit a little after the
// deadline, and a late arrival costs the start of another server), half of them by the
// name and half by its owner's unique name, as plain proxies call.
TEST_F(AutomationBusTest, ACallerAtTheIdleDeadlineIsServedOrFindsTheNameFree) {
    constexpr int IDLE_MS = 300, TRIALS = 200;
    setServerEnvironment("TARVEK_IDLE_MS", QString::number(IDLE_MS));
    std::vector<std::string> faults;
    for (int trial = 0; trial < TRIALS && faults.size() < 5; ++trial) {
        const bool byOwner = trial % 2 == 1;
        auto dest = [&] { return byOwner ? ownerOfServer() : QString(comids_fc::BUS_NAME); };
        QDBusMessage made = busCall(dest(), APPLICATION_CLASS, BUS_CLASS_INTERFACE, "CreateInstance", {QString()});
        std::string fault = errorOf(made);
        QString path = made.arguments().value(0).value<QDBusObjectPath>().path();
        if (fault.empty()) fault = errorOf(busCall(dest(), path, BUS_DISPATCH_INTERFACE, "Invoke", invokeArgs("Version", Get)));
        if (fault.empty()) fault = errorOf(busCall(dest(), path, BUS_DISPATCH_INTERFACE, "Release"));
        if (!fault.empty()) faults.push_back("trial " + std::to_string(trial) + ": " + fault);
        // The server's idle time began with the release: come back about when it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_MS + (trial * 7) % 25 - 18));
    }
    setServerEnvironment("TARVEK_IDLE_MS", "");
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// A list made of many node paths costs about what a list of as many nulls costs (walked
// whole, then refused as entries that are no node): each path is found in constant time, so
// one client's long list holds nobody else up for long.
TEST_F(AutomationBusTest, AListOfManyNodePathsCostsAboutWhatAsManyNullsCost) {
    constexpr int COUNT = 40000;
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    ObjectRef net = method(app, "NewBNet", {Value::utf8("Many")});
    ObjectRef node = method(net, "NewNode", {Value::utf8("A"), Value::int32(2), Value::int32(0)});
    ASSERT_TRUE(net && node);
    const QString netPath = QString::fromStdString(static_cast<RemoteObject*>(net.get())->path());
    const QString nodePath = QString::fromStdString(static_cast<RemoteObject*>(node.get())->path());
    auto listOf = [&](const QVariant& entries, double& seconds, bool nodes) {
        auto start = std::chrono::steady_clock::now();
        QDBusMessage made = busCall(comids_fc::BUS_NAME, netPath, BUS_DISPATCH_INTERFACE, "Invoke",
                                    invokeArgs("NewNodeList", Method, {QDBusVariant(entries)}));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!nodes) {
            EXPECT_NE(errorOf(made).find("contains a different type"), std::string::npos) << errorOf(made);
            return 0;
        }
        EXPECT_EQ(errorOf(made), "");
        QString list = made.arguments().value(0).value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
        QDBusMessage count =
            busCall(comids_fc::BUS_NAME, list, BUS_DISPATCH_INTERFACE, "Invoke", invokeArgs("Count", Get));
        busCall(comids_fc::BUS_NAME, list, BUS_DISPATCH_INTERFACE, "Release");
        return count.arguments().value(0).value<QDBusVariant>().variant().toInt();
    };
    QList<QDBusVariant> nulls;
    QList<QDBusObjectPath> paths;
    for (int i = 0; i < COUNT; ++i) {
        nulls.append(QDBusVariant(QVariant::fromValue(uchar(1))));
        paths.append(QDBusObjectPath(nodePath));
    }
    double nullSeconds = 0, pathSeconds = 0;
    listOf(QVariant::fromValue(nulls), nullSeconds, false);
    EXPECT_EQ(listOf(QVariant::fromValue(paths), pathSeconds, true), COUNT);
    // Generous against a loaded machine; a cost that grows with the square of the count
    // takes hundreds of times longer.
    EXPECT_LT(pathSeconds, 10 * nullSeconds + 2.0) << "nulls " << nullSeconds << " s, paths " << pathSeconds << " s";
    for (const ObjectRef& o : {app, net, node}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// A for-each over a list, as a client's language makes it: _NewEnum gives an enumerator
// whose Next hands out the list's nodes in order, then nothing; Reset starts it again, Skip
// passes over nodes and a Clone goes on from where it was made.
TEST_F(AutomationBusTest, TheListsEnumeratorWalksItsNodesAndStartsAgain) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    ObjectRef net = method(app, "NewBNet", {Value::utf8("Walked")});
    ASSERT_TRUE(net);
    std::vector<ObjectRef> held{app, net};
    for (const char* name : {"A", "B", "C"})
        held.push_back(method(net, "NewNode", {Value::utf8(name), Value::int32(2), Value::int32(0)}));
    ObjectRef nodes = get(net, "Nodes").object;
    ObjectRef walker = get(nodes, "_NewEnum").object;
    ASSERT_TRUE(nodes && walker);
    held.insert(held.end(), {nodes, walker});
    // The names of the nodes the next call of Next(count) hands out.
    auto next = [&](const ObjectRef& e, int32_t count) {
        Value got;
        std::string error, names;
        EXPECT_EQ(static_cast<RemoteObject*>(e.get())->invoke("Next", Method, {Value::int32(count)}, got, &error), result::Ok)
            << error;
        for (const Value& v : got.items ? got.items->values : std::vector<Value>{}) {
            names += toUtf8(get(v.object, "Name").text);
            held.push_back(v.object);
        }
        return names;
    };
    EXPECT_EQ(next(walker, 1), "A");
    EXPECT_EQ(next(walker, 1), "B");
    EXPECT_EQ(next(walker, 1), "C");
    EXPECT_EQ(next(walker, 1), "");
    EXPECT_FALSE(method(walker, "Reset", {}));
    EXPECT_EQ(next(walker, 3), "ABC");
    method(walker, "Reset", {});
    Value skipped;
    ASSERT_EQ(static_cast<RemoteObject*>(walker.get())->invoke("Skip", Method, {Value::int32(1)}, skipped), result::Ok);
    EXPECT_TRUE(skipped.isTrue());
    ObjectRef copy = method(walker, "Clone", {});
    ASSERT_TRUE(copy);
    held.push_back(copy);
    EXPECT_EQ(next(walker, 5), "BC");
    EXPECT_EQ(next(copy, 5), "BC");
    for (const ObjectRef& o : held) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// A byte member answers a byte and says so; a value out of its parameter's range names the
// parameter and its type; a call whose kind is not a byte is refused, not taken as a kind.
TEST_F(AutomationBusTest, ByteMembersAndCallsOfTheWrongShape) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    const QString path = QString::fromStdString(static_cast<RemoteObject*>(app.get())->path());
    auto invoke = [&](const QList<QVariant>& args) {
        return busCall(comids_fc::BUS_NAME, path, BUS_DISPATCH_INTERFACE, "Invoke", args);
    };
    QDBusMessage got = invoke(invokeArgs("MissingDataChar", Get));
    ASSERT_EQ(errorOf(got), "");
    QVariant value = got.arguments().value(0).value<QDBusVariant>().variant();
    EXPECT_EQ(value.metaType(), QMetaType::fromType<uchar>());
    EXPECT_EQ(value.value<uchar>(), '*');
    EXPECT_NE(static_cast<RemoteObject*>(app.get())->typeInfo().find("get MissingDataChar() -> Byte"), std::string::npos);

    std::string error = errorOf(invoke(invokeArgs("MissingDataChar", Put, {QDBusVariant(300)})));
    EXPECT_NE(error.find("0x8002000A"), std::string::npos) << error;
    EXPECT_NE(error.find("Application.put_MissingDataChar: argument 1 (the value put) is out of the range of its type Byte"),
              std::string::npos)
        << error;
    EXPECT_EQ(get(app, "MissingDataChar").integer, '*');

    error = errorOf(invoke({QString("MissingDataChar"), QString("2"), QVariant::fromValue(QList<QDBusVariant>())}));
    EXPECT_EQ(error.rfind("org.freedesktop.DBus.Error.InvalidArgs", 0), 0u) << error;
    release(app);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--abort-client") abortingClient(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    qDBusRegisterMetaType<QMap<QString, QString>>();
    return RUN_ALL_TESTS();
}
