// A call's own reports.
#include "Face/CallReports.h"

#include "Basic/EnvironRecord.h"

#include <vector>

// Keeps a call's reports apart from those of the group current before it; outer_ is declared ahead
// of own_ so that it records that group before the call's own is made.
CallReports_fc::CallReports_fc() : outer_(env_sy ? env_sy->curgroup : nullptr) {}

void CallReports_fc::PassOn(int32_t belowseverity) {
    rept* own = env_sy ? env_sy->curgroup : nullptr;
    if (!outer_ || !own || own == outer_) return; // messages were down: the call had no group
    std::vector<rept*> passed;
    int32_t kept = 0;
    for (int32_t i = 0; i < own->nummembers; ++i) {
        rept* report = own->members[i];
        if (report->severity < belowseverity)
            passed.push_back(report);
        else
            own->members[kept++] = report;
    }
    // Shortened before the handover, so that no passed report stays listed in the call's group.
    own->nummembers = kept;
    outer_->adoptmembers(passed.data(), static_cast<int32_t>(passed.size()));
}
