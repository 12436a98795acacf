// The program as an automation server on a private session bus (run through
// tests/support/with-bus.sh): registration, activation by class id, the members read over
// the bus, the one class that can be created, the log of callers, and a client that dies
// holding objects. Every wait is on a bus event or a process, with generous limits.
#include "Platform/bus/Bus.h"
#include "Win_Face/COMFace/ComIds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace platform;

namespace {

constexpr int64_t PATIENCE_MS = 60000;

// Runs a program with these words and waits for it; its exit status.
int runAndWait(const std::vector<std::string>& words, pid_t* started = nullptr) {
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    if (started) *started = pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutomationBusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int status = runAndWait({TARVEK_PROGRAM, "-RegServer"});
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

    std::string log = readFile(std::getenv("TARVEK_BUS_LOG"));
    EXPECT_NE(log.find("bus call from " + busUniqueName() + " pid " + std::to_string(getpid()) + ":"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Invoke NewBNet"), std::string::npos);

    for (const ObjectRef& o : {app, second, one, two}) release(o);
    EXPECT_TRUE(waitForBusName(comids_fc::BUS_NAME, PATIENCE_MS, true)); // the server quits once let go
}

TEST_F(AutomationBusTest, AClientThatDiesHoldingObjectsHasThemFreed) {
    pid_t child = 0;
    int status = runAndWait({"/proc/self/exe", "--abort-client"}, &child);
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

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--abort-client") abortingClient(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!startBusClient(argc, argv)) {
        std::fprintf(stderr, "no session bus: run this test through tests/support/with-bus.sh\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
