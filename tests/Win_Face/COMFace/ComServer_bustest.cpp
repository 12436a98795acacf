// The server under clients that come and go (run through tests/support/with-bus.sh): a net
// a client read and compiled goes when the client lets go of it, leaves or is killed, its
// memory and its name with it; saves of a net with a window, and refused new nets, keep the
// server's size; a save replaces regular files only and takes full paths only, leaving
// nothing behind when it fails; and a server retiring at the idle deadline holds its two
// names together, and every server quits once nobody uses it.
#include "tests/support/RunAndWait.h"
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Win_Face/COMFace/ComIds.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using namespace platform;
namespace fs = std::filesystem;

namespace {

constexpr int64_t PATIENCE_MS = 60000;
const std::string PIGS = TARVEK_FIXTURES_DIR "/nets/pigs.dne";
const QString EXCHANGE_NAME = QString(EXCHANGE_BUS_PREFIX) + "Tarvek";

QDBusMessage daemonCall(const QString& member, const QList<QVariant>& args) {
    QDBusMessage m = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", member);
    m.setArguments(args);
    return QDBusConnection::sessionBus().call(m, QDBus::Block, PATIENCE_MS);
}

// The unique name that owns `name`, "" for none.
QString ownerOf(const QString& name) {
    QDBusMessage owner = daemonCall("GetNameOwner", {name});
    return owner.type() == QDBusMessage::ReplyMessage ? owner.arguments().value(0).toString() : QString();
}

void setServerEnvironment(const QString& name, const QString& value) {
    QMap<QString, QString> env{{name, value}};
    QDBusMessage reply = daemonCall("UpdateActivationEnvironment", {QVariant::fromValue(env)});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
}

// The resident memory of the process that serves automation, in bytes.
int64_t serverResidentBytes() {
    QDBusMessage pid = daemonCall("GetConnectionUnixProcessID", {QString(comids_fc::BUS_NAME)});
    std::ifstream status("/proc/" + std::to_string(pid.arguments().value(0).toUInt()) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// How many processes of the program serve this test's bus now (a server queued behind
// another for its name owns no name, so only the processes tell).
int programsRunning() {
    const fs::path program = fs::canonical(TARVEK_PROGRAM);
    const std::string bus = std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR"); // with-bus.sh's own
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) != program || error) continue;
        std::ifstream environment(entry.path() / "environ");
        for (std::string variable; std::getline(environment, variable, '\0');)
            if (variable == bus) ++n;
    }
    return n;
}

RemoteObject& remote(const ObjectRef& o) { return *static_cast<RemoteObject*>(o.get()); }

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ComServerBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int status = RunAndWait({TARVEK_PROGRAM, "-RegServer"});
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Memory freed goes back to use at once: a sanitizer's quarantine of freed blocks
        // would grow the server as a leak does.
        setServerEnvironment("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        folder_ = fs::temp_directory_path() / ("tarvek-server-" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        setServerEnvironment("ASAN_OPTIONS", "");
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    ObjectRef method(const ObjectRef& o, const char* member, std::vector<Value> args, std::string* error = nullptr) {
        Value v;
        ResultCode code = remote(o).invoke(member, Method, args, v, error);
        return failed(code) ? ObjectRef() : v.object;
    }
    // The error of a call that must fail, "" when it succeeded.
    std::string refusal(const ObjectRef& o, const char* member, std::vector<Value> args) {
        Value v;
        std::string error;
        return failed(remote(o).invoke(member, Method, args, v, &error)) ? error : std::string();
    }
    static void release(const ObjectRef& o) { remote(o).releaseRemote(); }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// How the client of the next test ends.
const char* const ENDINGS[] = {"release", "exit", "kill"};

// Another process reads and compiles pigs and ends as told: it lets go of its objects
// and exits, exits holding them, or is killed holding them. Each time the server gives the
// net's memory back and its name is free again.
TEST_F(ComServerBusTest, ACompiledNetGoesWithTheClientThatReadIt) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    const int64_t before = serverResidentBytes();
    for (const char* ending : ENDINGS) {
        SCOPED_TRACE(ending);
        int status = RunAndWait({"/proc/self/exe", "--net-client", PIGS, ending});
        if (std::string(ending) == "kill") ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        else ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // The client's leaving reaches the server on its own road: wait until the name is free.
        ObjectRef again;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
        std::string error;
        while (!(again = method(app, "NewBNet", {Value::utf8("pigs")}, &error)) &&
               std::chrono::steady_clock::now() < deadline)
            ;
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(refusal(again, "Delete", {}), "");
        release(again);
    }
    const int64_t after = serverResidentBytes();
    EXPECT_LT(after - before, 50LL << 20) << "before " << before << ", after " << after;
    release(app);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

[[noreturn]] void netClient(int argc, char** argv) {
    startBusClient(argc, argv);
    const std::string net = argv[2], ending = argv[3];
    ObjectRef app;
    if (failed(createRemote(comids_fc::CLSID_Application, "", app))) std::_Exit(2);
    Value stream, read, none;
    std::string error;
    if (failed(remote(app).invoke("FileNamed", Method, {Value::utf8(net)}, stream, &error)) ||
        failed(remote(stream.object).invoke("ReadBNet", Method, {Value::int16(0)}, read, &error)) ||
        failed(remote(read.object).invoke("Compile", Method, {}, none, &error))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::_Exit(3);
    }
    if (ending == "kill") raise(SIGKILL);
    if (ending == "release")
        for (const ObjectRef& o : {read.object, stream.object, app}) remote(o).releaseRemote();
    std::_Exit(0);
}

// A net with a window saved 300 times grows the server by less than 5 MB: each save once
// kept a copy of something the size of a window's worth of drawing.
TEST_F(ComServerBusTest, SavesOfANetWithAWindowKeepTheServersSize) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    ObjectRef net = method(app, "NewBNet", {Value::utf8("Saved")});
    ASSERT_TRUE(net);
    ObjectRef node = method(net, "NewNode", {Value::utf8("A"), Value::int32(2), Value::int32(0)});
    ASSERT_TRUE(node);
    const std::string path = file("saved.dne");
    auto saves = [&](int count) {
        for (int i = 0; i < count; ++i) ASSERT_EQ(refusal(net, "SaveAs", {Value::utf8(path)}), "") << "save " << i;
    };
    saves(20); // the first saves make what every save shares
    const int64_t before = serverResidentBytes();
    saves(300);
    const int64_t after = serverResidentBytes();
    EXPECT_LT(after - before, 5LL << 20) << "before " << before << ", after " << after;
    EXPECT_EQ(namesIn(folder_.string()), std::vector<std::string>{"saved.dne"});
    EXPECT_EQ(refusal(net, "Delete", {}), "");
    for (const ObjectRef& o : {node, net, app}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// Refused NewBNet calls (no name, a name in use, a name that is no name) leave nothing
// behind: 300 of them grow the server by less than 15 MB. Each once kept the new net's
// window with what it had drawn.
TEST_F(ComServerBusTest, RefusedNewNetsKeepTheServersSize) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    ObjectRef taken = method(app, "NewBNet", {Value::utf8("Taken")});
    ASSERT_TRUE(taken);
    const Value names[] = {Value::utf8(""), Value::utf8("Taken"), Value::utf8("no name"), Value()};
    auto refused = [&](int count) {
        for (int i = 0; i < count; ++i)
            ASSERT_NE(refusal(app, "NewBNet", {names[i % 4]}), "") << "call " << i;
    };
    refused(20); // the first calls make what every call shares
    const int64_t before = serverResidentBytes();
    refused(300);
    const int64_t after = serverResidentBytes();
    EXPECT_LT(after - before, 15LL << 20) << "before " << before << ", after " << after;
    EXPECT_EQ(refusal(taken, "Delete", {}), "");
    for (const ObjectRef& o : {taken, app}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// A save onto a FIFO, a device node, a socket or a folder is refused and leaves it as it
// was, with nothing beside it; a symbolic link is followed to the file it names. A name
// that is not a full path is refused whatever folder it would resolve against.
TEST_F(ComServerBusTest, ASaveReplacesRegularFilesAtFullPathsOnly) {
    ObjectRef app;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app), result::Ok);
    ObjectRef net = method(app, "NewBNet", {Value::utf8("Careful")});
    ASSERT_TRUE(net);

    struct Target {
        std::string name;
        std::string kind; // in the report
        fs::file_type type;
    };
    std::vector<Target> targets{{"fifo", "a FIFO", fs::file_type::fifo},
                                {"folder", "a folder", fs::file_type::directory},
                                {"socket", "a socket", fs::file_type::socket}};
    ASSERT_EQ(mkfifo(file("fifo").c_str(), 0600), 0);
    fs::create_directory(file("folder"));
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", file("socket").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A device node can be made by root alone: one like the null device, in the scratch folder.
    if (geteuid() == 0 && mknod(file("device").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0)
        targets.push_back({"device", "a device", fs::file_type::character});
    else
        std::printf("the device node case is skipped: making one needs root\n");
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        std::string error = refusal(net, "SaveAs", {Value::utf8(file(t.name))});
        EXPECT_NE(error.find("because it is " + t.kind + ", not a regular file"), std::string::npos) << error;
        EXPECT_EQ(fs::symlink_status(file(t.name)).type(), t.type);
    }
    close(sock);

    std::ofstream(file("real.dne")) << "old\n";
    fs::create_symlink("real.dne", file("link.dne"));
    EXPECT_EQ(refusal(net, "SaveAs", {Value::utf8(file("link.dne"))}), "");
    EXPECT_TRUE(fs::is_symlink(file("link.dne")));
    EXPECT_TRUE(fs::is_regular_file(file("real.dne")));
    EXPECT_GT(fs::file_size(file("real.dne")), 4u);

    // Relative names, one that would resolve in the server's folder among them.
    for (const char* relative : {"rel.dne", "out/rel.dne", "./x.dne", "../x.dne"}) {
        SCOPED_TRACE(relative);
        std::string error = refusal(net, "SaveAs", {Value::utf8(relative)});
        EXPECT_NE(error.find("is not a full path"), std::string::npos) << error;
        error = refusal(app, "FileNamed", {Value::utf8(relative)});
        EXPECT_NE(error.find("is not a full path"), std::string::npos) << error;
    }
    std::vector<std::string> expected{"device", "fifo", "folder", "link.dne", "real.dne", "socket"};
    if (targets.size() == 3) expected.erase(expected.begin());
    EXPECT_EQ(namesIn(folder_.string()), expected); // no new file left behind
    EXPECT_TRUE(namesIn(file("folder")).empty());
    EXPECT_EQ(refusal(net, "Delete", {}), "");
    for (const ObjectRef& o : {net, app}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
}

// The idle race of many trials: a caller comes back about when the server quits, by the
// name or by the unique name it had. Whoever serves, the automation name and the exchange
// name belong to one program, or to none; while one program gives its names up or another
// takes them, the two may differ for the moment between two bus calls, no longer. And every
// program the bus started for the trials quits: none is left running without a client.
TEST_F(ComServerBusTest, OneProgramHoldsBothNamesOrNone) {
    constexpr int IDLE_MS = 300, TRIALS = 100, LOOKS = 50;
    setServerEnvironment("TARVEK_IDLE_MS", QString::number(IDLE_MS));
    const QString automation = comids_fc::BUS_NAME;
    auto split = [&](QString* seen) {
        for (int look = 0; look < LOOKS; ++look) {
            QString a = ownerOf(automation), e = ownerOf(EXCHANGE_NAME);
            if (a == e) return false;
            *seen = "automation " + a + ", exchange " + e;
        }
        return true;
    };
    std::vector<std::string> faults;
    for (int trial = 0; trial < TRIALS && faults.size() < 5; ++trial) {
        // By the name, by the unique name the owner had, or a start that no member call
        // follows (a client that asked the bus for the server, pinged it and went elsewhere).
        const int way = trial % 3;
        QString dest = automation;
        if (way > 0) {
            daemonCall("StartServiceByName", {automation, 0u});
            dest = ownerOf(automation);
        }
        if (way == 2) {
            QDBusMessage ping = QDBusMessage::createMethodCall(dest, "/org/tarvek/Automation",
                                                               "org.freedesktop.DBus.Peer", "Ping");
            QDBusConnection::sessionBus().call(ping, QDBus::Block, PATIENCE_MS);
            // A program answers calls before its windows are up, and takes the exchange's
            // name with them: the look below comes once it has started.
            const auto started = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
            while (ownerOf(automation) != ownerOf(EXCHANGE_NAME) && std::chrono::steady_clock::now() < started)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            QDBusMessage made = QDBusConnection::sessionBus().call(
                [&] {
                    QDBusMessage m = QDBusMessage::createMethodCall(dest, "/org/tarvek/Automation/Class/Application",
                                                                    BUS_CLASS_INTERFACE, "CreateInstance");
                    m.setArguments({QString()});
                    return m;
                }(),
                QDBus::Block, PATIENCE_MS);
            QString path = made.arguments().value(0).value<QDBusObjectPath>().path();
            if (!path.isEmpty()) {
                QDBusMessage m = QDBusMessage::createMethodCall(dest, path, BUS_DISPATCH_INTERFACE, "Release");
                QDBusConnection::sessionBus().call(m, QDBus::Block, PATIENCE_MS);
            }
        }
        QString seen;
        if (split(&seen)) faults.push_back("trial " + std::to_string(trial) + ": " + seen.toStdString());
        std::this_thread::sleep_for(std::chrono::milliseconds(IDLE_MS + (trial * 7) % 25 - 18));
        if (split(&seen)) faults.push_back("trial " + std::to_string(trial) + " at the deadline: " + seen.toStdString());
    }
    setServerEnvironment("TARVEK_IDLE_MS", "");
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true));
    EXPECT_TRUE(waitForBusName(EXCHANGE_NAME.toStdString(), PATIENCE_MS, true));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
    while (programsRunning() > 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(programsRunning(), 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && std::string(argv[1]) == "--net-client") netClient(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    qDBusRegisterMetaType<QMap<QString, QString>>();
    return RUN_ALL_TESTS();
}
