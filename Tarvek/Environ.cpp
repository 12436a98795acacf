// The single environment record and the process globals that point into it.

#include "Tarvek/Environ.h"

#include "Basic/Types.h"

namespace {
// Holds the one environment record in static storage and hands it out, untouched while env_sy is
// set, otherwise with its fields reset; env_sy itself is not set here.
environ_pz theenviron;
bool everinitialised = false;
}  // namespace

environ_pz* env_sy = nullptr;
const char* apiname_pz = nullptr;
const char* const PRODUCT_NAME_pz = "Tarvek";

environ_pz* NewTarvekEnviron_bn() {
    if (env_sy) return env_sy;
    environ_pz& env = theenviron;
    env.type = ENVIRON_TYPE;
    env.isappl = false;
    env.startstage = 0;
    env.HasUserInteraction = -1;
    env.ConsoleOutput = -1;
    env.UserInteraction = -1;
    env.rootgroup = nullptr;
    env.curgroup = nullptr;
    env.repeatmode = 2;
    env.mesgcontext = nullptr;
    env.maxmessages = 1000;
    env.numconsidered = 0;
    env.numgenerated = 0;
    // Later resets keep the list with its count and capacity, as it may still hold entries.
    if (!everinitialised) {
        env.filespecs = nullptr;
        env.numfilespecs = 0;
        env.capfilespecs = 0;
        everinitialised = true;
    }
    return &env;
}
