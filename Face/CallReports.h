// The reports of one call that comes from outside (an automation member, an exchange
// transaction). They are made in a group of the call's own, so that the call answers only
// for what it raised and frees nothing it did not raise: a report pending outside it (a box
// the person has not answered, a call further up the stack) stays whole and stays its
// owner's. Whatever the call raised goes with it, internal errors too, except the warnings
// and notices of a call that succeeded, which are handed on for the main loop to show. Its
// errors are counted apart, so that an operation the call ran inside (the person's save
// waiting on a question) does not take them for its own.
#pragma once

#include "Basic/Error.h"

#include <cstdint>

class CallReports_fc {
  public:
    CallReports_fc();
    CallReports_fc(const CallReports_fc&) = delete;
    CallReports_fc& operator=(const CallReports_fc&) = delete;

    // The first report of severity 5 or more the call raised, or NULL.
    const rept* FirstError() const { return own_.First(ERROR_SEV); }
    // Hands the call's reports below the severity (its warnings and notices, by default) on to
    // the group that was current when it began.
    void PassOn(int32_t belowseverity = ERROR_SEV);

  private:
    rept* outer_;
    privategroup_sy own_;
    errorsapart_sy apart_;
};
