// The environment record: the one record every module hangs from. It records how far the
// system has been started, owns the message groups and counts, carries the
// user-interaction words and lists the file specs. `env_sy` points to it while it is
// started. The staged start and close that move `startstage` are the engine's
// (Bn/env/Environ.h); the foundation only reads and keeps the record.
#pragma once

#include <cstddef>
#include <cstdint>

struct rept;
struct filespec;

// Room for a login name and its terminating NUL.
constexpr size_t USER_NAME_LEN_pz = 256;

struct environ_pz {
    uint16_t type;  // ENVIRON_TYPE
    bool isappl;    // a link environment standing for a running application
    int32_t startstage;          // 0, 10, 20, 25, 30, 40; 1 for a connected link environment
    int32_t HasUserInteraction;  // -1 undecided, 0 no, 1 yes
    int32_t ConsoleOutput;       // -1 undecided, 0 no, 1 yes
    int32_t UserInteraction;     // -1 undecided, 0 off, 1 on (dialogs rather than text)
    rept* rootgroup;
    rept* curgroup;
    int32_t repeatmode;
    char* mesgcontext;
    int32_t maxmessages;
    int32_t numconsidered;
    int32_t numgenerated;
    filespec** filespecs;
    int32_t numfilespecs;
    int32_t capfilespecs;
    // The name that written files say made them: the login name of the process's user,
    // empty when the system has none for it.
    char username[USER_NAME_LEN_pz];
};

constexpr int32_t MESSAGES_UP_STAGE = 25;
constexpr int32_t FULLY_STARTED_STAGE = 40;
// Stage of a link environment that is connected.
constexpr int32_t LINK_CONNECTED_STAGE = 1;

// The started environment, or NULL.
extern environ_pz* env_sy;

// Name of the programming-interface function in progress, or NULL.
extern const char* apiname_pz;

// The single environment record: `env_sy` unchanged while one is started, else the
// record initialised afresh (its file-spec list is emptied only the first time).
environ_pz* NewTarvekEnviron_bn();

// True for a record of the environment type; otherwise logs -5527 naming the function.
bool CheckEnviron_pz(const environ_pz* env, const char* funcname);
