// What the member modules of the automation classes share: the test for an error pending in
// the call, the frames of members on a net or a node (a gone record refused before the
// body runs), the untitled nets automation makes, and each module's entry in the tables.
#pragma once

#include "Basic/Error.h"
#include "Platform/automation/Dispatch.h"
#include "Win_Face/COMFace/ComCall.h"
#include "Win_Face/COMFace/ComIds.h"
#include "Win_Face/COMFace/ComObjects.h"

#include <array>
#include <vector>

struct bnet;
struct bnode;
struct environ_pz;

using ComArgs_fc = std::vector<platform::Value>;
using intstate = int32_t;

// True when the call has reported an error of severity 5 or more so far.
bool ComErrorPending_fc();

// A new untitled net, listed among the nets automation made (freed at exit when alive).
bnet* NewAutomationNet_fc(environ_pz* env);
// The nets automation made, while they live.
std::vector<RecordHandle_fc>& AutomationNets_fc();
// Lists a net automation read or made.
void NoteAutomationNet_fc(bnet* net);

// Runs a member of a BNet object: the body gets the net, and does not run for a deleted one.
template <class Body>
platform::ResultCode ComNetMember_fc(platform::Object& self, const char* trace, const char* iid, Body&& body) {
    auto& obj = static_cast<BNetObj_fc&>(self);
    return RunComMember_fc(trace, "BNet", iid, [&] {
        if (ComNetThere_fc(obj)) body(obj.net.get<bnet>());
        return platform::result::Ok;
    });
}

template <class Body>
platform::ResultCode ComNodeMember_fc(platform::Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<BNodeObj_fc&>(self);
    return RunComMember_fc(trace, "BNode", comids_fc::IID_IBNode, [&] {
        if (ComNodeThere_fc(obj)) body(obj.node.get<bnode>());
        return platform::result::Ok;
    });
}

// Runs a member of a BNodes object: the body gets the object; a lent list whose owner is
// gone is refused before it runs.
template <class Body>
platform::ResultCode ComListMember_fc(platform::Object& self, const char* trace, Body&& body) {
    auto& obj = static_cast<BNodesObj_fc&>(self);
    return RunComMember_fc(trace, "BNodes", comids_fc::IID_IBNodes, [&] {
        if (ComListThere_fc(obj)) body(obj);
        return platform::result::Ok;
    });
}

// A new object of this server, held by `ref` (which the member releases on an error).
template <class T>
T* NewComObject_fc(platform::ObjectRef& ref) {
    auto* obj = new T;
    ref = platform::ObjectRef(obj);
    return obj;
}

// The object made for a member's result, unless the call has reported an error.
inline void ComObjectResult_fc(const platform::ObjectRef& made, platform::Value& out) {
    if (!ComErrorPending_fc()) out = platform::Value::objectOf(made);
}

// Refuses a state outside the node's states, at every checking level; true when inside.
bool ComStateInside_fc(intstate state, const bnode* node);
// Refuses a parent index outside the node's parents, at every checking level.
bool ComParentInside_fc(int32_t index, const bnode* node);

// The file spec of a `Streamer` argument; NULL for no object or another kind of object,
// and NULL with `gone` set after the report of a file spec that is gone.
filespec* StreamerFileArg_fc(const platform::Value& arg, bool* gone);

// Floats for one entry per state: inside the call for up to 30 states, else allocated.
class StateFloats_fc {
  public:
    explicit StateFloats_fc(int32_t count);
    float* data() { return heap_.empty() ? fixed_.data() : heap_.data(); }

  private:
    std::array<float, 30> fixed_{};
    std::vector<float> heap_;
};

// Each class module adds its members to its class's table.
void AddApplicationMembers_fc(platform::DispatchTable& table);
void AddStreamerMembers_fc(platform::DispatchTable& table);
void AddBNetMembers_fc(platform::DispatchTable& table);
void AddBNodeMembers_fc(platform::DispatchTable& table);
void AddBNodeLinkMembers_fc(platform::DispatchTable& table);
void AddBNodeFindingMembers_fc(platform::DispatchTable& table);
void AddBNodesMembers_fc(platform::DispatchTable& table);
void AddConditionMembers_fc(platform::DispatchTable& table);
void AddSensitivityMembers_fc(platform::DispatchTable& table);
