// Who may call the program on the bus (run through tests/support/with-bus.sh): an object
// answers only the connections that hold it, whether called, let go or passed as an
// argument; a process of another user is refused outright; and every path answers the
// bus's standard interfaces, so generic tools can walk the tree.
#include "Platform/bus/Bus.h"
#include "Win_Face/COMFace/ComIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts the program as a service on the bus and checks whom it answers. BusPeersTest talks to it
// over this process's own connection and, for a second one, starts this same binary again with
// --foreign-client, which reports through its exit status. OtherUserTest runs a bus daemon and a
// program of its own and calls them with dbus-send, under another user id where needed. In main
// the foreign client branches off before GoogleTest starts, and the tests run only after the bus
// connection stands.
extern char** environ;

using namespace platform;

namespace {

// The limit for waitUntil, not a fixed delay: a wait ends at the first successful check, so the
// full minute is spent only when something fails to start.
constexpr int64_t PATIENCE_MS = 60000;

// Runs a shell command; its standard output and error, joined.
std::string outputOf(const std::string& command) {
    std::string out;
    // Standard error is joined in because dbus-send prints error replies there, and the tests
    // search the text for names such as AccessDenied.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// Starts a process without waiting for it and returns its id, or -1 if it could not be started.
// The first word must be a path, since posix_spawn does not search PATH.
pid_t spawn(const std::vector<std::string>& words, char** env = environ) {
    std::vector<char*> argv;
    // The pointers borrow the strings in words, which outlive the call; the cast is needed because
    // the argument array is declared with non-const characters.
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env) == 0 ? pid : -1;
}

// Returns the raw wait status, so callers must take it apart with WIFEXITED and WEXITSTATUS before
// reading an exit code.
int waitFor(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The cast is unchecked: it holds for references that came from createRemote or from a remote
// call's result. The reference is valid only while some ObjectRef keeps the object.
RemoteObject& remote(const ObjectRef& o) { return *static_cast<RemoteObject*>(o.get()); }

class BusPeersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The program registers itself and exits. A failure here is fatal, so the test body, which
        // creates objects by class, does not run at all.
        int status = waitFor(spawn({TARVEK_PROGRAM, "-RegServer"}));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
};

// The other connection is a second process: this test's own program, run with
// --foreign-client, which calls the objects at the paths it is given and exits with the
// number of calls that were not refused.
TEST_F(BusPeersTest, AnObjectAnswersOnlyTheConnectionsThatHoldIt) {
    ObjectRef app, net, stream;
    std::string error;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app, &error), result::Ok) << error;
    Value v;
    ASSERT_EQ(remote(app).invoke("NewBNet", Method, {Value::utf8("Owned")}, v, &error), result::Ok) << error;
    net = v.object;
    // The process id in the name keeps the files of runs going on at the same time apart.
    std::string file = std::filesystem::temp_directory_path() / ("tarvek-foreign-" + std::to_string(getpid()) + ".dne");
    ASSERT_EQ(remote(app).invoke("FileNamed", Method, {Value::utf8(file)}, v, &error), result::Ok) << error;
    stream = v.object;

    // /proc/self/exe names this test's own binary wherever it was built. The three paths arrive as
    // argv[2] to argv[4] in this order: application, net, stream. The objects stay held here while
    // the child runs, so the paths it calls are live ones.
    int status = waitFor(spawn({"/proc/self/exe", "--foreign-client", remote(app).path(), remote(net).path(),
                                remote(stream).path()}));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The status is the number of calls taken, or 100 or 101 if the client could not make objects
    // of its own, so 0 also shows that it got through to the end.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "calls of another connection were taken";
    EXPECT_FALSE(std::filesystem::exists(file)) << "a net was written to another client's stream";

    // The owner's objects are as they were: the foreign Release took nothing away.
    ASSERT_EQ(remote(net).invoke("Name", Get, {}, v, &error), result::Ok) << error;
    EXPECT_EQ(toUtf8(v.text), "Owned");
    // Starts at a value the call should not give, so the 0 checked below must have been written by
    // releaseRemote.
    uint32_t left = 99;
    ASSERT_EQ(remote(net).releaseRemote(&left), result::Ok);
    EXPECT_EQ(left, 0u);
    // With no holder left the object is gone, so its path now gives UnknownObject, where the
    // foreign client was told AccessDenied while it lived.
    EXPECT_TRUE(failed(remote(net).invoke("Name", Get, {}, v, &error)));
    EXPECT_NE(error.find("UnknownObject"), std::string::npos) << error;
    remote(stream).releaseRemote();
    remote(app).releaseRemote();
}

// Runs outside GoogleTest, so its exit status is its only report. It makes four attempts on the
// other connection's objects and counts those not refused, which keeps the result between 0 and 4
// and clear of the codes 100 and 101.
[[noreturn]] void foreignClient(int argc, char** argv) {
    startBusClient(argc, argv);
    const std::string appPath = argv[2], netPath = argv[3], streamPath = argv[4];
    int taken = 0;
    // Wants the AccessDenied name as well as a failing code, so that a call failing for another
    // reason, such as an unknown path, counts as taken and shows up in the parent.
    auto refused = [](ResultCode code, const std::string& error) {
        return failed(code) && error.find("org.freedesktop.DBus.Error.AccessDenied") != std::string::npos;
    };
    Value v;
    std::string error;
    // These are built from a bus name and a path alone, without createRemote, so this connection
    // has been given no hold on either object.
    RemoteObject othersApp(comids_fc::BUS_NAME, appPath), othersNet(comids_fc::BUS_NAME, netPath);
    if (!refused(othersApp.invoke("Visible", Get, {}, v, &error), error)) ++taken;
    if (!refused(othersNet.invoke("NewNode", Method, {Value::utf8("a"), Value::int32(2), Value::int32(0)}, v, &error),
                 error))
        ++taken;
    // This call hands back no error text here, so a failing code is what can be checked.
    if (!failed(othersNet.releaseRemote())) ++taken;

    // Its own objects work, but another's may not be passed to them.
    ObjectRef app;
    if (failed(createRemote(comids_fc::CLSID_Application, "", app))) std::_Exit(100);
    if (failed(remote(app).invoke("NewBNet", Method, {Value::utf8("Mine")}, v, &error))) std::_Exit(101);
    ObjectRef mine = v.object;
    ObjectRef othersStream(new RemoteObject(comids_fc::BUS_NAME, streamPath));
    // The net belongs to this connection, so the call itself is allowed and the refusal must come
    // from the stream passed to it. The parent checks the same thing from the other side: the
    // stream's file must not exist.
    if (!refused(remote(mine).invoke("Write", Method, {Value::objectOf(othersStream)}, v, &error), error)) ++taken;
    std::_Exit(taken);
}

// The session bus is our own: one that admits every user, so that a process of another
// user reaches the program and the program's own check is what refuses it.
class OtherUserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "running a client as another user needs root";
        if (!std::filesystem::exists("/usr/bin/setpriv") || !std::filesystem::exists("/usr/bin/dbus-daemon"))
            GTEST_SKIP() << "setpriv or dbus-daemon is missing";
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char folder[] = "/tmp/tarvek-users.XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir_ = folder;
        // mkdtemp makes the folder for its owner alone; the other user must be able to enter it to
        // reach the socket.
        chmod(dir_.c_str(), 0755);
        address_ = "unix:path=" + dir_ + "/bus";
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the daemon reads it.
        std::ofstream(dir_ + "/bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>" << address_ << "</listen><auth>EXTERNAL</auth>"
               "<policy context=\"default\"><allow user=\"*\"/><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // With --nofork the daemon stays our direct child, so the id kept here is the one TearDown
        // must signal and wait for.
        daemon_ = spawn({"/usr/bin/dbus-daemon", "--nofork", "--config-file=" + dir_ + "/bus.conf"});
        ASSERT_GT(daemon_, 0);
        ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(dir_ + "/bus"); })) << "the bus did not start";
        // Connecting to a Unix socket needs write permission on it. This has to follow the wait
        // above, since the daemon creates the socket.
        chmod((dir_ + "/bus").c_str(), 0777);

        // The environment is copied without its bus address and ours is added, so the program
        // finds a single address and joins our bus.
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0) env.push_back(*e);
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + address_);
        // The pointers are taken after the last string is added; growing env later could move the
        // strings and leave them dangling.
        std::vector<char*> envp;
        for (std::string& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
        server_ = spawn({TARVEK_PROGRAM}, envp.data());
        ASSERT_GT(server_, 0);
        // The socket shows only that the bus is up. A reply holding an object path shows that the
        // program has claimed its name and creates objects.
        ASSERT_TRUE(waitUntil([&] { return call("").find("object path") != std::string::npos; }))
            << "the program did not serve on the bus";
    }
    void TearDown() override {
        // Also runs after a skip or a failed SetUp, when the ids may still be -1 and the folder
        // name empty, hence the checks. The program is stopped before the daemon, so its bus is
        // still there while it ends.
        for (pid_t pid : {server_, daemon_})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitFor(pid);
            }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // dbus-send on our bus, as `user` (empty: ourselves); its output.
    std::string call(const std::string& user, const std::string& dest = comids_fc::BUS_NAME,
                     const std::string& path = "/org/tarvek/Automation/Class/Application",
                     const std::string& method = "org.tarvek.Automation.Class.CreateInstance string:") {
        // For user 65534 the prefix sets both the user and the group id to 65534 and drops the
        // extra groups, so nothing of root's membership is left to the client.
        std::string as = user.empty() ? "" : "/usr/bin/setpriv --reuid=" + user + " --regid=" + user + " --clear-groups ";
        return outputOf(as + "/usr/bin/dbus-send --bus=" + address_ + " --print-reply --reply-timeout=20000 --dest=" +
                        dest + " " + path + " " + method);
    }
    // Checks the condition before the clock, so a condition that already holds returns without
    // sleeping. The steady clock keeps changes of the system time from stretching or cutting the
    // wait.
    static bool waitUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PATIENCE_MS);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    std::string dir_, address_;
    pid_t daemon_ = -1, server_ = -1;
};

TEST_F(OtherUserTest, AProcessOfAnotherUserIsRefusedWhatTheUserGets) {
    const std::string nobody = "65534";
    // The second call in the message is made only if the check fails, so the text shown then comes
    // from a fresh attempt.
    EXPECT_NE(call(nobody).find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << call(nobody);
    std::string connect = call(nobody, "org.tarvek.Exchange.Tarvek", "/org/tarvek/Exchange/Tarvek",
                               "org.tarvek.Exchange.Connect string:API_Text");
    EXPECT_NE(connect.find("org.freedesktop.DBus.Error.AccessDenied"), std::string::npos) << connect;
    // The same calls of the user's own process are taken.
    EXPECT_NE(call("").find("object path \"/org/tarvek/Automation/Object/"), std::string::npos);
    EXPECT_NE(call("", "org.tarvek.Exchange.Tarvek", "/org/tarvek/Exchange/Tarvek",
                   "org.tarvek.Exchange.Connect string:API_Text")
                  .find("object path \"/org/tarvek/Exchange/Tarvek/"),
              std::string::npos);
}

// Generic tools walk the tree from the root and read every path's interfaces; an object
// shows its methods to the connection that holds it alone.
TEST_F(BusPeersTest, EveryPathAnswersTheStandardInterfaces) {
    ObjectRef app;
    std::string error;
    ASSERT_EQ(createRemote(comids_fc::CLSID_Application, "", app, &error), result::Ok) << error;
    std::string tree = outputOf("busctl --user tree --list org.tarvek.Tarvek");
    for (const char* path : {"/org/tarvek/Automation/Class/Application", "/org/tarvek/Automation/Object"})
        EXPECT_NE(tree.find(path), std::string::npos) << tree;
    EXPECT_EQ(tree.find("Failed"), std::string::npos) << tree;

    // One path to introspect, with a text its listing must contain and one it must not.
    struct Case {
        std::string path, shows, hides;
    };
    const std::string dispatch = "interface org.tarvek.Automation.Dispatch";
    for (const Case& c : std::vector<Case>{
             {"/org/tarvek/Automation", "node Class", dispatch},
             {"/org/tarvek/Automation/Class/Application", "CreateInstance(", dispatch},
             {"/org/tarvek/Automation/Class/NoSuchClass", "org.freedesktop.DBus.Peer", "CreateInstance("},
             {remote(app).path(), "org.freedesktop.DBus.Peer", dispatch}, // gdbus is another connection
             {"/org/tarvek/Automation/Object/999999", "org.freedesktop.DBus.Introspectable", dispatch},
         }) {
        // gdbus prints a readable listing, not XML, which is why the expected texts look like
        // "node Class" and "interface ...".
        std::string xml = outputOf("gdbus introspect --session --dest org.tarvek.Tarvek --object-path " + c.path);
        EXPECT_NE(xml.find(c.shows), std::string::npos) << c.path << "\n" << xml;
        EXPECT_EQ(xml.find(c.hides), std::string::npos) << c.path << "\n" << xml;
        EXPECT_EQ(xml.find("Error"), std::string::npos) << c.path << "\n" << xml;
    }
    // Asked through gdbus, a connection that does not hold the object: the Peer methods answer it
    // even though Dispatch is hidden from it.
    for (const char* method : {"Ping", "GetMachineId"})
        EXPECT_EQ(outputOf("gdbus call --session --dest org.tarvek.Tarvek --object-path " + remote(app).path() +
                           " --method org.freedesktop.DBus.Peer." + method)
                      .find("Error"),
                  std::string::npos)
            << method;
    std::string exchange =
        outputOf("gdbus introspect --session --dest org.tarvek.Exchange.Tarvek --object-path /org/tarvek/Exchange");
    EXPECT_NE(exchange.find("node Tarvek"), std::string::npos) << exchange;
    // Released last, because the loops above need the object's path to be a live one.
    remote(app).releaseRemote();
}

} // namespace

int main(int argc, char** argv) {
    // More than four arguments guarantee argv[2] to argv[4]. foreignClient does not return, so
    // nothing below runs in the second process.
    if (argc > 4 && std::string(argv[1]) == "--foreign-client") foreignClient(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Without a bus the run ends with 1, so a missing setup shows as a failure and not as an empty
    // success.
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
