// What the boxes and the common dialogs are given and answer, as plain records the core
// and the backends share. Paths are whole (no fixed buffer limits a name); a file
// dialog's default extension has no dot, as the dialogs take it.
#pragma once

#include "Platform/Basics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class BoxIcon : uint8_t { None, Information, Warning, Error, Question };
enum class BoxButtons : uint8_t { Ok, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer : int32_t { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct BoxSpec {
    std::string text;
    std::string caption;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int32_t defaultButton = 0; // 0 the first button, 1 the second
    WindowId owner;
    bool systemModal = false;
};

struct FileFilter {
    std::string label;                 // as the user reads it
    std::vector<std::string> patterns; // "*.dne" …
};

struct FileAsk {
    bool save = false;
    WindowId owner;
    std::string title; // empty: the dialog's own
    std::string folder; // empty: where the dialog likes
    std::string name;
    std::string defaultExtension; // without its dot; empty for none
    std::vector<FileFilter> filters;
    bool confirmOverwrite = false;
    bool offerCreate = false;
    bool mustExist = false;
};

struct FileAnswer {
    bool chosen = false;
    std::string path;
    int32_t error = 0; // the dialog's error code when it failed; 0 for a cancel
};

struct FontChoice {
    std::string family;
    int32_t tenths = 0; // of a point
    bool bold = false, italic = false, underline = false;
};

} // namespace platform
