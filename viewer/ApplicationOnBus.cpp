// Every failure is told back as text; the viewer goes on without the application then.
#include "viewer/ApplicationOnBus.h"

#include "Platform/Shell.h"
#include "Platform/automation/Dispatch.h"
#include "Platform/bus/Bus.h"
#include "Win_Face/COMFace/ComIds.h"

#include <unistd.h>

#include <filesystem>

// Below the common name, and one per viewer: two viewers each start their own.
ApplicationOnBus::ApplicationOnBus(int64_t waitMs)
    : waitMs_(waitMs), busName_(std::string(comids_fc::BUS_NAME) + ".Viewer.p" + std::to_string(getpid())) {}

// Each step returns at once with its own text when it fails, and application_ is assigned only as
// the last step, so quit() can act only on an object that was created and has accepted being
// hidden.
std::string ApplicationOnBus::start(const std::string& program) {
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreachable path gives the same text as a missing program.
    if (!std::filesystem::is_regular_file(program, error)) return "no program at " + program;
    // The child is handed the same name that the wait and the object creation below use; all three
    // must agree.
    if (!platform::startProgram(program, {"-Embedding"}, true, {{comids_fc::OWN_BUS_NAME_VARIABLE, busName_}}))
        return "the program " + program + " did not start";
    if (!platform::waitForBusName(busName_, waitMs_)) return "the program did not answer on the session bus within 30 s";
    std::string why;
    platform::ObjectRef made;
    if (platform::failed(
            platform::createRemoteAt(busName_, comids_fc::CLSID_Application, comids_fc::IID_IApplication, made, &why)) ||
        !made)
        return "its Application object could not be made: " + why;
    auto* remote = dynamic_cast<platform::RemoteObject*>(made.get());
    if (!remote) return "its Application object is not on the bus";
    platform::Value ignored;
    if (platform::failed(remote->invoke("Visible", platform::Put, {platform::Value::boolean(false)}, ignored, &why)))
        return "its Visible property could not be set: " + why;
    // remote points into the object that made holds, so the reference moves to the member only
    // after the last call through remote.
    application_ = std::move(made);
    return "";
}

void ApplicationOnBus::quit() {
    // Before a successful start, or after an earlier quit, the cast gives null and nothing is
    // called.
    auto* remote = dynamic_cast<platform::RemoteObject*>(application_.get());
    if (!remote) return;
    platform::Value ignored;
    remote->invoke("Quit", platform::Method, {}, ignored); // a failing Quit is ignored
    application_ = platform::ObjectRef();
}
