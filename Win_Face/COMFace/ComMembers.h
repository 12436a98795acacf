// The members of the automation classes, each in its call frame, and the makers of the
// objects that clients reach.
#pragma once

#include "Platform/automation/Dispatch.h"
#include "Platform/automation/Objects.h"

#include <string>

struct bnet;
struct environ_pz;

// The dispatch table of a class of the type library.
const platform::DispatchTable& ComDispatchTable_fc(const char* classname);

// The instance creator of the `Application` class object: a new object holding the
// environment current now. An interface id other than the class's own (or empty) is
// refused with NoInterface.
platform::ResultCode CreateApplication_fc(const std::string& iid, platform::ObjectRef& made);

// Frees the nets that automation made and that still live (before the environment closes).
void FreeAutomationNets_fc();
// The last object handed to a client that reached `net` went: a net automation made is
// freed as `Delete` frees it, unless it has a window, where the person can still see it.
void LetGoOfClientNet_fc(bnet* net);
