// What a net file asks of a net's views around reading and saving: the display
// information taken as the file's, the saved stamps, the default view of a net read
// without one, the windows of a net just read, and closing a view before its net goes.
#pragma once

#include "ViewModel/ViewRecords.h"

// Every view of the net: with `fromfile` its display information counts as the file's
// (`filehasvis` on) and its visual nodes take their shapes; its saved stamps take the
// current ones and its title is renewed.
void MarkViewsSaved_vn(bnet* net, bool fromfile);
// A view of a net read without one: from the template for new nets, named "V" and a
// number, with `filehasvis` off so that saving asks whether to include it.
vnet* NewDefaultView_vn(bnet* net);
void OpenViewWindows_vn(bnet* net);
// Before the net is freed: each view's window, description editor and dialogs close and
// the view goes. False, with the views that would not close kept, when one refused.
bool NetAboutToBeFreed_vn(bnet* net);
// Before the net is written: each view's open description editor gives the net its text.
void NetAboutToBeWritten_vn(bnet* net);
