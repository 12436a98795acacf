// Conversions of automation arguments and results: texts, objects, states, nodes, node
// lists, indexes, parent states and vectors. A failed conversion raises its error report
// (shown at level 3) and gives its neutral value: -6 for a state, -1 for an index, NULL for
// nodes, lists and vectors. Argument objects count only while the record they wrap lives;
// anything else is "some other object".
#pragma once

#include "Platform/automation/Value.h"

#include <cstdint>
#include <string>
#include <vector>

struct bnet;
struct bnode;
struct bndlist;
struct rept;
struct setting_bn;
using intstate = int32_t;

constexpr intstate UNCONVERTED_STATE_fc = -6;

// A client's text as the engine's UTF-8; NULL for a null text when `nullgivesnone`, else "".
// `keep` holds the text for the call.
const char* TextArg_fc(const platform::Value& value, std::string& keep, bool nullgivesnone);
// A getter's text for the client: "error" for none.
platform::Value TextResult_fc(const char* text);
// A client's file name as `TextArg_fc` gives it, none after a report when it is relative:
// the server's working folder ("/" when the bus started it) means nothing to a client.
// The empty text and no text are passed on, for the callee to judge.
const char* FileNameArg_fc(const platform::Value& value, std::string& keep, bool nullgivesnone);

// A 0-or-1 flag of the programming interface: automation's true (-1) is 1, 0 is 0, and any
// other number goes on as given, for the callee to refuse with its own report.
int32_t FlagArg_fc(const platform::Value& value);

bnode* NodeOfObject_fc(const platform::Value& value);
bndlist* ListOfObject_fc(const platform::Value& value);
setting_bn* SettingOfObject_fc(const platform::Value& value);

intstate StateArg_fc(const platform::Value& value, const bnode* node);
bnode* NodeArg_fc(const platform::Value& value, const bnet* net);
// A new list the caller frees (FreeNodeList_bn), or NULL.
bndlist* NodeListArg_fc(const platform::Value& value, bnet* net);
bndlist* ObjectArrayToList_fc(const platform::Value& value, bnet* net, const char* label);
int32_t ListIndexArg_fc(const platform::Value& value, const bndlist* list);
int32_t ParentIndexArg_fc(const platform::Value& value, const bnode* node);
// One state per node of `list`, in `states`; NULL after a message.
intstate* ParentStatesArg_fc(const platform::Value& value, const bndlist* list, const bnode* node,
                             std::vector<intstate>& states);

// NULL on success, else the report of the failure (the destination partly written).
rept* ArgToIntVector_fc(int32_t* dest, const platform::Value& value, int32_t count, const char* label);
rept* ArgToRealVector_fc(float* dest, const platform::Value& value, int32_t count, const char* label);
rept* IntVectorToArg_fc(platform::Value& value, const int32_t* source, int32_t count, const char* label);
rept* RealVectorToArg_fc(platform::Value& value, const float* source, int32_t count, const char* label);
