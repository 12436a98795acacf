// The environment's staged start and close, the link environment that stands for a
// running application, and the settings and version queries of the programming
// interface. The record itself is the foundation's (Basic/EnvironRecord.h), the settings
// that the engine reads below the environment the core's (Bn/core/EnvironSettings.h). A
// close stops exactly the stages its start reached and leaves it at stage 0.
#pragma once

#include <cstdint>

#include "Basic/EnvironRecord.h"
#include "Bn/core/EnvironSettings.h"

// Size of the message buffer the caller passes to the start and the close; the text
// written into it stays shorter.
constexpr int32_t MESG_LEN_pz = 256;

// The connected link environment, or NULL.
extern environ_pz* linkenv_pz;

// Starts the environment stage by stage. `mesg` (MESG_LEN_pz bytes) receives the banner,
// or the text of the failure. 0 on success (and for a second start), negative on failure.
int32_t InitTarvek_bn(environ_pz* env, char* mesg);
// Stops the stages the start reached, in reverse, and writes "Leaving Tarvek.\n" into
// `mesg`. 0, or -1 for a bad environment.
int32_t CloseTarvek_bn(environ_pz* env, char* mesg);

// 206, and (when `version` is given) the version text "2.06 Linux, Tarvek (CoGB)";
// 0 for a bad environment.
int32_t GetTarvekVersion_bn(environ_pz* env, const char** version);

// The build code and the platform word; either output may be NULL.
void GetBuildInfo_pz(const char** buildcode, const char** platform);

// Prints the banner line to the console.
void PrintBanner_pz();

// Start and close of a link environment: connect to, and disconnect from, the running
// application. The start writes its failure into `mesg`.
int32_t StartLinkEnviron_pz(environ_pz* env, char* mesg);
int32_t CloseLinkEnviron_pz(environ_pz* env);
