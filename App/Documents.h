// The documents commands reach and the opening of files by their kind. A document is any
// type-tagged object: a text editor (15), a visual net (31), a node dialog (40) or a
// table editor (41); each kind answers events and menu-state queries through the handlers
// its subsystem registers. The nets the program opened are kept in one list, so that those
// still open at its end are freed; the exchange service finds nets by their windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Basic/Error.h"

struct bnet;
struct event_fc;
struct filespec;
struct window_fc;

// An event handler answers 0 when it handled the event, 1 when it did not, anything else
// to be passed up; a status handler sets enabled and checked (-1 leave, 0 off, 1 on) and
// may point `text` at a new item text kept in `buffer`.
using DocumentEventHandler_fc = int32_t (*)(void* document, event_fc* ev);
using DocumentStatusHandler_fc = void (*)(void* document, int32_t command, int32_t* enabled, int32_t* checked,
                                          const char** text, char* buffer);
// The questions for a document before Exit or Close All closes any window (`quitting` for
// Exit): false on a Cancel.
using DocumentClosingHandler_fc = bool (*)(void* document, bool quitting);
// The net a document is about, which its commands hold; NULL for none.
using DocumentNet_fc = const bnet* (*)(void* document);
struct DocumentHandlers_fc {
    DocumentEventHandler_fc event = nullptr;
    DocumentStatusHandler_fc status = nullptr;
    DocumentClosingHandler_fc askbeforeclosing = nullptr;
    DocumentNet_fc net = nullptr;
};
// Registers the handlers of a document kind (its type code); a kind without them handles
// nothing and enables nothing.
void SetDocumentHandlers_fc(uint16_t type, DocumentHandlers_fc handlers);
DocumentHandlers_fc DocumentHandlersOf_fc(uint16_t type);
// Net windows: their view screen installed and their views' handlers registered.
void InstallNetWindowDocuments_fc();
void ClearDocumentHandlers_fc();

// The net the document of the window `w` (as DocumentOfWindow_fc finds it) is about, if any.
const bnet* NetOfDocument_fc(void* w);

// The type code of a type-tagged object.
uint16_t TypeOfObject_fc(const void* object);

// The document that received the last activation; NULL when none.
extern void* CurrentDocument_fc;
// A dialog record is replaced by the window it belongs to, a window record by its
// document; NULL gives the current document; any other object is its own document.
void* DocumentOfWindow_fc(void* w);

// The nets the program has opened, in order; it frees them at its end.
void KeepProgramNet_fc(bnet* net);
const std::vector<bnet*>& ProgramNets_fc();
void FreeProgramNets_fc();
// The window of the first view of an open net read from the file; NULL when none, with
// `found` telling whether such a net is open.
window_fc* NetWindowForFile_fc(const char* path, bool* found);

// Reads a text net file with a window for every view; the net is kept. NULL on failure.
// Foreign net files (kinds 4 to 8) are read by Open with their windows too.
bnet* ReadNetWithWindows_fc(const char* path);
// A net file named on the command line: a foreign net by its kind as Open tells it, any
// other file as a text net file, whatever its extension; with its windows, kept.
bnet* ReadNamedNetWithWindows_fc(const char* path);
// Command 210.
void OpenDocumentCommand_fc();
// Modes: 0 opens without looking for an open copy, 1 asks before bringing one forward,
// 2 brings it forward without asking. 0, a negative error, or OPEN_FAILURE_SHOWN_fc after a
// shown error.
constexpr int32_t OPEN_FAILURE_SHOWN_fc = -REPORTED_CODE_SHIFT;
int32_t OpenDocumentFile_fc(filespec* fs, int32_t mode);
// Command 934: the palette net beside the program.
void OpenNodePalette_fc();
// Runs command 230 (close) for the window or document through the dispatch: true when
// it was handled.
bool CloseWindowCommand_fc(void* w);
// The questions of Exit (`quitting`) or Close All, every window's in turn before any closes:
// unsaved nets and texts, and changes not applied in node dialogs and table editors, each
// saved, applied or dropped as answered. False at the first Cancel, with every window still
// open; the windows agreed to then close without asking again, until ForgetClosingAgreed_fc.
bool AskEveryWindowBeforeClosing_fc(bool quitting);
