// The local server's registration and serving. Registration writes the class keys into the
// key store's Classes root (each class also with the bus name that serves it) and the bus
// service file that starts the program with "-Embedding" on demand; it writes only what
// changed. Serving goes through a transport that a bus backend installs; without one the
// program serves nobody and `createLocal` is the only way in.
#pragma once

#include "Platform/automation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ClassRegistration {
    std::string name;     // "Application"
    std::string classId;  // "{…}"
};

struct ServerRegistration {
    std::string product;   // "Tarvek": ProgIDs are product.name and product.name.1
    std::string appId;     // "{…}"
    std::string exeName;   // "Tarvek.EXE"
    std::string libraryId; // "{…}"
    std::string program;   // full path of the program file
    std::string busName;   // "org.tarvek.Tarvek"
    std::vector<ClassRegistration> classes;
};

// The folder and file of the bus service file ($XDG_DATA_HOME/dbus-1/services/<bus>.service).
std::string serviceFolder();
std::string serviceFilePath(const std::string& busName);
// The service file's text; empty (with `why`) for a program path holding a control character.
std::string serviceFileText(const std::string& busName, const std::string& program, std::string* why);
// The program file of this process (/proc/self/exe).
std::string runningProgramPath();

// Writes the keys and the service file; false with `why` when something could not be written.
bool registerServer(const ServerRegistration& reg, std::string* why);
// Removes the keys (keeping the AppID and CLSID parents) and the service file.
bool unregisterServer(const ServerRegistration& reg, std::string* why);
// The bus name registered for a class id, empty when none.
std::string busNameOfClass(const std::string& classId);
// The class name registered for a class id (from its ProgID), empty when none.
std::string classNameOfClass(const std::string& classId);

// How a server that ran out of clients ends: `idle` is asked again on the main thread, `quit`
// ends the program (from any thread) and `keep` restarts the idle wait.
struct Retirement {
    std::function<bool()> idle;
    std::function<void()> quit;
    std::function<void()> keep;
};

// What a bus backend gives the server.
class ServerTransport {
  public:
    virtual ~ServerTransport() = default;
    // Exports the class objects registered so far and then takes the bus name.
    virtual bool startServing(const std::string& busName, std::string* why) = 0;
    // Gives the name up; with `drain`, answers the calls still waiting with an error first.
    virtual void stopServing(bool drain) = 0;
    // Asks the bus to read its service files again.
    virtual void reloadConfig() {}
    // Called from any thread. From the moment the server decides to quit, a caller is either
    // served by it (the quit called off) or finds the name free: the name goes first, and a
    // call that still comes keeps the server, which takes the name back before answering.
    virtual void retire(Retirement how) { how.quit(); }
};

void useServerTransport(std::unique_ptr<ServerTransport> transport);
bool startServing(const std::string& busName, std::string* why);
void stopServing(bool drain);
void reloadServiceConfig();
// The installed transport's `retire`; without one, `how.quit` runs at once.
void retireServer(Retirement how);

} // namespace platform
