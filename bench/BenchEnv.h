// The environment the benchmarks run in: started once per process, with no user
// interaction, so that nothing asks or waits while a benchmark is timed.
#pragma once

#include "Bn/env/Environ.h"

inline environ_pz* startedenv() {
    static environ_pz* env = [] {
        environ_pz* made = NewTarvekEnviron_bn();
        char mesg[MESG_LEN_pz];
        InitTarvek_bn(made, mesg);
        made->HasUserInteraction = 0;
        made->ConsoleOutput = 0;
        made->UserInteraction = 0;
        return made;
    }();
    return env;
}
