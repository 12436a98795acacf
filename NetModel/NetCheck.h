// Consistency check of net records, with optional repair, and the conventions every
// record check keeps: the check context is set on entry and restored on every exit (a
// thrown report included), each problem is a numbered error naming the field, repairs set
// the report's fix state, and a check answers true only when it raised no error.
#pragma once

#include <cstdint>

#include "Basic/Check.h"

struct bnet;
struct environ_pz;
struct rept;

// The running of one record check: its context and display mode for its lifetime, and
// the errors it raised (counted even when the environment refused to record them).
class recordcheck_bn {
  public:
    recordcheck_bn(const char* const* fields, const char* kind, const char* object, bool repair,
                   bool show);
    ~recordcheck_bn();
    recordcheck_bn(const recordcheck_bn&) = delete;
    recordcheck_bn& operator=(const recordcheck_bn&) = delete;

    // Names the record once its name is known.
    void SetObject(const char* object) { checkobject_sy = object; }
    // Counts the report when it is an error; returns it.
    rept* Count(rept* report);
    // Shows an error of the check and counts it; returns it.
    rept* Error(int32_t num, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);
    // Counts a failed nested check.
    void CountFailed(bool passed) {
        if (!passed) ++errors_;
    }
    // The user asked to stop the command.
    static bool Aborted();
    // No error was raised while the check ran, and the user did not stop it.
    bool Passed() const;

  private:
    checkscope_sy scope_;
    environ_pz* env_;
    int32_t repeatmode_;
    const rept* newest_;
    int32_t errors_ = 0;
};

// The net check without repair: (net, false, true, true, true) from the programming
// interface's complete check level.
bool CheckNet_bn(bnet* net, bool show, bool checknames, bool checkfindings, bool checkviews);
// The net check: the net's name and lock, its three lists (names against the net's symbol
// table, which is made when missing; duplicates, types, definition flags, owning net,
// parents' child lists) and then each listed node. The quiet link repair mends missing
// symbol-table names and child links even without repair, and reports neither.
bool CheckNetRecord_bn(bnet* net, bool show, bool repair, bool quietrepair, bool checknames,
                       bool checkfindings, bool checkviews);
