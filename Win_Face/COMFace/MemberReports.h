// The reports each automation member may answer itself, for the member page: the refusals of
// its object and of its arguments, by automation's conversions and by the programming
// interface's checks they go through. Reports of the engine beneath (reading, writing,
// compiling, an edit the net refuses) pass through with their own numbers and are not listed.
#pragma once

#include <cstdint>
#include <vector>

#include "Basic/ReportRegistry.h"

// The member as the type library names it, by its class and its access (platform::Method,
// Get or Put).
struct MemberReports_fc {
    const char* className;
    const char* member;
    uint8_t access;
    std::vector<const ReportDef*> reports;
};

// Every member of every class, each with its reports in the order a call meets them.
const std::vector<MemberReports_fc>& AutomationMemberReports_fc();
// The row of one member, or NULL for a member the table lacks.
const MemberReports_fc* AutomationMemberReportsOf_fc(const char* className, const char* member, uint8_t access);
