// The net window's commands by number: each row hands its command to the operation that
// carries it out (the view model's commands, the window's own, a node's dialogs, the
// pictures on the clipboard), and the selection options the search commands read. The
// options live for the whole run; nothing saves them.
#pragma once

#include <cstdint>

struct bnet;
struct event_fc;
struct vnet;

// The commands the program does not provide: menus keep them disabled, and reached by
// number they say so.
bool UnprovidedViewCommand_vn(int32_t c);
// Runs the command of the event on the view (the edit tools aside); false when it is none
// of the view's.
bool RunViewCommand_vn(vnet* view, event_fc* ev);

// The options of commands 1245, 1247 and 1285: add found nodes to the selection, search
// only the selected nodes, search only the links in the clipboard (which no command reads).
struct selectoptions_vn {
    bool addtoselection = false;
    bool onlyselected = false;
    bool onlyclipboardlinks = false;
};
extern selectoptions_vn SelectOptions_vn;

// Told of every net a view command made and opened in windows (Expand Time), so that the
// program keeps it among its open nets; none by default.
void SetNetOpenedHook_vn(void (*hook)(bnet* net));
