// The environment: the one record every module hangs from. It records how far the
// system has been started, owns the message groups and counts, carries the
// user-interaction words and lists the file specs. `env_sy` points to it while it is
// started; a close stops exactly the stages its start reached and leaves it at stage 0.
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

// Size of the message buffer the caller passes to the start and the close; the text
// written into it stays shorter.
constexpr int32_t MESG_LEN_pz = 256;

// The started environment, or NULL.
extern environ_pz* env_sy;
// The connected link environment, or NULL.
extern environ_pz* linkenv_pz;

// Name of the programming-interface function in progress, or NULL.
extern const char* apiname_pz;

// The product word, as messages print it.
extern const char* const PRODUCT_NAME_pz;

// Version of the programming interface.
constexpr int32_t TARVEK_VERSION_NUM_pz = 206;
extern const char* const TARVEK_VERSION_TEXT_pz;  // "2.06"
extern const char* const PLATFORM_WORD_pz;        // "Win"
extern const char* const BUILD_CODE_pz;           // "CoGB"

// Process-wide settings of the case files: the column delimiter (initially TAB) and the
// missing-data character (initially '*', 0 for none). Their setters come with case files.
extern char CaseFileDelimChar_pz;
extern char MissingDataChar_pz;

// The single environment record: `env_sy` unchanged while one is started, else the
// record initialised afresh (its file-spec list is emptied only the first time).
environ_pz* NewTarvekEnviron_bn();

// Starts the environment stage by stage. `mesg` (MESG_LEN_pz bytes) receives the banner,
// or the text of the failure. 0 on success (and for a second start), negative on failure.
int32_t InitTarvek_bn(environ_pz* env, char* mesg);
// Stops the stages the start reached, in reverse, and writes "Leaving Tarvek.\n" into
// `mesg`. 0, or -1 for a bad environment.
int32_t CloseTarvek_bn(environ_pz* env, char* mesg);

// -1 only queries; 0 turns the setting off; any other value turns it on and lets the
// system talk to the user. Returns the setting after the change; -1 for a bad record.
int32_t UserInteraction_pz(int32_t setting, environ_pz* env);

// 206, and (when `version` is given) the version text "2.06 Win, Tarvek (CoGB)";
// 0 for a bad environment.
int32_t GetTarvekVersion_bn(environ_pz* env, const char** version);

// True for a record of the environment type; otherwise logs -5527 naming the function.
bool CheckEnviron_pz(const environ_pz* env, const char* funcname);

// The build code and the platform word; either output may be NULL.
void GetBuildInfo_pz(const char** buildcode, const char** platform);

// Prints the banner line to the console.
void PrintBanner_pz();

// Start and close of a link environment: connect to, and disconnect from, the running
// application. The start writes its failure into `mesg`.
int32_t StartLinkEnviron_pz(environ_pz* env, char* mesg);
int32_t CloseLinkEnviron_pz(environ_pz* env);
