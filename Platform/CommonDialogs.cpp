// The common dialogs over the backend, and the create question of the open dialog.
#include "Platform/CommonDialogs.h"

#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"

#include <sys/stat.h>

namespace platform {

namespace {

// Before the platform is started the default answer comes back, not chosen and with error 0, which
// reads like a cancel. Otherwise the answer is ready only once runModal returns, so it and the
// scope must outlive that call.
FileAnswer askFile(FileAsk ask) {
    FileAnswer answer;
    if (!platformStarted()) return answer;
    ModalScope scope(ask.owner);
    backend().openFileDialog(ask, answer, scope);
    runModal(scope);
    return answer;
}

bool exists(const std::string& path) {
    struct stat st;
    // Any failure of stat counts as absent, also a folder on the path that may not be searched.
    return stat(path.c_str(), &st) == 0;
}

} // namespace

std::string filterLabel(const FileFilter& filter) {
    std::string group;
    for (const std::string& p : filter.patterns) group += (group.empty() ? "" : " ") + p;
    return filter.label + " (" + group + ")";
}

FileAnswer askOpenFile(const FileAsk& ask) {
    FileAsk open = ask;
    open.save = false;
    FileAnswer answer = askFile(open);
    // The question is put only for a chosen path that doesn't exist, and only if the caller offers
    // creation. Yes returns the path without making the file; No turns the answer into a cancel.
    if (!answer.chosen || !ask.offerCreate || exists(answer.path)) return answer;
    BoxSpec create{"The file\n" + answer.path + "\ndoes not exist.\n\nCreate it?", ask.title.empty() ? "Open" : ask.title,
                   BoxIcon::Question, BoxButtons::YesNo, 0, ask.owner, false};
    if (messageBox(create) != BoxAnswer::Yes) answer = FileAnswer{};
    return answer;
}

FileAnswer askSaveFile(const FileAsk& ask) {
    FileAsk save = ask;
    save.save = true;
    return askFile(save);
}

bool askFont(WindowId owner, FontChoice& font, bool screenOnly) {
    (void)screenOnly; // every font we offer is a screen font
    if (!platformStarted()) return false;
    ModalScope scope(owner);
    // The dialog works on a copy, so a cancel leaves the caller's font unchanged.
    FontChoice choice = font;
    bool chosen = false;
    backend().openFontDialog(choice, chosen, scope);
    runModal(scope);
    if (chosen) font = choice;
    return chosen;
}

} // namespace platform
