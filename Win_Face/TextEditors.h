// Text editors: MDI children of the class "TextEditor", each holding one edit text. One
// class serves untitled editors, editors of text files, bound editors whose owner decides
// what closing means, and the Messages window. An editor record lives from its window's
// creation to its Close; its window record is owned by it, and `MessagesWindow__fc` names
// the Messages window exactly while it exists.
#pragma once

#include "Basic/Coord.h"
#include "NetModel/Holds.h"
#include "Face/Display.h"
#include "Face/PrinterSetting.h"
#include "Platform/Basics.h"
#include "Platform/Message.h"
#include "Win_Face/EditorText.h"

#include <cstdint>
#include <memory>
#include <string>

struct bnet;
struct event_fc;
struct filespec;
struct window_fc;
struct texteditor_fc;

// Asked at the Close of a bound editor: true lets it close.
using EditorCloseCallback_fc = bool (*)(void* data, bool modified, texteditor_fc* editor);
// Told when a bound editor's text first differs from what it was given or last saved.
using EditorChangedCallback_fc = void (*)(void* data);

struct texteditor_fc {
    uint16_t type = 15; // CONSOLE_TYPE
    std::string path;   // the file's full path; empty when the text has no file
    std::string name;   // shown and used in questions
    FontChoice_fc font;
    PrinterSetting printer{1905, 1905, 1905, 1905, false, 1.0, nullptr};
    bool messages = false;
    bool bound = false;
    window_fc* window = nullptr;
    bool endedwithcr = false;
    std::unique_ptr<EditText_fc> control;
    bool modified = false;
    int32_t searchpos = 0;
    EditorCloseCallback_fc closecallback = nullptr;
    EditorChangedCallback_fc changedcallback = nullptr;
    void* callbackdata = nullptr;
    bool fromfile = false; // its text is a file's bytes, written back as they are
    bool closing = false;  // its window and records are going
    // A bound editor of a text of a net (its description): the editor's commands hold the
    // net while they run, and its text not applied holds it for as long as it stays so.
    const bnet* aboutnet = nullptr;
    std::unique_ptr<Hold_bn> unapplied;
};

constexpr int32_t TEXT_LIMIT_fc = 29000;
constexpr int64_t TEXT_FILE_LIMIT_fc = 30000;
constexpr int32_t FIRST_EDITOR_CHILD_fc = 10500;

extern platform::WindowId MessagesWindow__fc;
extern FontChoice_fc EditorLogFont__fc;
extern std::string FindText__fc, ReplaceText__fc;
extern platform::WindowId FindDialog__fc;

// What the program gives its editors: the command runner their events go through first,
// and the program's current document, which an active editor becomes.
struct EditorProgram_fc {
    int32_t (*runCommand)(event_fc* ev) = nullptr;
    void** currentDocument = nullptr;
};
void SetEditorProgram_fc(EditorProgram_fc program);

// Start: the class "TextEditor" and the editor font; true when the class was registered.
bool InitTextEditors_fc(bool start);
// The windowed NewTextEditor_fc.
texteditor_fc* MakeTextEditor_fc(bool messages, bool minimised, const rect* place);
texteditor_fc* OpenTextFile_fc(filespec* fs);
texteditor_fc* OpenAsText_fc();
texteditor_fc* NewBoundTextEditor_fc(const char* title, const char* text, const rect* place,
                                     EditorCloseCallback_fc callback, void* data);
// The whole text with CR LF as LF, a new string (free with freemem_ut); NULL without memory.
char* GetEditorText_fc(texteditor_fc* editor, bool clearmodified);
window_fc* EditorWindow_fc(texteditor_fc* editor);
bool EditorModified_fc(texteditor_fc* editor);
// The editor a window of the class holds, NULL for any other window.
texteditor_fc* EditorOfWindow_fc(platform::WindowId hwnd);
void EditorCommandStatus_fc(int32_t command, texteditor_fc* editor, int32_t* enabled);
// Runs one of the editor's own commands, holding the net the editor is about unless it
// closes; false for a command it does not have.
bool EditorCommand_fc(texteditor_fc* editor, int32_t command);
// Close: true when the editor is gone.
bool CloseEditor_fc(texteditor_fc* editor);
// Exit's question for the editor, asked before any window closes: its unsaved text saved or
// dropped as answered, and its Close then asks nothing. False on a Cancel.
bool AskBeforeExit_fc(texteditor_fc* editor);
// "Save current changes in %s?": Yes, No or Cancel.
DisplayAnswer_fc AskSaveEditor_fc(texteditor_fc* editor);
// Appends console text to the Messages window.
void AddToMessagesWindow_fc(const char* text);

// Finds `find` from `*position` (case and bytes exact), selecting it and moving the
// position past it; with `wrap`, a miss from beyond the start beeps and searches again
// from the start. An empty find text is never found.
bool FindInEditor_fc(EditText_fc& control, int32_t* position, const std::string& find, bool wrap);
enum class FindAction_fc : uint8_t { Closing, FindNext, Replace, ReplaceAll };
// What the find and replace dialogs ask of their editor.
void EditorFindReplace_fc(texteditor_fc* editor, FindAction_fc action);

intptr_t TextEditorWndProc_fc(platform::WindowId hwnd, platform::Message& message);

// Printing: lines of a page, their height and the page count, for the editor's printer.
struct editorlayout_fc {
    coord page{0, 0}; // drawing units
    coord dpi{0, 0};
    int32_t lineheight = 0, charwidth = 0, ascent = 0, linesperpage = 1, pages = 0; // 90 units an inch
};
int32_t EditorPrintLayout_fc(texteditor_fc* editor, editorlayout_fc* layout);
int32_t PrintEditorText_fc(texteditor_fc* editor);
