// Objects, the module's lock count and idle monitor, class objects and enumerators.
#include "Platform/automation/Objects.h"

#include <chrono>
#include <map>

namespace platform {

// The lock belongs to the object's lifetime, not to its references: an object nobody has
// referenced yet, with a count of 0, already keeps the server from going idle.
Object::Object() { serverModule().lock(); }

// The base destructor runs last, so the module's count falls only after the derived part has been
// torn down.
Object::~Object() { serverModule().unlock(); }

uint32_t Object::release() {
    // The count left is kept in a local because `refs_` can't be read once the object has deleted
    // itself. The count is a plain integer, so references to one object must not be changed from
    // two threads at once.
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// ---- The server module

ServerModule& serverModule() {
    // The first object's constructor creates the module, which therefore outlives objects with
    // static storage.
    static ServerModule module;
    return module;
}

// Destroying a std::thread that is still joinable terminates the program, so the monitor has to be
// joined first.
ServerModule::~ServerModule() { stopIdleMonitor(); }

int32_t ServerModule::lock() { return ++locks_; }

int32_t ServerModule::unlock() {
    int32_t left = --locks_;
    // Only the step to 0 wakes the monitor; going from 2 to 1 leaves it asleep. A new lock sends
    // no signal either, which is why the monitor reads the count again before it quits.
    if (left == 0) rearmIdleMonitor();
    return left;
}

void ServerModule::rearmIdleMonitor() {
    std::lock_guard<std::mutex> hold(mutex_);
    activity_ = true;
    // The flag stays set until the monitor consumes it, so a signal sent while the monitor isn't
    // waiting, as during its quit call, isn't lost.
    signalled_ = true;
    event_.notify_all();
}

bool ServerModule::startIdleMonitor(MonitorOptions options) {
    // A second start is refused until `stopIdleMonitor` has joined the thread, even if the first
    // monitor has already called its quit.
    if (thread_.joinable() || !options.quit) return false;
    {
        // The first idle time starts now: a server no client ever reaches (started for a
        // caller that went to another, or queued behind another for its name) quits too.
        std::lock_guard<std::mutex> hold(mutex_);
        options_ = std::move(options);
        signalled_ = true;
        // Cleared so that a monitor can be started again after a stop; otherwise the new thread
        // would return at its first wait.
        stopping_ = false;
    }
    thread_ = std::thread([this] { monitor(); });
    return true;
}

void ServerModule::stopIdleMonitor() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
        event_.notify_all();
    }
    // Joined outside the lock, because the monitor needs the mutex to wake up and see `stopping_`.
    // The quit callback must not call this directly: it runs on the monitor thread, which can't
    // join itself.
    thread_.join();
}

// Waits for the count to fall to 0 (or for the start), then for a quiet idle time in which
// it did not fall again; quits when it is still 0 and nothing asks to keep the server. The quit may be
// called off, so the monitor waits on until it is stopped.
void ServerModule::monitor() {
    std::unique_lock<std::mutex> hold(mutex_);
    auto idle = std::chrono::milliseconds(options_.idleMs);
    for (;;) {
        event_.wait(hold, [&] { return signalled_ || stopping_; });
        if (stopping_) return;
        signalled_ = false;
        // Each signal starts the full idle time afresh. With 5000 ms, a release at 0 s and another
        // at 3 s put the deadline at 8 s, not 5 s.
        for (;;) {
            activity_ = false;
            // The result is the predicate's: true for a signal or a stop, false when the time ran
            // out quietly.
            bool again = event_.wait_for(hold, idle, [&] { return signalled_ || stopping_; });
            if (stopping_) return;
            if (!again) break;
            signalled_ = false;
        }
        // Runs with `mutex_` held, so the callback must not drop the last lock or rearm the
        // monitor: both take the same mutex and would wait forever.
        bool keep = options_.keepRunning && options_.keepRunning();
        // A client may have come during the idle time without a signal. Then, or when asked to
        // keep the server, the monitor goes back to the outer wait and starts no new idle time
        // until the next signal.
        if (!activity_ && locks_.load() == 0 && !keep) {
            hold.unlock(); // the quit may call itself off at once
            options_.quit();
            hold.lock();
        }
    }
}

// ---- Class objects

namespace {

struct ClassEntry {
    std::string name;
    ClassFactory factory;
};

// The table has no lock, so registering, revoking and creating must not overlap on different
// threads. Its entries are ordered by class id.
std::map<std::string, ClassEntry>& classObjects() {
    static std::map<std::string, ClassEntry> table;
    return table;
}

} // namespace

void registerClassObject(const std::string& classId, const std::string& name, ClassFactory factory) {
    // Registering an id again replaces its name and factory.
    classObjects()[classId] = {name, std::move(factory)};
}

void revokeClassObject(const std::string& classId) { classObjects().erase(classId); }

void revokeAllClassObjects() { classObjects().clear(); }

std::vector<std::string> classObjectIds() {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : classObjects()) ids.push_back(id);
    return ids;
}

std::string classObjectName(const std::string& classId) {
    auto it = classObjects().find(classId);
    return it == classObjects().end() ? std::string() : it->second.name;
}

std::string classObjectIdNamed(const std::string& name) {
    // When two classes share a name, the one with the lower id is found.
    for (const auto& [id, entry] : classObjects())
        if (entry.name == name) return id;
    return {};
}

ResultCode createLocal(const std::string& classId, const std::string& iid, ObjectRef& made) {
    // Emptied first, so that a class that isn't available leaves no earlier object in the caller's
    // hands.
    made.reset();
    auto it = classObjects().find(classId);
    if (it == classObjects().end()) return result::ClassNotAvailable;
    ClassFactory factory = it->second.factory; // a factory may revoke its own entry
    return factory(iid, made);
}

// ---- Enumerators

std::vector<Value> ValueEnumerator::next(uint32_t count) {
    std::vector<Value> out;
    while (count-- > 0 && position_ < values_.size()) out.push_back(values_[position_++]);
    return out;
}

bool ValueEnumerator::skip(uint32_t count) {
    // `position_` stays within the list, so this can't wrap below 0. With 5 values at position 3,
    // skipping 4 moves to 5 and gives false; skipping 2 also moves to 5 but gives true.
    size_t left = values_.size() - position_;
    position_ += std::min<size_t>(count, left);
    return count <= left;
}

ObjectRef ValueEnumerator::clone() const {
    auto* copy = new ValueEnumerator(values_);
    copy->position_ = position_;
    // A new object starts with no references; the ObjectRef takes the first one and so owns the
    // copy.
    return ObjectRef(copy);
}

const InterfaceInfo& enumeratorInterface() {
    static const InterfaceInfo info = [] {
        InterfaceInfo i{"IEnumerator", "{00020404-0000-0000-C000-000000000046}",
                        "Enumerates values one after another (a for-each over a list)", true, {
            {"Next", Method, {{"count", {Kind::Int32}}}, {Kind::Any}, "values",
             "The next 'count' values, as an array: fewer at the end of the list, none past it"},
            {"Skip", Method, {{"count", {Kind::Int32}}}, {Kind::Bool}, "done",
             "Passes over the next 'count' values: false when fewer were left"},
            {"Reset", Method, {}, {}, "", "Starts again at the first value"},
            {"Clone", Method, {}, {Kind::Object, "IEnumerator"}, "copy",
             "A new enumerator over the same values, at the same position"},
        }};
        numberMembers(i);
        return i;
    }();
    return info;
}

namespace {

// The cast isn't checked, so the handlers below may run only on a ValueEnumerator, the class whose
// `table` gives out this table.
ValueEnumerator& enumeratorOf(Object& self) { return static_cast<ValueEnumerator&>(self); }

// A count below 0 is a mistake of the caller, not an empty request.
bool countGiven(const Value& count, const char* member) {
    // Checked before the handlers cast to unsigned, where -1 would become 4294967295 and run
    // through the whole list.
    if (count.integer >= 0) return true;
    setErrorRecord({enumeratorInterface().iid, "", std::string("Enumerator.") + member +
                                                       ": argument 1 (count) must be 0 or more (it is " +
                                                       std::to_string(count.integer) + ")"});
    return false;
}

DispatchTable enumeratorTable() {
    DispatchTable table(enumeratorInterface(), "Enumerator");
    // The handlers read args[0] unchecked and rely on the caller to supply the Int32 argument that
    // the interface declares.
    table.on("Next", Method, [](Object& self, std::vector<Value>& args, Value& out) {
        if (!countGiven(args[0], "Next")) return result::InvalidArg;
        out = Value::arrayOf(Kind::Any, enumeratorOf(self).next(static_cast<uint32_t>(args[0].integer)));
        return result::Ok;
    });
    table.on("Skip", Method, [](Object& self, std::vector<Value>& args, Value& out) {
        if (!countGiven(args[0], "Skip")) return result::InvalidArg;
        // Reaching the end early is told through the value; the call itself still succeeds.
        out = Value::boolean(enumeratorOf(self).skip(static_cast<uint32_t>(args[0].integer)));
        return result::Ok;
    });
    table.on("Reset", Method, [](Object& self, std::vector<Value>&, Value&) {
        enumeratorOf(self).reset();
        return result::Ok;
    });
    table.on("Clone", Method, [](Object& self, std::vector<Value>&, Value& out) {
        out = Value::objectOf(enumeratorOf(self).clone());
        return result::Ok;
    });
    return table;
}

} // namespace

const InterfaceInfo& ValueEnumerator::interfaceInfo() const { return enumeratorInterface(); }

const DispatchTable& ValueEnumerator::table() const {
    // One table serves all enumerators, since the handlers get their object as an argument and
    // keep no state.
    static const DispatchTable table = enumeratorTable();
    return table;
}

} // namespace platform
