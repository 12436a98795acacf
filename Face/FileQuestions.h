// File questions: a file to write or to read, asked of the user on a file record whose
// name is the proposal. On success the record names the chosen file and its folder is
// remembered for the next empty record; on Cancel the record is freed and the answer is NULL.
#pragma once

#include <string>

#include "Basic/Error.h"
#include "Face/Display.h"

struct filespec;

// A file to write, of the types in `types` (four-letter codes run together). The default
// extension (or NULL) is appended to a chosen name whose extension is neither it nor the
// second one; a second extension ".*" keeps any short alphabetic extension. With
// `askoverwrite` the dialog asks before replacing a file; the console always asks. The
// prompt (NULL for "Name to save file:") may show the proposed name where its text holds
// "%s" after formatting (write "%%s" in the format).
filespec* AskSaveFile_fc(filespec* fs, const char* types, const char* defaultext,
                         const char* secondext, bool askoverwrite, const char* fmt, ...)
    PRINTF_LIKE_SY(6, 7);
// A file to read; the prompt as above (NULL for "File to read").
filespec* AskOpenFile_fc(filespec* fs, const char* types, const char* fmt, ...) PRINTF_LIKE_SY(3, 4);

// Fills the dialog's filters from the type codes, in order; unknown codes add none.
FileQuestion_fc* FileTypeFilters_fc(FileQuestion_fc* dialog, const char* types);
// True when the text begins with a letter and is shorter than 5 characters.
bool IsShortExtension_fc(const char* text);
// The name with the default extension applied as a file to write gets it.
std::string WithDefaultExtension_fc(const char* name, const char* defaultext, const char* secondext);
