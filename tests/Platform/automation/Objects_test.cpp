// The server module's lock count and idle monitor, class objects and the local loopback.
#include "Platform/automation/Objects.h"

#include <gtest/gtest.h>

#include <future>

using namespace platform;

namespace {

class Plain : public Object {
  public:
    const InterfaceInfo& interfaceInfo() const override {
        static const InterfaceInfo info{"IPlain", "{plain}", "", false, {}};
        return info;
    }
    const DispatchTable& table() const override {
        static const DispatchTable t(interfaceInfo());
        return t;
    }
};

constexpr int64_t IDLE_MS = 200;
// Long enough that a quit due after the idle time has surely come on a loaded machine.
constexpr auto PATIENCE = std::chrono::seconds(20);
constexpr auto QUIET = std::chrono::milliseconds(IDLE_MS * 4);

// Starts the monitor with a quit that fulfils `quitted`; stopped at the end of the test.
class MonitorTest : public ::testing::Test {
  protected:
    void start(std::function<bool()> keep = {}) {
        ServerModule::MonitorOptions o;
        o.idleMs = IDLE_MS;
        o.quit = [this] { quitted.set_value(); };
        o.keepRunning = std::move(keep);
        ASSERT_TRUE(serverModule().startIdleMonitor(std::move(o)));
    }
    void TearDown() override { serverModule().stopIdleMonitor(); }
    std::promise<void> quitted;
};

TEST_F(MonitorTest, TheLastReleaseQuitsAfterTheIdleTime) {
    ObjectRef held(new Plain);
    EXPECT_EQ(serverModule().lockCount(), 1);
    start();
    auto quit = quitted.get_future();
    EXPECT_EQ(quit.wait_for(QUIET), std::future_status::timeout); // an object lives
    held.reset();
    EXPECT_EQ(serverModule().lockCount(), 0);
    EXPECT_EQ(quit.wait_for(PATIENCE), std::future_status::ready);
}

// Started for a caller that went elsewhere, a server gets no object at all: it quits too.
TEST_F(MonitorTest, AServerThatNeverHeldAnObjectQuitsAfterTheIdleTime) {
    start();
    EXPECT_EQ(quitted.get_future().wait_for(PATIENCE), std::future_status::ready);
}

TEST_F(MonitorTest, ANewObjectWithinTheIdleTimeKeepsTheServer) {
    start();
    auto quit = quitted.get_future();
    ObjectRef(new Plain).reset();
    ObjectRef again(new Plain); // made before the idle time ran out
    EXPECT_EQ(quit.wait_for(QUIET), std::future_status::timeout);
    again.reset();
    EXPECT_EQ(quit.wait_for(PATIENCE), std::future_status::ready);
}

// The server may call a quit off (a caller came at the deadline): the monitor then waits
// another idle time and quits again.
TEST(MonitorRearmTest, AQuitCalledOffComesAgainAfterAnotherIdleTime) {
    std::promise<void> second;
    std::atomic<int> quits{0};
    ServerModule::MonitorOptions o;
    o.idleMs = IDLE_MS;
    o.quit = [&] {
        if (++quits == 1) serverModule().rearmIdleMonitor();
        else if (quits == 2) second.set_value();
    };
    ASSERT_TRUE(serverModule().startIdleMonitor(std::move(o)));
    ObjectRef(new Plain).reset();
    EXPECT_EQ(second.get_future().wait_for(PATIENCE), std::future_status::ready);
    serverModule().stopIdleMonitor();
    EXPECT_EQ(quits.load(), 2);
}

TEST_F(MonitorTest, ServerKeptWhileAUserHasControl) {
    std::atomic<bool> user{true};
    start([&] { return user.load(); });
    auto quit = quitted.get_future();
    ObjectRef(new Plain).reset();
    EXPECT_EQ(quit.wait_for(QUIET), std::future_status::timeout);
}

TEST(ClassObjectTest, OnlyRegisteredClassesCanBeCreated) {
    registerClassObject("{app}", "Application", [](const std::string& iid, ObjectRef& made) {
        if (!iid.empty() && iid != "{plain}") return result::NoInterface;
        made = ObjectRef(new Plain);
        return result::Ok;
    });
    ObjectRef made;
    EXPECT_EQ(createLocal("{app}", "", made), result::Ok);
    EXPECT_TRUE(made);
    EXPECT_EQ(made->refCount(), 1u);
    EXPECT_EQ(createLocal("{app}", "{other}", made), result::NoInterface);
    EXPECT_EQ(createLocal("{streamer}", "", made), result::ClassNotAvailable);
    EXPECT_EQ(classObjectIdNamed("Application"), "{app}");
    revokeClassObject("{app}");
    EXPECT_EQ(createLocal("{app}", "", made), result::ClassNotAvailable);
    EXPECT_FALSE(made);
}

// A client reaches an enumerator's members as any object's, by name through its table.
TEST(ValueEnumeratorTest, HandsOutASnapshotInOrder) {
    ObjectRef e(new ValueEnumerator({Value::int32(1), Value::int32(2), Value::int32(3)}));
    auto call = [](const ObjectRef& o, const char* member, std::vector<Value> args) {
        Value out;
        EXPECT_EQ(o->table().invokeNamed(*o.get(), member, Method, args, out), result::Ok) << member;
        return out;
    };
    auto integers = [](const Value& array) {
        std::vector<int32_t> out;
        for (const Value& v : array.items->values) out.push_back(v.integer);
        return out;
    };
    EXPECT_EQ(integers(call(e, "Next", {Value::int32(2)})), (std::vector<int32_t>{1, 2}));
    ObjectRef copy = call(e, "Clone", {}).object;
    ASSERT_TRUE(copy);
    EXPECT_EQ(call(e, "Skip", {Value::int32(5)}).integer, 0); // only one was left
    EXPECT_TRUE(integers(call(e, "next", {Value::int32(1)})).empty());
    EXPECT_EQ(integers(call(copy, "Next", {Value::int32(5)})), std::vector<int32_t>{3});
    call(e, "Reset", {});
    EXPECT_EQ(integers(call(e, "Next", {Value::int32(1)})), std::vector<int32_t>{1});
    Value out;
    std::vector<Value> negative{Value::int32(-1)};
    EXPECT_EQ(e->table().invokeNamed(*e.get(), "Next", Method, negative, out), result::InvalidArg);
    EXPECT_EQ(takeErrorRecord()->description, "Enumerator.Next: argument 1 (count) must be 0 or more (it is -1)");
}

} // namespace
