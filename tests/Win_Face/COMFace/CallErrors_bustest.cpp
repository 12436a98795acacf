// Clients that make mistakes, on a private session bus (run through
// tests/support/with-bus.sh): every bad call answers its own numbered error, nothing it
// raised outlives it, and the server goes on serving this client and new ones. The calls
// go to the real `Tarvek`, started by the bus for the automation class; its exchange
// service is reached as a plain proxy reaches it.
#include "tests/support/RunAndWait.h"
#include "Platform/bus/Bus.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Bn/api/CompileApi.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

constexpr int64_t PATIENCE_MS = 60000;
const QString EXCHANGE_NAME = "org.tarvek.Exchange.Tarvek";

std::string asiaPath() { return std::string(TARVEK_FIXTURES_DIR) + "/nets/asia.dne"; }

// "" for a reply, else the error's name and text.
std::string errorOf(const QDBusMessage& reply) {
    if (reply.type() == QDBusMessage::ReplyMessage) return {};
    return (reply.errorName() + ": " + reply.errorMessage()).toStdString();
}

// A conversation on the exchange's "API_Text" topic, as a plain proxy holds one.
class ApiText {
  public:
    ApiText() {
        QDBusMessage made = call("/org/tarvek/Exchange/Tarvek", "org.tarvek.Exchange", "Connect", {QString("API_Text")});
        EXPECT_EQ(errorOf(made), "");
        path_ = made.arguments().value(0).value<QDBusObjectPath>().path();
    }
    ~ApiText() { conversation("Disconnect", {}); }
    // The error of an execute, "" when it was taken.
    std::string execute(const std::string& text) { return errorOf(conversation("Execute", {QString::fromStdString(text)})); }
    // The answer of a request, or its error after "!".
    std::string request(const std::string& text) {
        QDBusMessage answer = conversation("Request", {QString::fromStdString(text)});
        std::string error = errorOf(answer);
        return error.empty() ? answer.arguments().value(0).toString().toStdString() : "!" + error;
    }

  private:
    static QDBusMessage call(const QString& path, const QString& interface, const QString& member,
                             const QList<QVariant>& args) {
        QDBusMessage m = QDBusMessage::createMethodCall(EXCHANGE_NAME, path, interface, member);
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, PATIENCE_MS);
    }
    QDBusMessage conversation(const QString& member, const QList<QVariant>& args) {
        return call(path_, "org.tarvek.Exchange.Conversation", member, args);
    }
    QString path_;
};

std::string nodeCall(const char* function, const char* node, const char* net, const char* more = "") {
    return std::string(function) + " (NodeNamed_bn (\"" + node + "\", NetNamed_bn (\"" + net + "\"))" + more + ");";
}

class CallErrorsBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<char*> argv{const_cast<char*>(TARVEK_PROGRAM), const_cast<char*>("-RegServer"), nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app, &error), result::Ok) << error;
    }
    void TearDown() override {
        for (const ObjectRef& o : held) release(o);
        if (app) release(app);
        EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true)); // the server quits once let go
    }
    ResultCode invoke(const ObjectRef& o, const char* member, uint8_t kind, std::vector<Value> args, Value* out = nullptr) {
        Value v;
        error.clear();
        ResultCode code = static_cast<RemoteObject*>(o.get())->invoke(member, kind, args, out ? *out : v, &error);
        return code;
    }
    ObjectRef made(const ObjectRef& o, const char* member, std::vector<Value> args) {
        Value v;
        EXPECT_EQ(invoke(o, member, Method, std::move(args), &v), result::Ok) << member << ": " << error;
        if (v.object) held.push_back(v.object);
        return v.object;
    }
    static void release(const ObjectRef& o) { static_cast<RemoteObject*>(o.get())->releaseRemote(); }
    // Every later call of this client and of a new one is served.
    void expectServing() {
        Value version;
        EXPECT_EQ(invoke(app, "VersionString", Get, {}, &version), result::Ok) << error;
        int status = RunAndWait({"/proc/self/exe", "--new-client"});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    ObjectRef app;
    std::vector<ObjectRef> held;
    std::string error;
};

// An empty file name is a bad file name, by whichever road it comes, and the server goes
// on: an internal check's text once answered every later call of every client.
TEST_F(CallErrorsBusTest, AnEmptyFileNameIsABadFileNameAndLeavesTheServerServing) {
    ObjectRef net = made(app, "NewBNet", {Value::utf8("Saved")});
    ASSERT_TRUE(net);
    made(net, "NewNode", {Value::utf8("A"), Value::int32(2), Value::int32(0)});
    for (const Value& name : {Value::utf8(""), Value::empty()}) {
        EXPECT_TRUE(failed(invoke(net, "SaveAs", Method, {name})));
        EXPECT_NE(error.find("BNet.SaveAs: Bad file name passed; it is empty"), std::string::npos) << error;
        expectServing();
    }
    {
        ApiText api;
        std::string refused = api.execute("ReadNet_bn (NewFileStream_ns (\"\", env), false);");
        EXPECT_NE(refused.find("org.tarvek.Exchange.NotProcessed: error -5537: bad file name passed; it is empty"),
                  std::string::npos)
            << refused;
    }
    expectServing();
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/saved.dne";
    EXPECT_EQ(invoke(net, "SaveAs", Method, {Value::utf8(path)}), result::Ok) << error;
    EXPECT_TRUE(std::filesystem::exists(path));
}

// A call text that raised an error says so with the report's number and text, a request
// as an execute; one that raised none answers as before.
TEST_F(CallErrorsBusTest, ACallTextThatFailsSaysWhy) {
    ApiText api;
    ASSERT_EQ(api.execute("ReadNet_bn (NewFileStream_ns (\"" + asiaPath() + "\", env), true);"), "");
    ASSERT_EQ(api.execute("CompileNet_bn (NetNamed_bn (\"asia\"));"), "");
    ASSERT_EQ(api.execute(nodeCall("EnterFinding_bn", "tuberculosis", "asia", ", 0")), "");
    struct Case {
        std::string text;
        const char* says; // the start of the error's text
    };
    const Case cases[] = {
        {nodeCall("EnterFinding_bn", "tuberculos_or_cancer", "asia", ", 1"), "error -"}, // contradicts tuberculosis = b1
        {nodeCall("EnterFinding_bn", "smoking", "asia", ", 7"), "error -"},
        {nodeCall("EnterFinding_bn", "Nope", "asia", ", 0"), "error -2570: there is no node with name 'Nope'"},
        {nodeCall("EnterFinding_bn", "smoking", "Nope", ", 0"), "error -2569: there is no belief net with name 'Nope'"},
        {"ReadNet_bn (NewFileStream_ns (\"/nonexistent/missing.dne\", env), false);", "error -"},
        {"Frobnicate_bn (1);", "error -2572: unknown command from API starting: Frobnicate_bn (1);"},
        {"%$#@!", "error -2572: unknown command from API starting: %$#@!"},
    };
    const std::string notProcessed = "org.tarvek.Exchange.NotProcessed: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string refused = api.execute(c.text);
        EXPECT_EQ(refused.rfind(notProcessed + c.says, 0), 0u) << refused;
        EXPECT_EQ(api.request(c.text).rfind("!" + notProcessed + c.says, 0), 0u);
    }
    EXPECT_EQ(api.request(nodeCall("GetNodeFinding_bn", "tuberculos_or_cancer", "asia")), "-8"); // nothing was entered
    EXPECT_EQ(api.request(nodeCall("GetNodeFinding_bn", "tuberculosis", "asia")), "0");
    EXPECT_EQ(api.execute("FreeNet_bn (NetNamed_bn (\"asia\"));"), "");
    expectServing();
}

// Silent acceptances of bad input: each is refused with a report naming what is wrong.
TEST_F(CallErrorsBusTest, BadArgumentsAreRefusedNotTakenQuietly) {
    ObjectRef net = made(app, "NewBNet", {Value::utf8("Quiet")});
    ASSERT_TRUE(net);
    ObjectRef a = made(net, "NewNode", {Value::utf8("A"), Value::int32(2), Value::int32(0)});
    ObjectRef b = made(net, "NewNode", {Value::utf8("B"), Value::int32(2), Value::int32(0)});
    ASSERT_EQ(invoke(b, "AddLink", Method, {Value::objectOf(a)}), result::Ok) << error;

    // A node list holds nodes: a name, a number or a deleted node is no entry of it.
    auto variants = [](std::vector<Value> values) { return Value::arrayOf(Kind::Any, std::move(values)); };
    ObjectRef gone = made(net, "NewNode", {Value::utf8("Gone"), Value::int32(2), Value::int32(0)});
    ASSERT_EQ(invoke(gone, "Delete", Method, {}), result::Ok) << error;
    struct ListCase {
        Value given;
        const char* says;
    };
    const ListCase lists[] = {
        {variants({Value::objectOf(a), Value::utf8("B")}), "Vector which should contain BNode, contains a different type"},
        {variants({Value::int32(0)}), "Vector which should contain BNode, contains a different type"},
        {variants({Value::objectOf(gone)}), "some other object was passed (or a deleted BNode)"},
        {variants({Value::objectOf(a), Value::null()}), "Vector which should contain BNode, contains a different type"},
    };
    for (const ListCase& c : lists) {
        Value list;
        EXPECT_TRUE(failed(invoke(net, "NewNodeList", Method, {c.given}, &list)));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(list.object);
    }

    // A node deleted through its own object says that it is gone.
    Value name;
    EXPECT_TRUE(failed(invoke(gone, "Name", Get, {}, &name)));
    EXPECT_NE(error.find("BNode.get_Name: Damaged or deleted BNode passed"), std::string::npos) << error;

    // A level that is no number, or infinite, on a discrete node.
    for (double level : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(failed(invoke(a, "level", Put, {Value::int32(0), Value::real8(level)}))) << level;
        EXPECT_NE(error.find("BNode.put_Level: "), std::string::npos) << error;
    }
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/quiet.dne";
    EXPECT_EQ(invoke(net, "SaveAs", Method, {Value::utf8(path)}), result::Ok) << error;

    // -1 is no parent, as -2 is not.
    for (const char* member : {"DeleteLink", "ReverseLink"})
        for (int32_t index : {-1, -2}) {
            EXPECT_TRUE(failed(invoke(b, member, Method, {Value::int32(index)}))) << member << " " << index;
            EXPECT_NE(error.find("is out of bounds"), std::string::npos) << error;
        }
    Value parents, count;
    ASSERT_EQ(invoke(b, "Parents", Get, {}, &parents), result::Ok) << error;
    held.push_back(parents.object);
    ASSERT_EQ(invoke(parents.object, "Count", Get, {}, &count), result::Ok) << error;
    EXPECT_EQ(count.integer, 1);

    // Names are counted by characters: a name the node cannot take is refused by name.
    EXPECT_TRUE(failed(invoke(a, "StateNames", Put, {Value::utf8("😀, x")})));
    EXPECT_EQ(error.find("only 1 were passed"), std::string::npos) << error;
    EXPECT_NE(error.find("😀"), std::string::npos) << error;
    expectServing();
}

// The error text of a call whose arguments are sent as the given bus values, as a client
// that builds its own messages sends them; "" when it succeeded (an object it gave is let go).
std::string rawError(const ObjectRef& o, const char* member, uint8_t kind, const QList<QDBusVariant>& args) {
    auto* remote = static_cast<RemoteObject*>(o.get());
    auto call = [&](const QString& path, const char* name) {
        return QDBusMessage::createMethodCall(QString::fromStdString(remote->service()), path, BUS_DISPATCH_INTERFACE,
                                              name);
    };
    QDBusMessage m = call(QString::fromStdString(remote->path()), "Invoke");
    m << QString(member) << QVariant::fromValue(uchar(kind)) << QVariant::fromValue(args);
    QDBusMessage reply = QDBusConnection::sessionBus().call(m, QDBus::Block, PATIENCE_MS);
    QVariant result = reply.arguments().value(0).value<QDBusVariant>().variant();
    if (result.metaType() == QMetaType::fromType<QDBusObjectPath>() && result.value<QDBusObjectPath>().path() != "/")
        QDBusConnection::sessionBus().call(call(result.value<QDBusObjectPath>().path(), "Release"), QDBus::Block,
                                           PATIENCE_MS);
    return errorOf(reply);
}

// What a client written from the README trips on: each mistake names the class, the member
// and the argument and what is wrong; an integer sent as any bus integer that fits is taken;
// a boolean puts an on-or-off integer; names match in any case.
TEST_F(CallErrorsBusTest, MistakesOfAClientAuthorNameTheMemberAndTheArgument) {
    ObjectRef net = made(app, "NewBNet", {Value::utf8("Authored")});
    ASSERT_TRUE(net);
    ObjectRef node = made(net, "NewNode", {Value::utf8("A"), Value::int32(2), Value::int32(0)});
    ObjectRef nodes = made(net, "NewNodeList", {Value::objectOf(node)});
    ASSERT_TRUE(node && nodes);
    struct Mistake {
        ObjectRef object;
        const char* member;
        uint8_t kind;
        std::vector<Value> args;
        const char* says;
    };
    const Mistake mistakes[] = {
        {net, "NewNode", Method, {Value::utf8("x")},
         "BNet.NewNode: argument 2 (num_states) is missing: it takes 3 arguments (Name, num_states, style), and 1 was "
         "passed"},
        {net, "NewNode", Method, {Value::utf8("A"), Value::utf8("two"), Value::int32(0)},
         "BNet.NewNode: argument 2 (num_states) can't be converted to its type Int32"},
        {app, "Version", Get, {Value::int32(1)}, "Application.get_Version: takes no arguments, but 1 was passed"},
        {net, "Frobnicate", Method, {}, "BNet.Frobnicate: BNet has no member of that name"},
        {nodes, "Count", 8, {}, "BNodes.Count: 8 is no kind of call (1 calls a method, 2 gets a property, 4 puts one)"},
        {net, "Name", Method, {}, "BNet.Name was called as a method (kind 1), but it is a property (kind 2 to get, 4 to put)"},
        // A flag the programming interface takes as 0 or 1 is refused given another number.
        {node, "EquationToTable", Method, {Value::int32(10), Value::int32(2), Value::int32(0)},
         "BNode.EquationToTable: Argument 'samp_unc' must be 0 or 1 (it is 2)"},
    };
    for (const Mistake& m : mistakes) {
        EXPECT_TRUE(failed(invoke(m.object, m.member, m.kind, m.args))) << m.says;
        EXPECT_NE(error.find(m.says), std::string::npos) << error;
    }

    // Any bus integer that fits 32 bits is an integer; one that does not is refused by value.
    for (QVariant index : {QVariant::fromValue(0u), QVariant::fromValue(qlonglong(0)), QVariant::fromValue(ushort(0))})
        EXPECT_EQ(rawError(nodes, "Item", Get, {QDBusVariant(index)}), "") << index.typeName();
    EXPECT_NE(rawError(nodes, "Item", Get, {QDBusVariant(QVariant::fromValue(qlonglong(5000000000)))})
                  .find("BNodes.get_Item: argument 1 (index) is 5000000000, sent as `x`, which does not fit a 32-bit "
                        "integer"),
              std::string::npos);
    const std::string nested = rawError(nodes, "Item", Get, {QDBusVariant(QVariant::fromValue(QVariantMap{{"a", 1}}))});
    EXPECT_NE(nested.find("BNodes.get_Item: argument 1 (index) is sent as `a{sv}`, which is no automation value: send "
                          "an integer as `i`"),
              std::string::npos)
        << nested;

    for (bool on : {true, false}) {
        Value got;
        ASSERT_EQ(invoke(net, "AutoUpdate", Put, {Value::boolean(on)}), result::Ok) << error;
        ASSERT_EQ(invoke(net, "autoupdate", Get, {}, &got), result::Ok) << error;
        EXPECT_EQ(got.integer, on ? 1 : 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    // A client of its own connection: one call on a new Application, then it lets go.
    if (argc > 1 && std::string(argv[1]) == "--new-client") {
        ObjectRef app;
        if (failed(createRemote(comids_fc::CLSID_Application, "", app))) return 2;
        Value version;
        ResultCode code = static_cast<RemoteObject*>(app.get())->invoke("VersionString", Get, {}, version);
        static_cast<RemoteObject*>(app.get())->releaseRemote();
        return failed(code) ? 3 : 0;
    }
    return RUN_ALL_TESTS();
}
