// What the member modules of the automation classes share: the test for an error pending in
// the call, the frames of members on a net or a node (a gone record refused before the
// body runs), the untitled nets automation makes, and each module's entry in the tables.
#pragma once

#include "Basic/Error.h"
#include "Platform/automation/Dispatch.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"

#include <vector>

struct bnet;
struct bnode;
struct environ_pz;

using ComArgs_fc = std::vector<platform::Value>;

// True when the call has reported an error of severity 5 or more so far.
bool ComErrorPending_fc();

// A new untitled net, listed among the nets automation made (freed at exit when alive).
bnet* NewAutomationNet_fc(environ_pz* env);
// The nets automation made, while they live.
std::vector<RecordHandle_fc>& AutomationNets_fc();

// Runs a member of a BNet object: the body gets the net, and does not run for a deleted one.
template <class Body>
platform::ResultCode ComNetMember_fc(platform::Object& self, const char* trace, const char* iid, Body&& body) {
    auto& obj = static_cast<BNetObj_fc&>(self);
    return RunComMember_fc(trace, "BNet", iid, [&] {
        if (ComNetThere_fc(obj.net)) body(obj.net.get<bnet>());
        return platform::result::Ok;
    });
}

template <class Body>
platform::ResultCode ComNodeMember_fc(platform::Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<BNodeObj_fc&>(self);
    return RunComMember_fc(trace, "BNode", comids_fc::IID_IBNode, [&] {
        if (ComNodeThere_fc(obj.node)) body(obj.node.get<bnode>());
        return platform::result::Ok;
    });
}

// Each class module adds its members to its class's table.
void AddApplicationMembers_fc(platform::DispatchTable& table);
void AddBNetMembers_fc(platform::DispatchTable& table);
