// The command runner and the application dispatch. Every face event runs through
// `DoUserCommand_fc`, which keeps the nesting level and catches whatever a command
// throws, so a failing command ends alone and the program goes on. The dispatch handles
// the global commands and passes every other event to the document of its window.
#pragma once

#include <cstdint>

struct event_fc;

// The runner: the dispatch's result; 0 for a null event and for a command that threw.
int32_t DoUserCommand_fc(event_fc* ev);
// The application dispatch: 0 handled, 1 not handled, other answers of a document.
int32_t DispatchCommand_fc(event_fc* ev);
// The menu-state query. The caller sets enabled and checked to -1 and text to NULL first.
void CommandStatus_fc(int32_t command, int32_t* enabled, int32_t* checked, const char** text, char* buffer);
