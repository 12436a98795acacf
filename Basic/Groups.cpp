// Message groups: a report whose members array holds the reports that joined it, in join
// order. Every member's `group` points back to its group, a root group points to itself,
// and a group's severity is at least that of every report that joined it (raised up the
// chain of enclosing groups). Also the display of a report with repeat suppression and the
// main loop's display of pending errors.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Basic/EnvironRecord.h"
#include "Basic/BasicReports.h"
#include "Basic/FaceHooks.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {

// Pending errors the main loop shows in one step before it says that there are more.
constexpr int MAX_PENDING_SHOWN = 4;

// Errors that say that findings contradict the model or each other.
constexpr int32_t INCONSISTENT_FINDINGS_NUMBERS[] = {
#define INCONSISTENT_FINDINGS(num, entry) num,
#include "Basic/InconsistentFindings.def"
#undef INCONSISTENT_FINDINGS
};

// Raises the group and the groups enclosing it to `severity`, stopping where a group is
// already that severe or the chain leads back to where it started.
void raiseseverity(rept* start, int32_t severity) {
    for (rept* group = start; group && group->severity < severity;) {
        group->severity = severity;
        group = group->group;
        if (group == start) break;
    }
}

bool appendmember(rept* group, rept* report) {
    if (group->nummembers == group->capacity && !group->growmembers()) return false;
    group->members[group->nummembers++] = report;
    return true;
}

int32_t indexofmember(const rept* group, const rept* report) {
    for (int32_t i = 0; i < group->nummembers; ++i)
        if (group->members[i] == report) return i;
    return -1;
}

// A bound of -1 is no bound; the two bounds may come in either order.
bool numberinrange(int32_t number, int32_t low, int32_t high) {
    if (low != -1 && high != -1 && low > high) std::swap(low, high);
    return (low == -1 || number >= low) && (high == -1 || number <= high);
}

bool matches(const rept* report, int32_t numlow, int32_t numhigh, int32_t minseverity,
             int32_t lowdisplayed, int32_t highdisplayed) {
    return report->severity >= minseverity && numberinrange(report->number, numlow, numhigh) &&
           report->displayed >= lowdisplayed && report->displayed <= highdisplayed;
}

const char* severityname(int32_t severity) {
    return severitynames_sy[std::clamp(severity, static_cast<int32_t>(XXX_SEV),
                                       static_cast<int32_t>(INTERNAL_ERROR_SEV))];
}

enum class Form { None, Full, Short };

// How a report is shown under the environment's repeat mode: 3 always in full; 1 and 2
// look for an earlier report of the same number that reached a dialog box (mode 1 then
// shows nothing, mode 2 a short form once); other modes show nothing.
Form formforrepeats(const rept* report, const environ_pz* env) {
    int32_t mode = env->repeatmode;
    if (mode == 3) return Form::Full;
    if (mode != 1 && mode != 2) return Form::None;
    const rept* root = env->rootgroup;
    if (!root) return Form::Full;
    int32_t num = report->number;
    const rept* earlier = root->findprev(report, num, num, FALSE_ALERT_SEV, DIALOG_BOX, 4);
    if (!earlier) return Form::Full;
    if (mode == 1) return Form::None;
    if (root->findprev(earlier, num, num, FALSE_ALERT_SEV, DIALOG_BOX, 4)) return Form::None;
    return Form::Short;
}

// A pending error that the main loop still has to show.
bool pending(const rept* report) {
    return report->displayed < WARNING_SOUND && report->severity >= ERROR_SEV &&
           report->fixstate > WAS_FIXED;
}
} // namespace

// ---- Membership

void rept::joincurgroup() {
    rept* current = env ? env->curgroup : nullptr;
    if (!current) {
        ASSERT_FAILED_SY("env->curgroup");
        return;
    }
    group = current;
    if (!appendmember(current, this)) group = nullptr;
    raiseseverity(current, severity);
}

bool rept::growmembers(int32_t needed) {
    // A failed resize warns of low memory, and that warning joins a group in turn: while
    // one array grows, another growth fails at once instead of recursing without end.
    static bool growing = false;
    if (growing) return false;
    int64_t grown = 2 * static_cast<int64_t>(capacity) + 16;
    if (needed > grown) grown = needed;
    void* block = nullptr;
    if (grown <= INT32_MAX) {
        growing = true;
        block = resizemem_ut(members, static_cast<size_t>(capacity) * sizeof(rept*),
                             static_cast<size_t>(grown) * sizeof(rept*));
        growing = false;
    }
    if (block) {
        members = static_cast<rept**>(block);
        capacity = static_cast<int32_t>(grown);
        return true;
    }
    // Out of memory: the members leave the group as standalone reports, which whoever
    // holds them may still use or free.
    for (int32_t i = 0; i < nummembers; ++i)
        if (members[i]->group == this) members[i]->group = nullptr;
    freemem_ut(members);
    members = nullptr;
    nummembers = 0;
    capacity = 0;
    return false;
}

void rept::adoptmembers(rept* const* reports, int32_t count) {
    if (count <= 0) return;
    int64_t needed = static_cast<int64_t>(nummembers) + count;
    bool room =
        needed <= capacity || (needed <= INT32_MAX && growmembers(static_cast<int32_t>(needed)));
    int32_t highest = XXX_SEV;
    for (int32_t i = 0; i < count; ++i) {
        rept* report = reports[i];
        if (!report || report == this) continue;
        highest = std::max(highest, report->severity);
        report->group = room ? this : nullptr;
        if (room) members[nummembers++] = report;
    }
    raiseseverity(this, highest);
}

bool rept::removefromgroup() {
    if (IsRootGroup()) {
        ASSERT_FAILED_SY("group != this");
        return false;
    }
    rept* holder = group;
    group = nullptr;
    if (!holder) return false;
    int32_t index = indexofmember(holder, this);
    if (index < 0) return false;
    std::memmove(holder->members + index, holder->members + index + 1,
                 static_cast<size_t>(holder->nummembers - index - 1) * sizeof(rept*));
    --holder->nummembers;
    if (severity == holder->severity) {
        int32_t highest = XXX_SEV;
        for (int32_t i = 0; i < holder->nummembers; ++i)
            highest = std::max(highest, holder->members[i]->severity);
        holder->severity = highest;
    }
    return true;
}

// ---- Searches

rept* rept::findnext(const rept* after, int32_t numlow, int32_t numhigh, int32_t minseverity,
                     int32_t lowdisplayed, int32_t highdisplayed) const {
    if (severity < minseverity) return nullptr;
    int32_t start = after ? indexofmember(this, after) + 1 : 0;
    for (int32_t i = start; i < nummembers; ++i)
        if (matches(members[i], numlow, numhigh, minseverity, lowdisplayed, highdisplayed))
            return members[i];
    return nullptr;
}

rept* rept::findprev(const rept* before, int32_t numlow, int32_t numhigh, int32_t minseverity,
                     int32_t lowdisplayed, int32_t highdisplayed) const {
    if (severity < minseverity) return nullptr;
    int32_t start = nummembers - 1;
    if (before) {
        int32_t index = indexofmember(this, before);
        if (index < 0) return nullptr;
        start = index - 1;
    }
    for (int32_t i = start; i >= 0; --i)
        if (matches(members[i], numlow, numhigh, minseverity, lowdisplayed, highdisplayed))
            return members[i];
    return nullptr;
}

// ---- Display

void rept::show(int32_t level) {
    environ_pz* environ = env ? env : env_sy;
    if (level <= NOT_SHOWN || !environ || environ->HasUserInteraction != 1) return;
    Form form = formforrepeats(this, environ);
    if (form == Form::None) return;
    char shown[MAX_ERR_LEN];
    strcpyend_ut(shown, sizeof shown, text ? text : "");
    shown[0] = ctoupper_ut(shown[0]);
    if (form == Form::Full && apiname)
        facereportmessage_sy(number, severity, level, "%s: %s", apiname, shown);
    else if (form == Form::Full)
        facereportmessage_sy(number, severity, level, "%s", shown);
    else if (apiname)
        facereportmessage_sy(number, severity, level, "%s: More %ss of the form: %s", apiname,
                             severityname(severity), shown);
    else
        facereportmessage_sy(number, severity, level, "More %ss of the form: %s",
                             severityname(severity), shown);
    displayed = std::max(displayed, level);
}

rept* remessage_sy(rept* report, int32_t level, const char* fmt, ...) {
    if (!report) {
        ASSERT_FAILED_SY("this");
        return nullptr;
    }
    if (!report->IsPermanent()) {
        // Formatted before the old text goes, which may be one of the arguments.
        char text[MAX_ERR_LEN];
        va_list args;
        va_start(args, fmt);
        vformatmessage_sy(text, fmt, args);
        va_end(args);
        freemem_ut(report->text);
        report->text = newstr_ut(text);
        report->displayed = NOT_SHOWN;
    }
    report->show(level);
    return report;
}

void flushmessages_sy(environ_pz* env) {
    if (!env || !env->rootgroup) return;
    rept* root = env->rootgroup;
    bool interactive = env->HasUserInteraction == 1;
    int shown = 0;
    // Indexed, not iterated: showing may add reports to the root group.
    for (int32_t i = 0; i < root->nummembers; ++i) {
        rept* report = root->members[i];
        if (!pending(report)) continue;
        if (shown == MAX_PENDING_SHOWN) {
            if (interactive)
                facereportmessage_sy(basicreport::MoreErrors.num, report->severity, DIALOG_BOX, "%s",
                                     basicreport::MoreErrors.text);
            break;
        }
        report->show(DIALOG_BOX);
        if (abortstate_ut == USER_ABORT) break;
        ++shown;
    }
    if (interactive && env->numgenerated > env->numconsidered)
        facereportmessage_sy(reportnum_sy(basicreport::TooManyMessages, WARNING_SEV), WARNING_SEV,
                             DIALOG_BOX, basicreport::TooManyMessages.text,
                             static_cast<int>(env->numgenerated),
                             static_cast<int>(env->numconsidered));
    root->discard(ERROR_SEV);
    env->numconsidered = 0;
    env->numgenerated = 0;
    abortstate_ut = 0;
}

// ---- Release

void rept::discard(int32_t upto) {
    bool isroot = IsRootGroup();
    environ_pz* environ = env;
    if (severity > upto)
        prune(upto);
    else
        deleterept_sy(this);
    if (isroot && upto >= ERROR_SEV && environ) {
        environ->numconsidered = 0;
        environ->numgenerated = 0;
    }
}

void rept::prune(int32_t upto) {
    int32_t kept = 0;
    for (int32_t i = 0; i < nummembers; ++i) {
        rept* member = members[i];
        if (member->severity > upto) {
            members[kept++] = member;
            member->prune(upto);
        } else {
            freerept_sy(member);
        }
    }
    nummembers = kept;
}

void deleterept_sy(rept* report) {
    if (!report) return;
    if (report->IsRootGroup()) {
        report->number = 0;
        report->severity = XXX_SEV;
    } else {
        report->removefromgroup();
    }
    freerept_sy(report);
}

// ---- Codes and flags

int32_t reptcode_sy(const rept* report) {
    if (!report) return 0;
    if (report == noaction_sy) return 1;
    if (report->flags & OUT_OF_MEMORY_FLAG) return -2;
    if (report->flags & ABORTED_FLAG) return USER_ABORT;
    if (report->severity > WARNING_SEV) return -1;
    return 0;
}

int32_t rept::setflags(int32_t bits) {
    flags |= bits;
    return bits;
}

bool rept::hasflags(const rept* report, int32_t mask) {
    if (!report) return false;
    if ((mask & INCONSISTENT_FINDINGS_MASK) &&
        std::ranges::find(INCONSISTENT_FINDINGS_NUMBERS, report->number) !=
            std::ranges::end(INCONSISTENT_FINDINGS_NUMBERS))
        return true;
    return ((mask & OUT_OF_MEMORY_FLAG) && (report->flags & OUT_OF_MEMORY_FLAG)) ||
           ((mask & ABORTED_FLAG) && (report->flags & ABORTED_FLAG));
}

