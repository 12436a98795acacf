// The text editors and the Messages window: making, the window procedure, files, the
// editor commands, finding and closing.
#include "Win_Face/ClosingAgreed.h"
#include "Win_Face/TextEditors.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/Strings.h"
#include "Face/CommandNumbers.h"
#include "Face/FaceServices.h"
#include "Face/FileQuestions.h"
#include "Face/Fonts.h"
#include "Face/Questions.h"
#include "Face/Sound.h"
#include "Platform/Controls.h"
#include "Platform/Draw.h"
#include "Platform/FindDialogs.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/MessagesWindow.h"
#include "Win_Face/Printing.h"
#include "Win_Face/WinFaceReports.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <unistd.h>

using namespace platform;

// Runs the text windows, each a child of the frame with a texteditor_fc record behind it. Creating
// the window sends its procedure the Created message, which builds the record and links it; later
// messages find it again through EditorOfWindow_fc. The program's runCommand sees most messages
// first, and what it leaves goes to the editor's own commands. Notices from the edit control set
// the modified flag, which decides whether closing asks about saving and whether a bound editor
// holds its net. An editor ends either through CloseEditor_fc or through the destruction of its
// window, and the closing flag keeps the two from freeing it twice. The find texts, the find
// dialog and the default font are shared by the editors.
WindowId MessagesWindow__fc;
// Size is in tenths of a point, so 90 is 9 points. InitTextEditors_fc and chooseFont replace this
// value, and each new editor copies it.
FontChoice_fc EditorLogFont__fc{"Courier New", 90, false, false};
std::string FindText__fc, ReplaceText__fc;
WindowId FindDialog__fc;

namespace {

constexpr const char* EDITOR_CAPTION = "TextEditor";

// Either of its pointers, runCommand and currentDocument, may be null; check before use.
EditorProgram_fc Program__fc;
int32_t UntitledCounter__fc = 1;
int32_t ChildCounter__fc = FIRST_EDITOR_CHILD_fc;

void forgetEditor(texteditor_fc* editor) {
    // Cleared just when it points to this editor, so that closing an editor in the background
    // leaves the current document alone.
    if (Program__fc.currentDocument && *Program__fc.currentDocument == editor) *Program__fc.currentDocument = nullptr;
}

void textNotFound() { CurrentDisplay_fc().MessageBox(0, WARNING_SEV, 3, "Text not found!", EDITOR_CAPTION, false); }

// A bound editor's text the person has not applied holds its net against other hands.
void holdWhileUnapplied(texteditor_fc* editor) {
    // To be called after the modified flag of a bound editor changes: the hold is taken on the
    // first unapplied change, kept through later ones and released once the flag is false.
    const bool holds = editor->bound && editor->aboutnet && editor->modified;
    if (!holds) editor->unapplied.reset();
    else if (!editor->unapplied) editor->unapplied = std::make_unique<Hold_bn>(editor->aboutnet, Holder_bn::Editor);
}

// The control's notices: a change marks the editor modified; at the limit the Messages
// window starts afresh, and any other editor keeps its text and says why it took no more.
void noticeOf(texteditor_fc* editor, EditNotice_fc notice) {
    if (notice == EditNotice_fc::Changed) {
        // The callback hears of the step from unmodified to modified, not of each keystroke. It
        // runs last, when the flag and the hold are already in place.
        const bool first = !editor->modified;
        editor->modified = true;
        holdWhileUnapplied(editor);
        if (first && editor->changedcallback) editor->changedcallback(editor->callbackdata);
    } else if (editor->messages) {
        editor->control->setText("");
        // With the text gone there is no earlier line ending for the next message to follow.
        editor->endedwithcr = false;
    } else {
        showwarning_sy(WARNING_SY(winfacereport::EditorFull), editor->name.c_str(), TEXT_LIMIT_fc);
    }
}

// The edit control filling the window: bordered, multi-line, scrolling both ways with the
// caret, its selection kept visible; 29000 characters, margins of 6 pixels, a tab stop every
// 16 dialog units. Without one the text is kept in memory.
std::unique_ptr<EditText_fc> makeControl(WindowId hwnd) {
    Size client = clientSize(hwnd);
    WindowId control = createControl(EDIT_CLASS, hwnd, 1, {0, 0, client.width, client.height},
                                     style::Border | style::MultiLine | style::AutoScrollH | style::AutoScrollV |
                                         style::KeepSelection);
    if (!control) return std::make_unique<EditBuffer_fc>();
    edit::setMargins(control, 6, 6);
    edit::setTabStops(control, 16);
    return std::make_unique<ControlText_fc>(control);
}

// An editor's font at `unitsPerInch`: a font of s points is s * unitsPerInch / 72 units high.
FontId editorFont(const FontChoice_fc& choice, int32_t unitsPerInch) {
    FontSpec spec;
    spec.family = choice.family;
    // 90 tenths at 96 units an inch give 90 * 96 / 720 = 12, passed as -12. The lower bound of 1
    // keeps a tiny size from rounding to height 0.
    spec.height = -std::max(1, static_cast<int32_t>(int64_t(choice.tenths) * unitsPerInch / 720));
    spec.weight = choice.bold ? 700 : 400;
    spec.italic = choice.italic;
    return makeFont(spec);
}

WindowId controlOf(const texteditor_fc* editor) {
    // Text kept in memory has no window, so the result is then an empty id; callers test it before
    // they touch a window.
    auto* control = dynamic_cast<const ControlText_fc*>(editor->control.get());
    return control ? control->control() : WindowId{};
}

// The control shows the text in the editor's font; its margins stay as they are.
void showEditorFont(const texteditor_fc* editor) {
    WindowId control = controlOf(editor);
    if (!control) return;
    FontId font = editorFont(editor->font, screen().dpi);
    setFont(control, font);
    release(font);
}

texteditor_fc* newEditorRecord(WindowId hwnd) {
    auto* editor = new texteditor_fc;
    editor->font = EditorLogFont__fc;
    editor->control = makeControl(hwnd);
    editor->control->setLimit(TEXT_LIMIT_fc);
    // The notice function holds the bare record pointer, so it must not be called once the record
    // is freed; CloseEditor_fc clears it first.
    editor->control->notify = [editor](EditNotice_fc n) { noticeOf(editor, n); };
    showEditorFont(editor);
    return editor;
}

// The last step of an editor's end. Its window record must be removed beforehand, because that
// record's owner is this editor.
void freeEditorRecord(texteditor_fc* editor) {
    forgetEditor(editor);
    freemem_ut(editor->printer.printer);
    editor->type = 0;
    delete editor;
}

// A window destroyed without its Close (the frame going at the program's end) takes its
// records with it.
void gone(WindowId hwnd, texteditor_fc* editor) {
    // CloseEditor_fc sets this flag before it disposes of the window; when that brings the
    // Destroying message here, the freeing is left to CloseEditor_fc.
    if (editor->closing) return;
    editor->closing = true;
    if (editor->messages) MessagesWindow__fc = WindowId{};
    window_fc* win = editor->window;
    UnlinkSystemWindow_fc(hwnd);
    win->hwnd = WindowId{}; // being destroyed already
    DisposeWindow_fc(win);
    freeEditorRecord(editor);
}

void created(WindowId hwnd) {
    // Runs inside createWindow, so the record is there when that call returns. If linking fails,
    // both records go, and MakeTextEditor_fc finds no editor and destroys the window.
    texteditor_fc* editor = newEditorRecord(hwnd);
    window_fc* win = NewWindowRecord_fc(editor);
    editor->window = win;
    if (!LinkWindowRecord_fc(hwnd, win)) {
        RemoveFaceWindow_fc(win);
        freeEditorRecord(editor);
    }
}

// Text replaced in one step that does not count as the user's change.
void setTextQuietly(texteditor_fc* editor, const std::string& text) {
    editor->control->setText(text);
    // A notice raised by setText marks the editor modified, so the flag is cleared after the text
    // is in, and the hold is brought into line with it.
    editor->modified = false;
    holdWhileUnapplied(editor);
}

void activated(texteditor_fc* editor, bool active) {
    if (active) {
        if (Program__fc.currentDocument) *Program__fc.currentDocument = editor;
        SetMenuBar_fc(menubar::TextEditor);
    } else {
        // Another editor may have made itself the current document by now; its entry must stay.
        if (Program__fc.currentDocument && *Program__fc.currentDocument == editor) *Program__fc.currentDocument = nullptr;
        SetMenuBar_fc(menubar::NoDocument);
    }
}

// ---- Files ----

// The text as it goes to a file: a file's own bytes stay as they were read; text the
// program made or the user typed is written with LF.
std::string fileText(const texteditor_fc* editor) {
    std::string text = editor->control->text();
    if (editor->fromfile) return text;
    std::string out;
    out.reserve(text.size());
    // Drops the CR of each CR LF pair, so "a\r\nb" becomes "a\nb"; a CR that stands alone is kept.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

// Replaces the file safely: a new file beside it, synced, renamed over it.
bool writeEditorFile(const texteditor_fc* editor, const std::string& path) {
    std::string text;
    try {
        // The text is made before the temporary file, so that running out of memory leaves no file
        // to remove.
        text = fileText(editor);
    } catch (const std::bad_alloc&) {
        NOMEMORY_SY(winfacereport::NoMemoryToWriteFile, double(editor->control->length()),
                    path.c_str());
        return false;
    }
    // "docs/a.txt" gives "docs/", and a bare "a.txt" gives ".". The temporary file must lie in the
    // target's folder because a rename cannot cross file systems.
    std::string folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/') + 1);
    char* temp = nullptr;
    int fd = uniquefile_ut(folder.c_str(), ".tarvek-save-", ".tmp", &temp);
    if (fd < 0) {
        showerror_sy(ERROR_SY(winfacereport::CantOpenForWriting), path.c_str());
        return false;
    }
    size_t done = 0;
    // write may take fewer bytes than asked, so the rest is offered again; an interrupted call is
    // repeated, and any other failure leaves done short of the size. Empty text skips the loop and
    // still counts as written.
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is synced before the rename, so that the file's name does not pass to contents that
    // may not have reached the disk.
    bool written = done == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    bool replaced = written && replacefile_ut(temp, path.c_str()) == 0;
    // After a failure the old file still stands under its name and the temporary one is removed;
    // after success the temporary name no longer exists.
    if (!replaced) ::unlink(temp);
    freemem_ut(temp);
    return replaced;
}

bool saveAs(texteditor_fc* editor) {
    filespec* fs = newfilespec_ut(editor->path.empty() ? nullptr : newstr_ut(editor->path.c_str()), env_sy);
    fs = AskSaveFile_fc(fs, "TEXTATXTALLL", ".txt", ".*", true, "Name to save file:");
    if (!fs) return false; // cancelled: the question freed it
    editor->path = fs->name;
    freefilespec_ut(fs);
    if (!writeEditorFile(editor, editor->path)) {
        showerror_sy(ERROR_SY(winfacereport::CantWriteSavedAs), editor->path.c_str());
        return false;
    }
    // The Messages window can be saved to a file but keeps its own name and title.
    if (!editor->messages) {
        editor->name = editor->path;
        setTitle(editor->window->hwnd, editor->path);
    }
    editor->modified = false;
    return true;
}

// False covers a cancelled question as well as a failed write. The question before closing relies
// on this to keep the editor open.
bool save(texteditor_fc* editor) {
    if (editor->path.empty()) return saveAs(editor);
    if (!writeEditorFile(editor, editor->path)) {
        showerror_sy(ERROR_SY(winfacereport::CantWriteSaved), editor->path.c_str());
        return false;
    }
    editor->modified = false;
    return true;
}

// The file's bytes, unchanged; false after its report.
bool readEditorFile(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        showerror_sy(ERROR_SY(winfacereport::CantOpenForReading), path.c_str());
        return false;
    }
    int64_t size = filesize_ut(file);
    // A negative size is refused with the same report as one over the limit, before anything is
    // allocated.
    bool good = size >= 0 && size <= TEXT_FILE_LIMIT_fc;
    if (!good) {
        showerror_sy(ERROR_SY(winfacereport::FileTooLarge), path.c_str());
    } else if (char* buffer = static_cast<char*>(trynewmem_ut(static_cast<size_t>(size) + 1))) {
        // The buffer has one byte more than the file, so an empty file still asks for memory. A
        // short read counts as a failure, and the caller's string is then left untouched.
        good = std::fread(buffer, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
        if (good) bytes->assign(buffer, static_cast<size_t>(size));
        freemem_ut(buffer);
    } else {
        NOMEMORY_SY(winfacereport::NoMemoryToReadFile, static_cast<double>(size), path.c_str());
        good = false;
    }
    std::fclose(file);
    return good;
}

// ---- Commands ----

void goToLine(texteditor_fc* editor) {
    EditText_fc& c = *editor->control;
    // Lines count from 0 in the control and from 1 for the person. The line of the text's end,
    // plus one, is therefore the highest number allowed.
    int32_t n = c.lineOf(c.length()) + 1;
    int32_t end = 0;
    c.selection(nullptr, &end);
    double line = c.lineOf(end) + 1;
    if (!AskNumber_fc(&line, nullptr, 1, n, false, "Enter line number (1-%d)", static_cast<int>(n))) return;
    // An answer of 5 goes to the start of line index 4.
    int32_t at = c.lineStart(static_cast<int32_t>(line) - 1);
    c.select(at, at);
    c.scrollToCaret();
}

void tabify(texteditor_fc* editor) {
    EditText_fc& c = *editor->control;
    int32_t start = 0, end = 0;
    c.selection(&start, &end);
    // Each run of spaces becomes a single tab, whatever its length: "a   b c" turns into
    // "a\tb\tc". The look back is into the original text, so the rest of a run is recognised after
    // its first space was replaced.
    std::string text = c.text().substr(start, end - start), out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') out += text[i];
        else if (i == 0 || text[i - 1] != ' ') out += '\t';
    }
    c.replaceSelection(out, true);
    // The result is usually shorter than what it replaced, so the selection is set again from the
    // new length.
    c.select(start, start + static_cast<int32_t>(out.size()));
}

void copySelection(texteditor_fc* editor) {
    int32_t start = 0, end = 0;
    editor->control->selection(&start, &end);
    std::string text = editor->control->text().substr(start, end - start);
    // An empty selection leaves the clipboard as it was.
    if (!text.empty()) CurrentDisplay_fc().PutClipboardText(text.c_str(), text.size(), nullptr);
}

void paste(texteditor_fc* editor) {
    std::string text;
    if (CurrentDisplay_fc().GetClipboardText(&text, nullptr) == ClipboardStatus_fc::Ok)
        editor->control->replaceSelection(text, true, true);
}

void chooseFont(texteditor_fc* editor) {
    FontChoice_fc choice = editor->font;
    if (!CurrentDisplay_fc().ChooseFont(&choice)) return;
    // The choice also becomes the default for editors made later; those already open keep their
    // own font.
    EditorLogFont__fc = choice;
    editor->font = choice;
    showEditorFont(editor);
}

// Searching from the end of the selection lets a repeated Find Next move past the match it
// selected last.
void startSearch(texteditor_fc* editor) { editor->control->selection(nullptr, &editor->searchpos); }

// The texts the open find or replace dialog reads and writes.
FindTexts DialogTexts__fc;

void openFind(texteditor_fc* editor, bool replace) {
    // One dialog serves all editors. The window test lets a new one open if the old one went
    // without its Closing action.
    if (FindDialog__fc && isWindow(FindDialog__fc)) return;
    DialogTexts__fc = FindTexts{FindText__fc, ReplaceText__fc};
    FindDialog__fc = openFindDialog(editor->window->hwnd, DialogTexts__fc, replace);
}

FindAction_fc findActionOf(FindAction action) {
    switch (action) {
    case FindAction::Closing: return FindAction_fc::Closing;
    case FindAction::Replace: return FindAction_fc::Replace;
    case FindAction::ReplaceAll: return FindAction_fc::ReplaceAll;
    case FindAction::FindNext: break;
    }
    // FindNext leaves the switch to arrive here, as would a value not listed.
    return FindAction_fc::FindNext;
}

bool selectionEmpty(const texteditor_fc* editor) {
    int32_t start = 0, end = 0;
    editor->control->selection(&start, &end);
    return start == end;
}

} // namespace

void SetEditorProgram_fc(EditorProgram_fc program) { Program__fc = program; }

bool InitTextEditors_fc(bool start) {
    // Stopping needs no work; the class is registered on start and must be there before the first
    // editor is made.
    if (!start) return true;
    bool registered = registerWindowClass({"TextEditor", TextEditorWndProc_fc, false, 24});
    ASSERT_SY(registered);
    // Before the platform has started its backend is not asked, and the fixed fallback font is
    // used.
    FontChoice fixed = platformStarted() ? backend().fixedFont() : FontChoice{"Courier New", 90};
    EditorLogFont__fc = FontChoice_fc{fixed.family, fixed.tenths, fixed.bold, fixed.italic};
    return registered;
}

texteditor_fc* MakeTextEditor_fc(bool messages, bool minimised, const rect* place) {
    if (!hwndClient__fc || !isWindow(hwndClient__fc)) return nullptr; // no frame: no windows yet
    // There is at most one Messages window. Asking for a second brings the first forward and
    // returns null, so a null result does not by itself mean a failure.
    if (messages && MessagesWindow__fc && isWindow(MessagesWindow__fc)) {
        activateChild(hwndClient__fc, MessagesWindow__fc);
        if (showStateOf(MessagesWindow__fc) == ShowState::Minimised) showWindow(MessagesWindow__fc, ShowState::Normal);
        return nullptr;
    }
    // Read before the new window exists: the new editor opens maximised if the active child is,
    // unless it was asked for minimised.
    WindowId top = activeChild(hwndClient__fc);
    bool maximise = !minimised && top && showStateOf(top) == ShowState::Maximised;
    Placement placement; // no scroll bars of its own: the edit control has them
    // A negative left edge means no place was given, and the window gets the default placement.
    if (place && place->left >= 0) placement.frame = Rect{place->left, place->top, place->right, place->bottom};
    CreateSpec spec{WindowKind::MdiChild, "TextEditor", messages ? "Messages" : "Text Editor", hwndClient__fc,
                    ChildCounter__fc++, {}, 0};
    WindowId hwnd = createWindow(spec, placement);
    // The Created message has been handled by now, so a window without an editor means that
    // building or linking the records failed.
    texteditor_fc* editor = hwnd ? EditorOfWindow_fc(hwnd) : nullptr;
    if (!editor) {
        if (hwnd) destroyWindow(hwnd);
        CurrentDisplay_fc().MessageBox(0, ERROR_SEV, 3,
                                       "Can't create text editor window (maybe Windows system resources are consumed)",
                                       PRODUCT_NAME_pz, false);
        return nullptr;
    }
    showWindow(hwnd, minimised ? ShowState::Minimised : maximise ? ShowState::Maximised : ShowState::Normal);
    activateChild(hwndClient__fc, hwnd);
    ASSERT_SY(std::find(MyWindows__fc.begin(), MyWindows__fc.end(), hwnd) != MyWindows__fc.end());
    ASSERT_SY(editor->window->hwnd == hwnd);
    editor->messages = messages;
    if (messages) {
        editor->name = std::string(PRODUCT_NAME_pz) + " Messages";
        MessagesWindow__fc = hwnd;
    } else {
        // The counter does not go back when an editor closes, so a run gives (Untitled-1),
        // (Untitled-2) and so on without repeating a number.
        editor->name = "(Untitled-" + std::to_string(UntitledCounter__fc++) + ")";
        setTitle(hwnd, editor->name);
    }
    return editor;
}

// The caller keeps fs and frees it; the path and name are copied out of it.
texteditor_fc* OpenTextFile_fc(filespec* fs) {
    if (!fs) return nullptr;
    texteditor_fc* editor = MakeTextEditor_fc(false, false, nullptr);
    if (!editor) return nullptr;
    editor->path = fs->name;
    editor->name = fs->namepart ? fs->namepart : fs->name;
    std::string bytes;
    if (readEditorFile(editor->path, &bytes)) {
        setTextQuietly(editor, bytes);
        // Tells fileText to write the text back byte for byte, without turning CR LF into LF.
        editor->fromfile = true;
        setTitle(editor->window->hwnd, editor->name);
    } else {
        showerror_sy(ERROR_SY(winfacereport::CantReadFile), editor->name.c_str());
        // After a failed read the empty editor stays open and is still returned. Without a path, a
        // later Save asks for a name and does not overwrite the file that could not be read.
        editor->path.clear();
        editor->name.clear();
    }
    editor->modified = false;
    return editor;
}

texteditor_fc* OpenAsText_fc() {
    filespec* fs = AskOpenFile_fc(newfilespec_ut(nullptr, env_sy), "ATXTBNETCASETEXTALLL", "File to read");
    if (!fs) return nullptr;
    texteditor_fc* editor = OpenTextFile_fc(fs);
    freefilespec_ut(fs);
    return editor;
}

texteditor_fc* NewBoundTextEditor_fc(const char* title, const char* text, const rect* place,
                                     EditorCloseCallback_fc callback, void* data) {
    std::string shown;
    try {
        for (const char* p = text ? text : ""; *p; ++p) {
            // The control wants CR LF: "a\nb" becomes "a\r\nb", while a pair already complete
            // stays as it is. The test for the start of the text keeps p[-1] from reading before
            // it. GetEditorText_fc undoes this.
            if (*p == '\n' && (p == text || p[-1] != '\r')) shown += '\r';
            shown += *p;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    texteditor_fc* editor = MakeTextEditor_fc(false, false, place);
    if (!editor) return nullptr;
    setTextQuietly(editor, shown);
    editor->name = title ? title : "";
    setTitle(editor->window->hwnd, editor->name);
    editor->path.clear();
    // Set after the first text is in, so that a notice from filling the control cannot take a hold
    // on the net.
    editor->bound = true;
    editor->closecallback = callback;
    editor->callbackdata = data;
    return editor;
}

char* GetEditorText_fc(texteditor_fc* editor, bool clearmodified) {
    if (!editor) return nullptr;
    const std::string& text = editor->control->text();
    // Removing CRs only shortens the text, so its size plus the final zero is enough. The memory
    // is the caller's to free with freemem_ut.
    auto* out = static_cast<char*>(trynewmem_ut(text.size() + 1));
    if (!out) {
        NOMEMORY_SY(winfacereport::NoMemoryForWindowText, double(text.size() + 1));
        return nullptr;
    }
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out[n++] = text[i];
    out[n] = '\0';
    // The caller takes the text as applied, which also releases a bound editor's hold. When memory
    // ran out above, the flag stays set and the changes still count as unapplied.
    if (clearmodified) {
        editor->modified = false;
        holdWhileUnapplied(editor);
    }
    return out;
}

window_fc* EditorWindow_fc(texteditor_fc* editor) { return editor ? editor->window : nullptr; }
bool EditorModified_fc(texteditor_fc* editor) { return editor && editor->modified; }

texteditor_fc* EditorOfWindow_fc(WindowId hwnd) {
    window_fc* win = FaceWindowLinked_fc(hwnd);
    if (!win || !IsFaceWindow_fc(win) || !win->owner) return nullptr;
    auto* editor = static_cast<texteditor_fc*>(win->owner);
    // The owner is an untyped pointer, so its type field decides whether it is an editor; for
    // other owners the result is null.
    return editor->type == 15 ? editor : nullptr;
}

void EditorCommandStatus_fc(int32_t command, texteditor_fc* editor, int32_t* enabled) {
    if (!editor || !enabled) return;
    switch (command) {
    // A bound editor hands its text back through its close callback, so saving to a file is not
    // offered. A command not listed here leaves the caller's value unchanged.
    case cmd::Save: *enabled = !editor->bound && editor->modified; break;
    case cmd::SaveAs: *enabled = !editor->bound; break;
    case cmd::Font:
    case cmd::Close:
    case cmd::PrinterSetup:
    case cmd::Print:
    case cmd::GoToLine:
    case cmd::SelectAll: *enabled = 1; break;
    case cmd::Undo: *enabled = editor->control->canUndo(); break;
    case cmd::Cut:
    case cmd::Copy:
    case cmd::Delete:
    case cmd::TabifySelection: *enabled = !selectionEmpty(editor); break;
    case cmd::Paste: *enabled = CurrentDisplay_fc().ClipboardHasText(); break;
    case cmd::Find:
    case cmd::FindNext:
    // All three are off while the shared dialog is open, since it drives the search itself.
    case cmd::Replace: *enabled = !FindDialog__fc; break;
    default: break;
    }
}

bool EditorCommand_fc(texteditor_fc* editor, int32_t command) {
    std::optional<Hold_bn> hold;
    // Keeps the net held until the command returns; Close runs without this hold.
    if (editor->aboutnet && command != cmd::Close) hold.emplace(editor->aboutnet, Holder_bn::Command);
    EditText_fc& c = *editor->control;
    switch (command) {
    case cmd::Font: chooseFont(editor); return true;
    // The editor may be freed when this returns, so neither it nor c may be used afterwards.
    case cmd::Close: CloseEditor_fc(editor); return true;
    case cmd::Save: save(editor); return true;
    case cmd::SaveAs: saveAs(editor); return true;
    case cmd::PrinterSetup: PageSetupDialog_fc(&editor->printer); return true;
    case cmd::Print: PrintEditorText_fc(editor); return true;
    case cmd::Undo: c.undo(); return true;
    case cmd::Cut:
        // The copy must come first, as the next step removes the selected text.
        copySelection(editor);
        c.replaceSelection("", true);
        return true;
    case cmd::Copy: copySelection(editor); return true;
    case cmd::Paste: paste(editor); return true;
    case cmd::Delete: c.replaceSelection("", true); return true;
    case cmd::GoToLine: goToLine(editor); return true;
    case cmd::Find:
    case cmd::Replace:
        startSearch(editor);
        openFind(editor, command == cmd::Replace);
        return true;
    case cmd::FindNext:
        startSearch(editor);
        // With no text searched for yet, Find Next opens the dialog instead.
        if (!FindText__fc.empty()) EditorFindReplace_fc(editor, FindAction_fc::FindNext);
        else openFind(editor, false);
        return true;
    case cmd::SelectAll: c.select(0, c.length()); return true;
    case cmd::TabifySelection: tabify(editor); return true;
    default: return false;
    }
}

DisplayAnswer_fc AskSaveEditor_fc(texteditor_fc* editor) {
    std::string question = "Save current changes in " + (editor->name.empty() ? std::string("(untitled)") : editor->name) + "?";
    return CurrentDisplay_fc().YesNoCancel(question.c_str(), EDITOR_CAPTION);
}

namespace {
// Whether the editor may close: its unsaved text saved or dropped as the person answers.
bool askedbeforeclosing(texteditor_fc* editor) {
    // No question for the Messages window, for unmodified text, or when the person has already
    // agreed to this editor's closing.
    if (editor->messages || !editor->modified || ClosingAgreed_fc(editor)) return true;
    switch (AskSaveEditor_fc(editor)) {
    // Yes closes the editor only if the save succeeded; a failed or cancelled save keeps it open
    // with its text.
    case DisplayAnswer_fc::Yes: return save(editor);
    case DisplayAnswer_fc::No: return true;
    default: return false;
    }
}
} // namespace

bool AskBeforeExit_fc(texteditor_fc* editor) {
    if (!editor || editor->bound) return true; // a bound editor goes with what it edits
    if (!askedbeforeclosing(editor)) return false;
    // Records the consent, so that when the program goes on to close the editor,
    // askedbeforeclosing does not put the same question again.
    AgreeToClose_fc(editor);
    return true;
}

bool CloseEditor_fc(texteditor_fc* editor) {
    if (!editor) return false;
    bool closes = true;
    if (editor->bound) {
        // The callback decides for a bound editor: it learns whether there are unapplied changes,
        // and false keeps the editor open. Without a callback the editor closes.
        closes = !editor->closecallback || editor->closecallback(editor->callbackdata, editor->modified, editor);
    } else {
        closes = askedbeforeclosing(editor);
    }
    if (!closes) return false;
    // The order matters from here on: the flag tells gone to leave the record alone, the notice
    // function is cleared so that no late notice arrives, and the record is freed after its
    // window.
    editor->closing = true;
    if (editor->messages) MessagesWindow__fc = WindowId{};
    window_fc* win = editor->window;
    editor->window = nullptr;
    editor->control->notify = nullptr;
    DisposeWindow_fc(win);
    freeEditorRecord(editor);
    return true;
}

void AddToMessagesWindow_fc(const char* text) {
    // Messages are dropped while there is no Messages window; otherwise the window procedure adds
    // them on TextIn.
    if (!MessagesWindow__fc || !isWindow(MessagesWindow__fc)) return;
    sendTo(MessagesWindow__fc, Message{MessagesWindow__fc, Msg::TextIn, TextP{text}, 0, {}});
}

bool FindInEditor_fc(EditText_fc& control, int32_t* position, const std::string& find, bool wrap) {
    if (find.empty()) return false;
    const std::string& text = control.text();
    // The text may have shrunk since the position was stored, so it is brought back within the
    // text.
    size_t from = static_cast<size_t>(std::clamp(*position, 0, control.length()));
    size_t at = text.find(find, from);
    // Wraps round with a beep. In "abcab", looking for "ab" from 1 finds 3 and moves the position
    // to 5; the next search finds nothing there and wraps to 0. A search that began at 0 has
    // already covered everything.
    if (at == std::string::npos && wrap && from > 0) {
        Beep_fc();
        at = text.find(find);
    }
    if (at == std::string::npos) return false;
    control.select(static_cast<int32_t>(at), static_cast<int32_t>(at + find.size()));
    control.scrollToCaret();
    *position = static_cast<int32_t>(at + find.size());
    return true;
}

void EditorFindReplace_fc(texteditor_fc* editor, FindAction_fc action) {
    EditText_fc& c = *editor->control;
    switch (action) {
    // Clearing the id enables the find commands again.
    case FindAction_fc::Closing: FindDialog__fc = WindowId{}; return;
    case FindAction_fc::FindNext:
        if (!FindInEditor_fc(c, &editor->searchpos, FindText__fc, true)) textNotFound();
        return;
    case FindAction_fc::Replace:
        if (!FindInEditor_fc(c, &editor->searchpos, FindText__fc, true)) return textNotFound();
        c.replaceSelection(ReplaceText__fc, true);
        // The next search starts where the selection ends after the replacement, not at the
        // match's old end, since the two texts may differ in length.
        c.selection(nullptr, &editor->searchpos);
        return;
    case FindAction_fc::ReplaceAll: {
        editor->searchpos = 0;
        bool any = false;
        // Searching without wrap makes the loop end: replacing "a" by "aa" would otherwise find
        // its own results for ever.
        while (FindInEditor_fc(c, &editor->searchpos, FindText__fc, false)) {
            any = true;
            c.replaceSelection(ReplaceText__fc, true);
            c.selection(nullptr, &editor->searchpos);
        }
        if (!any) textNotFound();
        return;
    }
    }
}

intptr_t TextEditorWndProc_fc(WindowId hwnd, Message& message) {
    // Must come before the lookup, which finds no editor until the record is built and linked.
    if (message.kind == Msg::Created) created(hwnd);
    texteditor_fc* editor = EditorOfWindow_fc(hwnd);
    // The program sees each event first, and a result of 0 from runCommand ends its handling.
    // Created and Destroying are kept from it, as the records must be built and freed here in any
    // case.
    if (editor && Program__fc.runCommand && message.kind != Msg::Created && message.kind != Msg::Destroying) {
        event_fc ev;
        FillEventMessage_fc(&ev, message);
        if (EventFromMessage_fc(&ev, nullptr) && ev.kind != 0 && Program__fc.runCommand(&ev) == 0) return 0;
        editor = EditorOfWindow_fc(hwnd); // the command may have closed it
    }
    if (!editor) return defaultHandling(hwnd, message);
    switch (message.kind) {
    case Msg::Created:
    case Msg::Repaint: return 0;
    case Msg::Destroying: gone(hwnd, editor); return 0;
    case Msg::CloseAsked:
    // Closing goes through the command, so unsaved text is asked about; if the person cancels, the
    // window simply stays.
    case Msg::EndSessionAsked: EditorCommand_fc(editor, cmd::Close); return 0;
    case Msg::Command: {
        const CommandP& command = message.as<CommandP>();
        // A command that names a control is a notice from the edit control; one without comes from
        // a menu and is tried as an editor command.
        if (command.control) {
            if (command.notice == notice::EditChanged) noticeOf(editor, EditNotice_fc::Changed);
            if (command.notice == notice::EditFull) noticeOf(editor, EditNotice_fc::Full);
            return 0;
        }
        return EditorCommand_fc(editor, command.id) ? 0 : defaultHandling(hwnd, message);
    }
    case Msg::Resized:
        if (WindowId control = controlOf(editor)) {
            Size client = clientSize(hwnd);
            placeWindow(control, {0, 0, client.width, client.height});
        }
        return defaultHandling(hwnd, message);
    case Msg::FocusIn:
        if (WindowId control = controlOf(editor)) setFocus(control);
        return 0;
    case Msg::ChildActivated: {
        const ActivateP& a = message.as<ActivateP>();
        // The message must both name this window and say active; in other cases this editor counts
        // as deactivated.
        activated(editor, a.activated == hwnd && a.active);
        return defaultHandling(hwnd, message);
    }
    case Msg::FindReplace:
        // The dialog's texts are taken over before the search uses them. Closing leaves the last
        // texts as they were, so Find Next can still repeat them.
        if (message.as<FindP>().action != FindAction::Closing) {
            FindText__fc = DialogTexts__fc.find;
            ReplaceText__fc = DialogTexts__fc.replace;
        }
        EditorFindReplace_fc(editor, findActionOf(message.as<FindP>().action));
        return 0;
    case Msg::TextIn:
        if (editor->messages) AddMessagesText_fc(*editor->control, &editor->endedwithcr, message.as<TextP>().text);
        return 0;
    default: return defaultHandling(hwnd, message);
    }
}

namespace {

// The page at 90 units an inch on a context of the printer's device.
void mapNinetyPerInch(platform::ContextId context, const editorlayout_fc& layout) {
    platform::Mapping m;
    m.mode = platform::MapMode::Isotropic;
    // A page 2480 pixels wide at 300 dots an inch is 2480 * 90 / 300 = 744 units wide.
    m.windowExtent = {static_cast<int32_t>(int64_t(layout.page.x) * 90 / layout.dpi.x),
                      static_cast<int32_t>(int64_t(layout.page.y) * 90 / layout.dpi.y)};
    m.viewportExtent = {layout.page.x, layout.page.y};
    platform::setMapping(context, m);
}

} // namespace

// Works out lines per page and page count by measuring the font on a recording context, so it
// needs no print job and can run before the print dialog. A negative result is a failure, and the
// layout must then not be used.
int32_t EditorPrintLayout_fc(texteditor_fc* editor, editorlayout_fc* layout) {
    int32_t result = GetPrintPageSize_fc(&editor->printer, &layout->page, nullptr, &layout->dpi, true);
    if (result < 0) return result;
    if (layout->dpi.x <= 0 || layout->dpi.y <= 0 || layout->page.x <= 0 || layout->page.y <= 0) return -1;
    platform::DeviceInfo device;
    device.dpiX = layout->dpi.x;
    device.dpiY = layout->dpi.y;
    device.size = {layout->page.x, layout->page.y};
    platform::ContextId info = platform::makeRecordingContext(device);
    mapNinetyPerInch(info, *layout);
    platform::FontId font = editorFont(editor->font, 90);
    platform::FontId was = platform::use(info, font);
    platform::TextMetrics m = platform::textMetrics(info);
    // The earlier font is put back before the new one is released, so the context does not hold a
    // released font.
    platform::use(info, was);
    platform::release(font);
    platform::Mapping mapping = platform::mappingOf(info);
    platform::deleteContext(info);
    // At least 1, because the page height is divided by it below.
    layout->lineheight = std::max(1, m.ascent + m.descent + m.leading);
    layout->charwidth = std::max(1, m.averageWidth);
    layout->ascent = m.ascent;
    int64_t units = int64_t(layout->page.y) * mapping.windowExtent.height / std::max(1, mapping.viewportExtent.height);
    // At least one line a page, however tall the font: the page count divides by it.
    layout->linesperpage = std::max<int32_t>(1, static_cast<int32_t>(units / layout->lineheight));
    int32_t lines = editor->control->lineCount();
    // Rounds up: 101 lines at 50 a page make 3 pages.
    layout->pages = (lines + layout->linesperpage - 1) / layout->linesperpage;
    return 0;
}

namespace {

int32_t printEditorPage(texteditor_fc* editor, const editorlayout_fc& layout, int32_t page) {
    int32_t result = StartPrintPage_fc(editor->window);
    if (result < 0) return result;
    // Adding half the resolution before dividing rounds to the nearest unit.
    int32_t w = static_cast<int32_t>((int64_t(layout.page.x) * 90 + layout.dpi.x / 2) / layout.dpi.x);
    int32_t h = static_cast<int32_t>((int64_t(layout.page.y) * 90 + layout.dpi.y / 2) / layout.dpi.y);
    result = SetPrintPageMapping_fc(&editor->printer, w, h, 0, 0);
    if (result >= 0 && ggrcon) {
        platform::ContextId context = ggrcon->hdc;
        platform::FontId font = editorFont(editor->font, 90);
        platform::FontId was = platform::use(context, font);
        int32_t lines = editor->control->lineCount();
        for (int32_t i = 0; i < layout.linesperpage; ++i) {
            int32_t n = i + layout.linesperpage * (page - 1);
            if (n >= lines) break;
            std::string line = editor->control->line(n);
            // A longer line is cut at 1024 bytes, not carried on to the next row.
            if (line.size() > 1024) line.resize(1024);
            // With a line height of 12 and an ascent of 9, row 2 is placed at 33.
            platform::moveTo(context, {0, i * layout.lineheight + layout.ascent});
            platform::tabbedText(context, line, 4 * layout.charwidth);
        }
        platform::use(context, was);
        platform::release(font);
    }
    // A page that was started is ended even if its mapping failed; the earlier error is the one
    // returned.
    int32_t ended = EndPrintPage_fc(editor->window);
    return result < 0 ? result : ended;
}

} // namespace

int32_t PrintEditorText_fc(texteditor_fc* editor) {
    if (!editor || editor->control->length() == 0) return 0;
    editorlayout_fc layout;
    int32_t result = EditorPrintLayout_fc(editor, &layout);
    if (result < 0) return result;
    int32_t from = 1, to = layout.pages, copies = 1;
    bool collate = false;
    result = PrintDialog_fc(nullptr, &editor->printer, &from, &to, &copies, &collate);
    if (result < 0) return result;
    // The dialog may have changed the printer or its paper, so the layout that gave the dialog its
    // page count is worked out again, and the last page is limited to the new count.
    result = EditorPrintLayout_fc(editor, &layout);
    if (result < 0) return result;
    to = std::min(to, layout.pages);
    result = StartPrintJob_fc(editor->name.c_str(), &editor->printer, nullptr);
    if (!NowPrinting_fc) return result;
    // For pages 1 to 2 in two copies, collated gives 1, 2, 1, 2, with copies in the outer loop;
    // otherwise 1, 1, 2, 2. The first failing page stops both loops, and the job is still ended.
    for (int32_t outer = 0; result >= 0 && outer < (collate ? copies : to - from + 1); ++outer)
        for (int32_t inner = 0; result >= 0 && inner < (collate ? to - from + 1 : copies); ++inner)
            result = printEditorPage(editor, layout, collate ? from + inner : from + outer);
    return EndPrintJob_fc();
}
