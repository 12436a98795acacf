// Reports and their makers: every maker funnels into vmessage_sy, which counts the request,
// applies the environment's caps, records the report in curgroup and shows it. Texts are at
// most MAX_ERR_LEN - 1 bytes; permanent reports (type bit 0x2000) are never released, and
// the environment's counters never go below 0.

#include "Basic/Error.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Basic/EnvironRecord.h"
#include "Basic/FaceHooks.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"

namespace {
// Longest base name of a source file that an assertion text carries.
constexpr size_t MAX_SOURCE_NAME = 259;

// Serial of the next report made; 0 is never handed out.
uint64_t nextserial = 1;

// Set while the internal-error dialog is up, so that a nested internal error gives up at once.
bool handlinginternalerror = false;
// Errors raised since the process began (see errorsraised_sy).
int64_t errorsraised = 0;

// Number of bytes of the UTF-8 sequence that starts with the lead byte c (1 for a stray
// continuation byte, which is then kept as a byte of its own).
size_t sequencelength(unsigned char c) {
    if (c >= 0xF0) return 4;
    if (c >= 0xE0) return 3;
    if (c >= 0xC0) return 2;
    return 1;
}

// Cuts a text that vsnprintf stopped at `length` bytes so that it ends on a whole character.
void cutonboundary(char* text, size_t length) {
    size_t lead = length;
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0) return;
    --lead;
    if (lead + sequencelength(static_cast<unsigned char>(text[lead])) > length) text[lead] = '\0';
}

void lowercounter(int32_t& counter) {
    if (counter > 0) --counter;
}

// The standard report that stands in for a report of this severity that is not made.
rept* standardreportof(int32_t severity) {
    if (severity >= INTERNAL_ERROR_SEV) return intfailure_sy;
    if (severity == ERROR_SEV) return genfailure_sy;
    if (severity == WARNING_SEV) return genwarning_sy;
    return gennotice_sy;
}

// True when the environment has considered as many reports of this severity as it keeps.
// Internal errors are never refused.
bool pastcap(const environ_pz* env, int32_t severity) {
    int32_t considered = env->numconsidered;
    if (severity >= INTERNAL_ERROR_SEV) return false;
    if (severity == ERROR_SEV) return considered >= env->maxmessages;
    if (severity == WARNING_SEV) return considered >= env->maxmessages * 3 / 4;
    return considered >= env->maxmessages / 2;
}

// A block the system grants at once, else one got by spending the reserve (which warns);
// NULL once the reserve is gone too. Making a report must never stop the program: the
// report that warns of low memory is made exactly when memory is short.
void* newreportblock(size_t size) {
    void* block = rawnewmem_ut(size);
    if (!block && givereserve_ut(size)) block = rawnewmem_ut(size);
    return block;
}

// The report with its text, or NULL when memory is out: for the report, or for the group
// it was to join. A report that its group could not take is not made, so that no one is
// left holding a report that nothing records.
rept* newreport(int32_t num, int32_t severity, environ_pz* env, bool standalone, const char* text) {
    size_t length = std::strlen(text);
    void* block = newreportblock(sizeof(rept));
    char* copy = block ? static_cast<char*>(newreportblock(length + 1)) : nullptr;
    if (!copy) {
        freemem_ut(block);
        return nullptr;
    }
    std::memcpy(copy, text, length + 1);
    rept* report = new (block) rept(num, severity, env, standalone);
    report->text = copy;
    if (!standalone && !report->group) {
        report->type = DELETED_TYPE;
        freemem_ut(copy);
        freemem_ut(report);
        return nullptr;
    }
    return report;
}

bool messagesup(const environ_pz* env) {
    return env && env->curgroup && env->startstage >= MESSAGES_UP_STAGE;
}

rept* makepermanent(environ_pz* env, int32_t severity, int32_t flags, const char* text) {
    rept* report = new (newmem_ut(sizeof(rept))) rept(0, severity, env, true);
    report->text = newstr_ut(text);
    report->flags = flags;
    report->type |= PERMANENT_TYPE_BIT;
    return report;
}

void freepermanent(rept*& report) {
    if (!report) return;
    report->type &= static_cast<uint16_t>(~PERMANENT_TYPE_BIT);
    freerept_sy(report);
    report = nullptr;
}

// The part of a path after its last '/', '\' or ':', at most MAX_SOURCE_NAME bytes, without
// its extension.
void sourcebasename(const char* path, char* base) {
    const char* start = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') start = p + 1;
    strncpyend_ut(base, start, MAX_SOURCE_NAME);
    if (char* dot = std::strrchr(base, '.')) *dot = '\0';
}
} // namespace

const char* const severitynames_sy[7] = {"xxx",     "false alert", "report",        "notice",
                                         "warning", "error",       "internal error"};

rept* noaction_sy = nullptr;
rept* aborted_sy = nullptr;
rept* outofmem_sy = nullptr;
rept* genfailure_sy = nullptr;
rept* intfailure_sy = nullptr;
rept* genwarning_sy = nullptr;
rept* gennotice_sy = nullptr;

// ---- The record

rept::rept(int32_t num, int32_t sev, environ_pz* environ, bool standalone)
    : type(REPT_TYPE), group(nullptr), env(environ), members(nullptr), nummembers(0), capacity(0),
      number(num), text(nullptr), flags(0), displayed(NOT_SHOWN), severity(sev),
      fixstate(STILL_REMAINS), posn(-1), fieldname(nullptr), apiname(apiname_pz),
      serial(nextserial++) {
    if (!standalone) joincurgroup();
}

bool rept::IsPermanent() const {
    return (type & PERMANENT_TYPE_BIT) != 0;
}

void rept::clearmembers() {
    rept** old = members;
    int32_t count = nummembers;
    members = nullptr;
    nummembers = 0;
    capacity = 0;
    for (int32_t i = 0; i < count; ++i)
        if (old[i] != this) freerept_sy(old[i]);
    freemem_ut(old);
}

void freerept_sy(rept* report) {
    if (!report) return;
    report->clearmembers();
    if (report->IsPermanent()) return;
    if (environ_pz* env = report->env) {
        lowercounter(env->numconsidered);
        lowercounter(env->numgenerated);
        // A group freed while still current would leave new reports joining freed memory.
        if (env->curgroup == report) env->curgroup = env->rootgroup;
    }
    freemem_ut(report->text);
    freemem_ut(report->fieldname);
    report->text = nullptr;
    report->fieldname = nullptr;
    report->type = DELETED_TYPE;
    freemem_ut(report);
}

// ---- Making reports

void vformatmessage_sy(char* buf, const char* fmt, va_list args) {
    // Message texts carry numbers the way files do, whatever the process's locale says.
    int length = vformatc_sy(buf, MAX_ERR_LEN, fmt, args);
    if (length < 0)
        buf[0] = '\0';
    else if (length >= MAX_ERR_LEN)
        cutonboundary(buf, MAX_ERR_LEN - 1);
}

rept* vmessage_sy(bool standalone, int32_t level, int32_t severity, environ_pz* env, int32_t num,
                  const char* fmt, va_list args) {
    if (severity >= ERROR_SEV) ++errorsraised;
    char text[MAX_ERR_LEN];
    vformatmessage_sy(text, fmt, args);
    if (!messagesup(env)) {
        logmessage_sy(num, "%s", text);
        return genfailure_sy;
    }
    ++env->numgenerated;
    if (pastcap(env, severity)) return standardreportof(severity);
    ++env->numconsidered;
    rept* report = newreport(num, severity, env, standalone, text);
    if (!report) {
        logmessage_sy(num, "%s", text);
        return severity == ERROR_SEV ? outofmem_sy : standardreportof(severity);
    }
    report->show(level);
    return report;
}

rept* message_sy(bool standalone, int32_t level, int32_t severity, environ_pz* env, int32_t num,
                 const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = vmessage_sy(standalone, level, severity, env, num, fmt, args);
    va_end(args);
    return report;
}

rept* vshowerror_sy(int32_t num, const char* fmt, va_list args) {
    return vmessage_sy(false, DIALOG_BOX, ERROR_SEV, env_sy, num, fmt, args);
}

// The fixed makers differ only in standalone flag, display level and severity.
#define DEFINE_MAKER_SY(name, standalone, level, severity)                                         \
    rept* name(int32_t num, const char* fmt, ...) {                                                \
        va_list args;                                                                              \
        va_start(args, fmt);                                                                       \
        rept* report = vmessage_sy(standalone, level, severity, env_sy, num, fmt, args);           \
        va_end(args);                                                                              \
        return report;                                                                             \
    }

DEFINE_MAKER_SY(showerror_sy, false, DIALOG_BOX, ERROR_SEV)
DEFINE_MAKER_SY(showwarning_sy, false, DIALOG_BOX, WARNING_SEV)
DEFINE_MAKER_SY(notice_sy, false, WARNING_SOUND, NOTICE_SEV)
DEFINE_MAKER_SY(noteerror_sy, false, WARNING_SOUND, ERROR_SEV)
DEFINE_MAKER_SY(notewarning_sy, false, WARNING_SOUND, WARNING_SEV)
DEFINE_MAKER_SY(makeerror_sy, false, NOT_SHOWN, ERROR_SEV)
DEFINE_MAKER_SY(newrept_sy, true, NOT_SHOWN, ERROR_SEV)

#undef DEFINE_MAKER_SY

rept* nomemory_sy(int32_t num, double bytes, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = vmessage_sy(false, NOT_SHOWN, ERROR_SEV, env_sy, num, fmt, args);
    va_end(args);
    if (!report || report->IsPermanent()) return report;
    if (bytes != 0)
        remessage_sy(report, DIALOG_BOX, "not enough memory %s (%g K bytes needed)", report->text,
                     bytes / 1024);
    else
        remessage_sy(report, DIALOG_BOX, "not enough memory %s", report->text);
    report->setflags(OUT_OF_MEMORY_FLAG);
    return report;
}

rept* nomemoryfortable_sy(int32_t num, double cells, double available, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = vmessage_sy(false, NOT_SHOWN, ERROR_SEV, env_sy, num, fmt, args);
    va_end(args);
    if (!report || report->IsPermanent()) return report;
    const double kbytes = cells * sizeof(float) / 1024;
    if (available >= 0)
        remessage_sy(report, DIALOG_BOX,
                     "not enough memory %s (%.15g cells, %g K bytes needed; %g K bytes available)",
                     report->text, cells, kbytes, available / 1024);
    else
        remessage_sy(report, DIALOG_BOX, "not enough memory %s (%.15g cells, %g K bytes needed)",
                     report->text, cells, kbytes);
    report->setflags(OUT_OF_MEMORY_FLAG);
    return report;
}

int internalerror_sy(int32_t num, const char* fmt, ...) {
    if (handlinginternalerror) return 1;
    handlinginternalerror = true;
    va_list args;
    va_start(args, fmt);
    va_list forreport;
    va_copy(forreport, args);
    int answer = currentfacehooks_sy().InternalErrorDialog_fc(num, fmt, args);
    vmessage_sy(false, DIALOG_BOX, INTERNAL_ERROR_SEV, env_sy, num, fmt, forreport);
    va_end(forreport);
    va_end(args);
    handlinginternalerror = false;
    return answer;
}

int assertfail_sy(const char* expr, const char* file, int line) {
    char base[MAX_SOURCE_NAME + 1];
    sourcebasename(file ? file : "", base);
    return internalerror_sy(0, "%s-%d (%s).", base, line, expr ? expr : "");
}

void logmessage_sy(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    vlogmessage_sy(num, fmt, args);
    va_end(args);
}

void vlogmessage_sy(int32_t num, const char* fmt, va_list args) {
    currentfacehooks_sy().Beep_fc();
    std::fputs("\n*********\n", stderr);
    std::vfprintf(stderr, fmt, args);
    std::fprintf(stderr, " (error %ld)\n", static_cast<long>(-static_cast<int64_t>(num)));
    std::fputs("*********\n", stderr);
    std::fflush(stderr);
}

[[noreturn]] void throwrept_sy(rept* report) {
    if (abortstate_ut == USER_ABORT && aborted_sy) throw aborted_sy;
    throw report ? report : genfailure_sy;
}

// ---- Queries

int64_t errorsraised_sy() { return errorsraised; }

errorsapart_sy::errorsapart_sy() : before_(errorsraised) {}
errorsapart_sy::~errorsapart_sy() { errorsraised = before_; }

// The last error of the group reports now join (a call's or a private group's own while one
// is under way), so that an error raised outside a call is never taken for the call's.
rept* lasterror_sy(environ_pz* env) {
    if (!env || !env->curgroup) return nullptr;
    return env->curgroup->findprev(nullptr, -1, -1, ERROR_SEV, NOT_SHOWN, DIALOG_BOX);
}

// ---- Start and end

void initmessages_sy(bool start, environ_pz* env) {
    if (!env) return;
    if (!start) {
        freepermanent(noaction_sy);
        freepermanent(aborted_sy);
        freepermanent(outofmem_sy);
        freepermanent(genfailure_sy);
        freepermanent(intfailure_sy);
        freepermanent(genwarning_sy);
        freepermanent(gennotice_sy);
        rept* root = env->rootgroup;
        env->rootgroup = nullptr;
        env->curgroup = nullptr;
        if (root) {
            root->group = nullptr;
            freepermanent(root);
        }
        return;
    }
    if (env->rootgroup) initmessages_sy(false, env);
    rept* root = new (newmem_ut(sizeof(rept))) rept(0, XXX_SEV, env, true);
    root->type |= PERMANENT_TYPE_BIT;
    root->group = root;
    env->rootgroup = root;
    env->curgroup = root;
    noaction_sy = makepermanent(env, REPORT_SEV, 0, "No action required");
    aborted_sy = makepermanent(env, ERROR_SEV, ABORTED_FLAG, "Action aborted by user");
    outofmem_sy = makepermanent(env, ERROR_SEV, OUT_OF_MEMORY_FLAG, "Out of memory");
    genfailure_sy = makepermanent(env, ERROR_SEV, 0, "General failure");
    intfailure_sy = makepermanent(env, INTERNAL_ERROR_SEV, 0, "Internal failure");
    genwarning_sy = makepermanent(env, WARNING_SEV, 0, "General warning");
    gennotice_sy = makepermanent(env, NOTICE_SEV, 0, "Just some unspecified notice");
    env->numconsidered = 0;
    env->numgenerated = 0;
}

// ---- Private groups ----

privategroup_sy::privategroup_sy() : env_(env_sy) {
    // Made as a plain record: the group is no error of its own, counted or capped.
    group_ = env_ && messagesup(env_) ? newreport(0, XXX_SEV, env_, true, "") : nullptr;
    if (!group_) return;
    outer_ = env_->curgroup;
    env_->curgroup = group_;
}

privategroup_sy::~privategroup_sy() {
    if (!group_) return;
    env_->curgroup = outer_;
    freerept_sy(group_);
}

const rept* privategroup_sy::First(int32_t minseverity) const {
    for (int32_t i = 0; group_ && i < group_->nummembers; ++i)
        if (group_->members[i]->severity >= minseverity) return group_->members[i];
    return nullptr;
}
