// The exchange service "Tarvek": data links to the beliefs and expected utilities of open
// nets (topics naming a net or its file, items "BEL(node,state)" and "UTIL(node,state)"),
// and the topic "API_Text" carrying programming-interface calls as text. One request or
// execute runs at a time: one arriving while another runs is held and retried after it.
#pragma once

#include "Platform/exchange/Exchange.h"

#include <cstdint>

// The service runs from the face's start to its stop; a failed start shows why and the
// program runs on without it.
void StartDdeServer_fc();
void StopDdeServer_fc();
bool DdeServerRunning_fc();

// Answers every transaction. Reports thrown while a request or execute runs stay that
// call's error (anything else thrown is -5580), and the busy guard is released either way.
// Reports made for a peer go to the Messages window with the warning sound, never to a box,
// and no question is asked: each gives its default.
platform::Answer DdeServerCallback_fc(const platform::Transaction& transaction);

// 0 when the topic names an open net or a net file read with its windows, either compiled
// and updated; -1 after -2387.
int32_t DdeConnectNet_fc(const char* topic);
// A new text with the item's value ("%.5g", or " " while not available), or NULL after
// its report.
char* DdeNetData_fc(const char* topic, const char* item);

// The busy guard, seen from outside; a test can keep the server busy, and its release
// lets the held transactions go.
bool DdeServerBusy_fc();
void KeepDdeServerBusy_fc(bool busy);
