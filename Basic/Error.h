// Reports: every problem, warning or notice becomes a numbered report (`rept`). A made
// report joins the environment's current message group; a report can itself serve as a
// group of reports. Deep operations throw the report pointer; catchers never free it.
#pragma once

#include <cstdarg>
#include <cstdint>

struct environ_pz;

#define PRINTF_LIKE_SY(fmtpos, argpos) __attribute__((format(printf, fmtpos, argpos)))

enum Severity {
    XXX_SEV = 0,
    FALSE_ALERT_SEV = 1,
    REPORT_SEV = 2,
    NOTICE_SEV = 3,
    WARNING_SEV = 4,
    ERROR_SEV = 5,
    INTERNAL_ERROR_SEV = 6,
};

enum DisplayLevel { NOT_SHOWN = 0, PRINTED = 1, WARNING_SOUND = 2, DIALOG_BOX = 3 };

enum FixState {
    NOT_NEEDED_FIX = 0,
    WAS_FIXED = 1,
    WAS_PATCHED = 2,
    WAS_COVERED_UP = 3,
    STILL_REMAINS = 4,
    CANT_FIX = 5,
};

// Report flags, and the query mask for errors that say findings are inconsistent.
constexpr int32_t OUT_OF_MEMORY_FLAG = 0x08;
constexpr int32_t ABORTED_FLAG = 0x20;
constexpr int32_t INCONSISTENT_FINDINGS_MASK = 0x200;

constexpr int MAX_ERR_LEN = 512; // formatted texts keep at most MAX_ERR_LEN - 1 bytes

// A failure's negative code, in `abortstate_ut` or as a result: from -1 down while nobody
// has reported it yet; USER_ABORT (-3999) once the person stopped the command; and, once
// reported, REPORTED_CODE_SHIFT below its own code, so that no caller reports it again.
// Codes at USER_ABORT and below are done with.
constexpr int32_t REPORTED_CODE_SHIFT = 4000;
constexpr int32_t USER_ABORT = 1 - REPORTED_CODE_SHIFT;
constexpr bool isunreportedcode_sy(int32_t code) { return code < 0 && code > USER_ABORT; }

extern const char* const severitynames_sy[7];

struct rept {
    uint16_t type;
    rept* group; // the group holding it; a root group points to itself
    environ_pz* env;
    rept** members; // join order; nummembers used of capacity
    int32_t nummembers;
    int32_t capacity;
    int32_t number;
    char* text;
    int32_t flags;
    int32_t displayed;
    int32_t severity;
    int32_t fixstate;
    int64_t posn;
    char* fieldname;
    const char* apiname;
    uint64_t serial;

    rept(int32_t num, int32_t sev, environ_pz* environ, bool standalone);

    bool IsPermanent() const;
    bool IsRootGroup() const { return group == this; }

    // Groups.
    void joincurgroup();
    // Grows the member array to `needed` entries, or to twice its capacity plus 16 when
    // that is more. When memory refuses, the group is left empty (its members become
    // standalone); a growth asked for while another is under way fails untouched.
    bool growmembers(int32_t needed = 0);
    // Moves the reports into this group, in order; the caller empties its array.
    void adoptmembers(rept* const* reports, int32_t count);
    // Shows the report at the level, suppressing repeats as the environment's repeatmode says.
    void show(int32_t level);
    rept* findnext(const rept* after, int32_t numlow, int32_t numhigh, int32_t minseverity,
                   int32_t lowdisplayed, int32_t highdisplayed) const;
    rept* findprev(const rept* before, int32_t numlow, int32_t numhigh, int32_t minseverity,
                   int32_t lowdisplayed, int32_t highdisplayed) const;
    void discard(int32_t severity);
    void prune(int32_t severity);
    bool removefromgroup();
    void clearmembers();
    int32_t setflags(int32_t bits);
    // False for NULL; the mask INCONSISTENT_FINDINGS_MASK asks about the report's number.
    static bool hasflags(const rept* report, int32_t mask);
};

// The seven permanent standard reports (NULL while messages are down).
extern rept* noaction_sy;
extern rept* aborted_sy;
extern rept* outofmem_sy;
extern rept* genfailure_sy;
extern rept* intfailure_sy;
extern rept* genwarning_sy;
extern rept* gennotice_sy;

// Makers: severity and display level fixed by name; all but newrept_sy join curgroup.
// Past the environment's cap, or when memory is out, no report is made and the standard
// report of the kind stands in (`outofmem_sy` for an error that memory refused); before
// messages are up the text only goes to the log stream and `genfailure_sy` (or NULL) returns.
rept* showerror_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* vshowerror_sy(int32_t num, const char* fmt, va_list args) PRINTF_LIKE_SY(2, 0);
rept* showwarning_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* notice_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* noteerror_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* notewarning_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* makeerror_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* newrept_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* message_sy(bool standalone, int32_t level, int32_t severity, environ_pz* env, int32_t num,
                 const char* fmt, ...) PRINTF_LIKE_SY(6, 7);
rept* vmessage_sy(bool standalone, int32_t level, int32_t severity, environ_pz* env, int32_t num,
                  const char* fmt, va_list args) PRINTF_LIKE_SY(6, 0);
int internalerror_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
rept* nomemory_sy(int32_t num, double bytes, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
// nomemory_sy for a table: the text names the table's cells, the bytes it needs and the
// bytes the system can give (`available` below 0: not known, left out).
rept* nomemoryfortable_sy(int32_t num, double cells, double available, const char* fmt, ...)
    PRINTF_LIKE_SY(4, 5);

// Formats into buf (MAX_ERR_LEN bytes). A longer text is cut quietly before the character
// that would not fit whole (texts are UTF-8), so outside text never raises an error.
void vformatmessage_sy(char* buf, const char* fmt, va_list args) PRINTF_LIKE_SY(2, 0);

void freerept_sy(rept* report);
rept* remessage_sy(rept* report, int32_t level, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
void deleterept_sy(rept* report);
int32_t reptcode_sy(const rept* report);
rept* lasterror_sy(environ_pz* env);
// How many errors (severity 5 or more) have been raised in the process: those past the
// environment's cap, refused by memory or made before messages were up included. A caller
// that must know whether an operation raised one compares the count before and after.
int64_t errorsraised_sy();
// The errors raised while it lives are counted apart: once it ends, errorsraised_sy answers
// as if none had been raised meanwhile. A call from outside (a bus client's) can run inside
// a modal loop of whatever the person is doing, a save that counts the errors its writing
// raises among them; what the call raised is the call's, not that operation's.
class errorsapart_sy {
  public:
    errorsapart_sy();
    ~errorsapart_sy();
    errorsapart_sy(const errorsapart_sy&) = delete;
    errorsapart_sy& operator=(const errorsapart_sy&) = delete;

  private:
    int64_t before_;
};
void flushmessages_sy(environ_pz* env);
void initmessages_sy(bool start, environ_pz* env);

// Reports made while it lives go to a group of their own instead of the current one; the
// group and its reports are freed with it. Nothing is set up when messages are down.
class privategroup_sy {
  public:
    privategroup_sy();
    ~privategroup_sy();
    privategroup_sy(const privategroup_sy&) = delete;
    privategroup_sy& operator=(const privategroup_sy&) = delete;

    // The first report made of at least the severity, or NULL.
    const rept* First(int32_t minseverity = XXX_SEV) const;

  private:
    environ_pz* env_;
    rept* group_ = nullptr;
    rept* outer_ = nullptr;
};

// Failed assertion: non-zero when the asserting code is to give up.
int assertfail_sy(const char* expr, const char* file, int line);
// A report written straight to the standard error stream, with the error sound: the path
// of reports made before messages are up.
void logmessage_sy(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(2, 3);
void vlogmessage_sy(int32_t num, const char* fmt, va_list args) PRINTF_LIKE_SY(2, 0);

// The assertion forms name the file and line of the check itself.
// True when the assertion failed and the caller is to give up (return a neutral value).
#define ASSERT_GIVES_UP_SY(expr) (!(expr) && assertfail_sy(#expr, __FILE__, __LINE__) != 0)
// Reports a failed assertion and goes on whatever the answer.
#define ASSERT_SY(expr) ((void)(!(expr) && assertfail_sy(#expr, __FILE__, __LINE__)))
// For a check the code after it cannot survive: a failed assertion is reported and the
// calling function returns (with the value given, if any) whatever the answer.
#define ASSERT_OR_RETURN_SY(expr, ...)                      \
    do {                                                    \
        if (!(expr)) {                                      \
            assertfail_sy(#expr, __FILE__, __LINE__);       \
            return __VA_ARGS__;                             \
        }                                                   \
    } while (0)
// Reports an assertion given as text, at the file and line of the call; non-zero when the
// caller is to give up.
#define ASSERT_FAILED_SY(text) assertfail_sy(text, __FILE__, __LINE__)

// Throws the report, or `aborted_sy` when the user asked to stop the command.
[[noreturn]] void throwrept_sy(rept* report);
