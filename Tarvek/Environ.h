// The environment: the one record every module hangs from. It records how far the
// system has been started, owns the message groups and counts, and carries the
// user-interaction words. `env_sy` points to it while it is started.
#pragma once

#include <cstdint>

struct rept;
struct filespec;

struct environ_pz {
    uint16_t type;  // ENVIRON_TYPE
    bool isappl;    // a link environment standing for a running application
    int32_t startstage;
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
};

constexpr int32_t FULLY_STARTED_STAGE = 40;
constexpr int32_t MESSAGES_UP_STAGE = 25;

extern environ_pz* env_sy;

// Name of the programming-interface function in progress, or NULL.
extern const char* apiname_pz;

// The product word, as messages print it.
extern const char* const PRODUCT_NAME_pz;

// The single environment record, initialised afresh unless one is started.
environ_pz* NewTarvekEnviron_bn();
