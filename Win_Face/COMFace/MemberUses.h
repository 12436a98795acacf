// What each automation member does to the nets it reaches, declared member by member, and
// the guard every call passes: a member not declared to leave the nets as they are (a new
// one included) changes them, and is refused with the busy report while a net it reaches,
// through its object or an object passed to it, is held by what waits on the person.
#pragma once

#include "Platform/automation/Dispatch.h"

#include <cstdint>
#include <vector>

// A member as the type library names it, by its class and its access (platform::Method,
// Get or Put).
struct MemberUse_fc {
    const char* className;
    const char* member;
    uint8_t access;
};

// The members that leave every net as it is: they read, or change only the client's own
// objects (its lists and conditions), the program's settings or a file.
const std::vector<MemberUse_fc>& MembersLeavingNets_fc();
bool MemberLeavesNets_fc(const char* className, const char* member, uint8_t access);

// The guard of the automation classes' dispatch tables.
platform::ResultCode RefuseChangingHeldNets_fc(platform::Object& self, const platform::MemberInfo& member,
                                               const std::vector<platform::Value>& args);
