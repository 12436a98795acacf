// The net window: each view shown in one "Generic" document window whose document is the
// view. Opening it where it was, its title, repainting, zooming, scrolling, Go Back, the
// Pages command, closing (asking to save while everything is still open), and the view
// screen through which the view model reaches windows and drawing. A view's `Window` is
// its window record from opening to closing; closing the window destroys the view.
#pragma once

#include <cstdint>
#include <vector>

struct bnet;
struct event_fc;
struct texteditor_fc;
struct vnet;

// Installs the net windows' view screen; none puts back the view model's own.
void InstallNetWindows_vn();
void UninstallNetWindows_vn();

// Called as a window closes, with its view and, when the view was the net's last, the net
// about to be freed (else none); none by default.
void SetWindowClosingHook_vn(void (*hook)(const vnet* view, bnet* freednet));

// The view's dispatcher: 0 when the view handled the event, 1 when it is not one of its
// (the window system's default then applies). A missing view gives 1.
int32_t HandleViewEvent_vn(vnet* view, event_fc* ev);
// The menu state of a command for the view: true when it set it. The caller presets
// `enabled` to 0; a command the view does not know stays disabled.
bool ViewMenuState_vn(vnet* view, int32_t command, int32_t* enabled, int32_t* checked, const char** text,
                      char* buffer);
// Closes the view's window and destroys the view without asking anything (a net freed by
// a program goes with its windows); with `freenet` the net too once no view is left.
void DisposeNetWindow_vn(vnet* view, bool freenet);
// The questions of Exit (`quitting`) or Close All for the window, asked before any window
// closes: its dialogs' and its net's unapplied and unsaved changes, applied, saved or dropped
// as answered, and its Close then asks nothing. False on a Cancel, with everything open.
bool AskBeforeClosing_vn(vnet* view, bool quitting);
// The description editor's close: with `apply` its text becomes the net's description; its
// frame is remembered and the view forgets it. It always lets the editor close.
bool DescriptionClosed_vn(void* view, bool apply, texteditor_fc* editor);
// The net view whose window was activated last; none.
vnet* CurrentView_vn();
void SetCurrentView_vn(vnet* view);
// The nets shown in net windows, each once, in the order of the front end's window list.
std::vector<bnet*> NetsOfWindows_vn();
