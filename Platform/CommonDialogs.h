// The open, save and font dialogs, run modally inside our loop. A chosen path is taken
// whole, whatever its length; "offer to create" is our own question after the dialog.
#pragma once

#include "Platform/Asks.h"

namespace platform {

FileAnswer askOpenFile(const FileAsk& ask);
FileAnswer askSaveFile(const FileAsk& ask);
// True with the choice in `font`; false for Cancel (the choice left as it was).
bool askFont(WindowId owner, FontChoice& font, bool screenOnly);

// A filter's label as the dialog receives it: the label, then its patterns as a group in
// parentheses ("Belief Net Files    (.dne) (*.dne *.dnet)"), which the dialog reads.
std::string filterLabel(const FileFilter& filter);

} // namespace platform
