// A program's document types on the desktop, under the user's data folder ($XDG_DATA_HOME,
// else ~/.local/share): a desktop entry that opens a file (a second action prints it), a
// shared-mime-info type per file extension with its document icon, and the program's icon.
// Installing and removing leave every other file of the folder alone, and refresh the
// desktop's caches with update-mime-database and update-desktop-database where present.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DocumentType {
    std::string mimeType; // "application/x-…"
    std::string glob;     // "*.ext"
};

struct DesktopClass {
    std::string id;          // the entry's file name without ".desktop", and the icons' stem
    std::string name;        // shown for the program
    std::string comment;     // shown for the document types
    std::string program;     // its absolute path
    std::string printOption; // the word before the file that prints it
    std::vector<DocumentType> types;
    std::string programIconPng, documentIconPng; // 32 x 32
};

std::string desktopDataFolder();
std::string desktopEntryPath(const DesktopClass& cls);
// The entry's text; empty when the program's path cannot stand in it (a control character).
std::string desktopEntryText(const DesktopClass& cls);
std::string mimePackageText(const DesktopClass& cls);

// Whether the entry is there as this program would write it.
bool desktopClassInstalled(const DesktopClass& cls);
// False with the reason in `why` when a file could not be written or removed; the refresh
// programs' own failures are not the installation's.
bool installDesktopClass(const DesktopClass& cls, std::string* why);
bool removeDesktopClass(const DesktopClass& cls, std::string* why);

} // namespace platform
