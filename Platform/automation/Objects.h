// Automation objects and the server module: an object counts its references and holds one
// lock on the module while it lives; the module's lock count is atomic because the idle
// monitor thread reads it. The monitor ends a server started for automation once the
// count has stayed at 0 for its idle time, counted from the start as from each last release. Class objects make the objects clients create;
// `createLocal` is the in-process loopback of a client's creation.
#pragma once

#include "Platform/automation/Dispatch.h"
#include "Platform/automation/Value.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void addRef() { ++refs_; }
    // Frees the object when the count reaches 0; gives the count left.
    uint32_t release();
    uint32_t refCount() const { return refs_; }

    virtual const InterfaceInfo& interfaceInfo() const = 0;
    virtual const DispatchTable& table() const = 0;
    // A transport hands the object to a client (each time it does): from then on what the
    // object keeps is the client's until the object goes.
    virtual void handedOut() {}

  private:
    uint32_t refs_ = 0;
};

class ServerModule {
  public:
    ~ServerModule();
    int32_t lock();
    // Signals the monitor when the count falls to 0.
    int32_t unlock();
    int32_t lockCount() const { return locks_.load(); }

    struct MonitorOptions {
        int64_t idleMs = 5000;
        // Runs on the monitor thread after each idle time that ends quiet; a quit that is
        // called off again calls `rearmIdleMonitor`.
        std::function<void()> quit;
        std::function<bool()> keepRunning;    // read on the monitor thread; true keeps the server
    };
    bool startIdleMonitor(MonitorOptions options);
    // A quit called off (a caller came at the deadline): the idle time starts again.
    void rearmIdleMonitor();
    // Ends the monitor thread without quitting (the server's stop).
    void stopIdleMonitor();
    bool monitorRunning() const { return thread_.joinable(); }

  private:
    void monitor();
    std::atomic<int32_t> locks_{0};
    std::atomic<bool> activity_{false};
    std::mutex mutex_;
    std::condition_variable event_;
    bool signalled_ = false;
    bool stopping_ = false;
    MonitorOptions options_;
    std::thread thread_;
};

ServerModule& serverModule();

// ---- Class objects

using ClassFactory = std::function<ResultCode(const std::string& iid, ObjectRef& made)>;

void registerClassObject(const std::string& classId, const std::string& name, ClassFactory factory);
void revokeClassObject(const std::string& classId);
void revokeAllClassObjects();
// The class ids with a class object, and the name a class object was registered under.
std::vector<std::string> classObjectIds();
std::string classObjectName(const std::string& classId);
std::string classObjectIdNamed(const std::string& name);
// Creates an object of a class by its id, as a client would: ClassNotAvailable when the
// class has no class object.
ResultCode createLocal(const std::string& classId, const std::string& iid, ObjectRef& made);

// ---- Enumerators

// A snapshot of values handed out in order; clones share nothing with their original. Its
// members (`Next`, `Skip`, `Reset`, `Clone`) are called as any object's are.
class ValueEnumerator : public Object {
  public:
    explicit ValueEnumerator(std::vector<Value> values) : values_(std::move(values)) {}
    std::vector<Value> next(uint32_t count);
    bool skip(uint32_t count);
    void reset() { position_ = 0; }
    ObjectRef clone() const;

    const InterfaceInfo& interfaceInfo() const override;
    const DispatchTable& table() const override;

  private:
    std::vector<Value> values_;
    size_t position_ = 0;
};

// The enumerators' interface, class "Enumerator".
const InterfaceInfo& enumeratorInterface();

} // namespace platform
