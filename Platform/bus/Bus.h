// The automation runtime on the session bus: the server's transport (exports the class
// objects, takes calls as `Call` messages that run when the program pumps, counts each
// client's references and drops those of a client that vanished) and the client side
// (`createRemote`, remote objects, waiting for a bus name's owner). Std-only header; the
// bus itself stays inside this folder.
#pragma once

#include "Platform/automation/LocalServer.h"
#include "Platform/automation/Objects.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Names and paths on the bus.
inline constexpr const char* BUS_ROOT_PATH = "/org/tarvek/Automation";
inline constexpr const char* BUS_CLASS_INTERFACE = "org.tarvek.Automation.Class";
inline constexpr const char* BUS_DISPATCH_INTERFACE = "org.tarvek.Automation.Dispatch";
inline constexpr const char* BUS_ENUMERATOR_INTERFACE = "org.tarvek.Automation.Enumerator";
inline constexpr const char* BUS_ERROR_NAME = "org.tarvek.Automation.Error";
// Calls may run long (a compile): clients wait up to an hour.
inline constexpr int32_t BUS_CALL_TIMEOUT_MS = 3600000;

// The server's transport; each client (its unique name and process id) and each refused call
// go to the log (the file named by TARVEK_BUS_LOG, else standard error), every call only
// when TARVEK_BUS_TRACE asks for it.
std::unique_ptr<ServerTransport> makeBusTransport();

// ---- Client side

// Connects this process to the session bus as a client (making the Qt core application
// when the program has none); false when there is no session bus.
bool startBusClient(int argc, char** argv);

// An object of a server, reached by its bus name and path.
class RemoteObject : public Object {
  public:
    RemoteObject(std::string service, std::string path) : service_(std::move(service)), path_(std::move(path)) {}
    const std::string& service() const { return service_; }
    const std::string& path() const { return path_; }
    // Calls a member by name; objects in `args` must be remote objects of the same server.
    // A failing code comes with the server's error text in `error`.
    ResultCode invoke(const std::string& member, uint8_t kind, const std::vector<Value>& args, Value& result,
                      std::string* error = nullptr);
    // Gives this client's reference back to the server; the count the server still holds.
    ResultCode releaseRemote(uint32_t* left = nullptr);
    std::string typeInfo();

    const InterfaceInfo& interfaceInfo() const override;
    const DispatchTable& table() const override;

  private:
    std::string service_, path_;
};

// Creates an object of the class registered under `classId`: the bus starts the server
// when its name has no owner.
ResultCode createRemote(const std::string& classId, const std::string& iid, ObjectRef& made,
                        std::string* error = nullptr);
// The same at the server that owns `service`, whatever the class keys say: a program started
// under a bus name of its own for one client.
ResultCode createRemoteAt(const std::string& service, const std::string& classId, const std::string& iid,
                          ObjectRef& made, std::string* error = nullptr);
// Waits until `name` has an owner (or, with `gone`, has none); false after `timeoutMs`.
bool waitForBusName(const std::string& name, int64_t timeoutMs, bool gone = false);
bool busNameHasOwner(const std::string& name);
// This client's unique name on the bus.
std::string busUniqueName();

} // namespace platform
