// Help, the about box, the maker's two sites and opening an address. The help book is
// `help/index.html` beside the program, opened at its contents or at the anchor of a
// context; a missing book is warned about at every request and still tried.
#pragma once

#include "Platform/Message.h"

#include <cstdint>
#include <string>

// The book's index path, empty when it was not found at start.
extern std::string HelpFilePath_fc;
extern const char* const WEB_SITE_fc;
extern const char* const FILE_SITE_fc;
constexpr int32_t ABOUT_DIALOG_fc = 140;

void FindHelpFile_fc(bool start);
// Context 0 opens the contents, any other number that context.
void ShowHelp_fc(int32_t context);
void ContextHelp_fc(platform::WindowId frame, int32_t context);
void AboutBox_fc();
bool AboutDialogProc_fc(platform::WindowId dialog, platform::Message& msg);
// 0 the web site, 1 the file site.
void VisitWebSite_fc(int32_t which);
// Opens the address with the desktop's handler, else with the browser command the
// classes root names for ".htm": true when something was started.
bool ShellOpen_fc(const char* address);
