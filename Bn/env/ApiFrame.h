// The frame every programming-interface function runs in: the in-progress name
// (`apiname_pz`, set for the whole call and put back as it was at every exit), the
// re-entry report, the refusal of full-frame calls once the memory reserve is spent, and a
// catch-all, so that no exception ever reaches the caller. Also the process-wide checking
// level, which says how deeply arguments are checked; it is always one of 23..26.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

struct environ_pz;
struct rept;

// ---- Checking level ----

enum CheckingLevel : int32_t {
    NoCheck = 23,        // no report; only the checks that protect memory still refuse
    QuickCheck = 24,     // NULLs, type codes, link records, unstarted environment, bounds
    RegularCheck = 25,   // also contents: names, lists, vectors, settings
    CompleteCheck = 26,  // also the full consistency check of each record passed
};

// The level in force.
CheckingLevel CheckingLevel_pz();
// True when the level in force calls for the checks of `level`.
inline bool checkingat_pz(CheckingLevel level) { return CheckingLevel_pz() >= level; }

// Returns the level before the call, or -1 when `env` fails its check or `setting` is
// neither -1 (query only) nor 23..26 (-5529, level unchanged).
int32_t ArgumentChecking_pz(int32_t setting, environ_pz* env);

// ---- The frame ----

enum ApiFrameKind_pz {
    FULL_FRAME,   // refused while the memory reserve is spent
    LIGHT_FRAME,  // getters, deleting and freeing, writing: run even then
};

// The re-entry report -5114, naming `name` and then the function in progress; it carries
// no function name of its own. `apiname_pz` is as it was afterwards.
rept* ReportNestedAPICall_bn(const char* name);

// Holds `apiname_pz` for one call: reports re-entry, sets the name, and puts the name
// that was in progress back when the call ends (clear between calls).
class ApiNameScope_pz {
  public:
    explicit ApiNameScope_pz(const char* name);
    ~ApiNameScope_pz();
    ApiNameScope_pz(const ApiNameScope_pz&) = delete;
    ApiNameScope_pz& operator=(const ApiNameScope_pz&) = delete;

  private:
    const char* outer_;
};

// True, after reporting -5134, when the frame refuses the call for want of memory.
bool FrameRefusesCall_pz(ApiFrameKind_pz kind);
// The catch-all's report -5580, made under the call's name; automation's and the exchange
// service's frames make it too. A failure to report is swallowed: the caller's failure value
// still tells.
void ReportUncaughtException_pz() noexcept;

// Runs one programming-interface function: frame, then `checks` (a callable answering
// bool; a failed check has made its own report), then `operation` (the function's work,
// answering its result). Every refusal, failed check and exception gives `failure`.
// Used as
//     return ApiCall_bn<filespec*>("FileNamed_pz", LIGHT_FRAME, nullptr,
//                                  [&] { return <checks>; }, [&] { return <work>; });
template <typename Result, typename Checks, typename Operation>
Result ApiCall_bn(const char* name, ApiFrameKind_pz kind, std::type_identity_t<Result> failure,
                  Checks&& checks, Operation&& operation) noexcept {
    ApiNameScope_pz scope(name);
    if (FrameRefusesCall_pz(kind)) return failure;
    try {
        if (!std::forward<Checks>(checks)()) return failure;
        return std::forward<Operation>(operation)();
    } catch (...) {
        ReportUncaughtException_pz();
        return failure;
    }
}

// The same for functions that answer nothing.
template <typename Checks, typename Operation>
void ApiCallVoid_bn(const char* name, ApiFrameKind_pz kind, Checks&& checks,
                    Operation&& operation) noexcept {
    ApiCall_bn<bool>(name, kind, false, std::forward<Checks>(checks), [&] {
        std::forward<Operation>(operation)();
        return true;
    });
}
