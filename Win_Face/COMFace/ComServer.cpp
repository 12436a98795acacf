// The server module's start and stop, registration and the idle monitor.
#include "Win_Face/COMFace/ComServer.h"

#include "Platform/Queue.h"
#include "Platform/automation/Objects.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/ComObjects.h"
#include "Win_Face/FaceState.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

using namespace platform;
namespace ids = comids_fc;

namespace {

// A server started for automation ends this long after its last object went; tests that
// arrive at the deadline many times over set it shorter with TARVEK_IDLE_MS.
constexpr int64_t IDLE_MS = 5000;

int64_t idleMs() {
    const char* given = std::getenv("TARVEK_IDLE_MS");
    char* end = nullptr;
    long long ms = given && *given ? std::strtoll(given, &end, 10) : 0;
    return ms > 0 && ms <= IDLE_MS && end && *end == 0 ? ms : IDLE_MS;
}

bool sameword(const std::string& a, const char* b) {
    size_t n = 0;
    for (; b[n]; ++n)
        if (n >= a.size() || std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n])))
            return false;
    return n == a.size();
}

void startMonitor() {
    ServerModule::MonitorOptions options;
    options.idleMs = idleMs();
    // A user who took control of the program keeps it: its unsaved work must not be lost.
    options.keepRunning = [] { return UserActed_fc.load(); };
    options.quit = [] {
        retireServer({[] { return serverModule().lockCount() == 0 && !UserActed_fc.load(); },
                      [] { requestQuitFromAnyThread(0); }, [] { serverModule().rearmIdleMonitor(); }});
    };
    serverModule().startIdleMonitor(std::move(options));
}

} // namespace

// A file name holding '/' is never an option: an option is the whole word after its '-' or '/'.
ComOption_fc ComOptionOf_fc(const std::vector<std::string>& words) {
    if (words.empty()) return ComOption_fc::None;
    const std::string& last = words.back();
    if (last.size() < 2 || (last[0] != '-' && last[0] != '/')) return ComOption_fc::None;
    std::string name = last.substr(1);
    if (sameword(name, "UnregServer")) return ComOption_fc::UnregServer;
    if (sameword(name, "RegServer")) return ComOption_fc::RegServer;
    if (sameword(name, "Embedding")) return ComOption_fc::Embedding;
    return ComOption_fc::None;
}

ServerRegistration ComRegistration_fc(const std::string& program) {
    ServerRegistration reg;
    reg.product = "Tarvek";
    reg.appId = ids::APPID;
    reg.exeName = "Tarvek.EXE";
    reg.libraryId = ids::LIBRARY;
    reg.program = program;
    reg.busName = ids::BUS_NAME;
    reg.classes = {{"Application", ids::CLSID_Application}, {"Streamer", ids::CLSID_Streamer},
                   {"BNet", ids::CLSID_BNet},               {"BNode", ids::CLSID_BNode},
                   {"BNodes", ids::CLSID_BNodes},           {"Condition", ids::CLSID_Condition},
                   {"Sensitivity", ids::CLSID_Sensitivity}};
    return reg;
}

std::string OwnBusNameOf_fc(const char* given) {
    const std::string below = std::string(ids::BUS_NAME) + ".";
    if (!given || std::strncmp(given, below.c_str(), below.size()) != 0 || !given[below.size()]) return {};
    return given;
}

int StartComServer_fc(const std::vector<std::string>& words, std::string* why, const std::string& ownName) {
    StartRecordHandles_fc();
    ServerRegistration reg = ComRegistration_fc(runningProgramPath());
    switch (ComOptionOf_fc(words)) {
    case ComOption_fc::UnregServer: return unregisterServer(reg, why) ? 0 : -1;
    case ComOption_fc::RegServer: return registerServer(reg, why) ? 0 : -1;
    case ComOption_fc::Embedding: StartedByCom_fc = true; break;
    case ComOption_fc::None: break;
    }
    if (StartedByCom_fc) startMonitor();
    std::string ignored;
    registerServer(reg, &ignored); // a moved program re-registers itself; failures do not stop the start
    registerClassObject(ids::CLSID_Application, "Application", CreateApplication_fc);
    startServing(ownName.empty() ? ids::BUS_NAME : ownName, &ignored); // without a bus the program runs on, serving nobody
    return 1;
}

void StopComServer_fc(bool revoke) {
    if (revoke) {
        revokeAllClassObjects();
        stopServing(true);
    }
    serverModule().stopIdleMonitor();
}
