// Objects, the module's lock count and idle monitor, class objects and enumerators.
#include "Platform/automation/Objects.h"

#include <chrono>
#include <map>

namespace platform {

Object::Object() { serverModule().lock(); }

Object::~Object() { serverModule().unlock(); }

uint32_t Object::release() {
    uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
}

// ---- The server module

ServerModule& serverModule() {
    static ServerModule module;
    return module;
}

ServerModule::~ServerModule() { stopIdleMonitor(); }

int32_t ServerModule::lock() { return ++locks_; }

int32_t ServerModule::unlock() {
    int32_t left = --locks_;
    if (left == 0) rearmIdleMonitor();
    return left;
}

void ServerModule::rearmIdleMonitor() {
    std::lock_guard<std::mutex> hold(mutex_);
    activity_ = true;
    signalled_ = true;
    event_.notify_all();
}

bool ServerModule::startIdleMonitor(MonitorOptions options) {
    if (thread_.joinable() || !options.quit) return false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        options_ = std::move(options);
        signalled_ = false;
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
    thread_.join();
}

// Waits for the count to fall to 0, then for a quiet idle time in which it did not fall
// again; quits when it is still 0 and nothing asks to keep the server. The quit may be
// called off, so the monitor waits on until it is stopped.
void ServerModule::monitor() {
    std::unique_lock<std::mutex> hold(mutex_);
    auto idle = std::chrono::milliseconds(options_.idleMs);
    for (;;) {
        event_.wait(hold, [&] { return signalled_ || stopping_; });
        if (stopping_) return;
        signalled_ = false;
        for (;;) {
            activity_ = false;
            bool again = event_.wait_for(hold, idle, [&] { return signalled_ || stopping_; });
            if (stopping_) return;
            if (!again) break;
            signalled_ = false;
        }
        bool keep = options_.keepRunning && options_.keepRunning();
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

std::map<std::string, ClassEntry>& classObjects() {
    static std::map<std::string, ClassEntry> table;
    return table;
}

} // namespace

void registerClassObject(const std::string& classId, const std::string& name, ClassFactory factory) {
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
    for (const auto& [id, entry] : classObjects())
        if (entry.name == name) return id;
    return {};
}

ResultCode createLocal(const std::string& classId, const std::string& iid, ObjectRef& made) {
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
    size_t left = values_.size() - position_;
    position_ += std::min<size_t>(count, left);
    return count <= left;
}

ObjectRef ValueEnumerator::clone() const {
    auto* copy = new ValueEnumerator(values_);
    copy->position_ = position_;
    return ObjectRef(copy);
}

const InterfaceInfo& ValueEnumerator::interfaceInfo() const {
    static const InterfaceInfo info{"Enumerator", "{00020404-0000-0000-C000-000000000046}",
                                    "Enumerates values one after another", true, {}};
    return info;
}

const DispatchTable& ValueEnumerator::table() const {
    static const DispatchTable table(interfaceInfo());
    return table;
}

} // namespace platform
