// Find, Find Next, Find All and Match Search String. Texts from the user reach messages
// only as arguments, cut to whole UTF-8 characters where a message limits them.

#include "ViewModel/ViewFind.h"

#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Node.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/TextFormat.h"
#include "ViewModel/VNSelect.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"
#include "ViewModel/ViewScrolls.h"

// Searches the text fields of a view's nodes for one process-wide string and shows the matches by
// selecting their nodes. The commands that ask store the answer with SetFindString_vn and then run
// the search, so Find Next and Find All can be repeated without asking. The searches ignore case
// by lowering the string once and each field as it is compared. Find Next keeps its place in the
// view's findnext, while Find All reports a count and the kinds of field that matched.
char* FindString_pz = nullptr;

// The old copy is freed before text is read, so text must not be FindString_pz itself.
void SetFindString_vn(const char* text) {
    freemem_ut(FindString_pz);
    FindString_pz = text ? newstr_ut(text) : nullptr;
}

namespace {

// The search string in messages that show at most 120 bytes of it.
constexpr size_t SHOWN_FIND_TEXT = 120;

// The result is a byte count for a "%.*s" argument, which is why it is an int.
int shownlength(const char* text) {
    return static_cast<int>(Utf8CutLength_fc(text, std::strlen(text), SHOWN_FIND_TEXT));
}

// Works byte by byte on a copy; a null text gives an empty string.
std::string lowered(const char* text) {
    std::string out(text ? text : "");
    for (char& ch : out)
        ch = ctolower_ut(ch);
    return out;
}

// Without exactcase only the field is lowered, so a text with a capital letter in it would not
// match: "alarm" is found in "Alarm A", but "Alarm" is not.
bool holds(const char* field, const char* text, bool exactcase) {
    if (!field) return false;
    if (exactcase) return std::strstr(field, text) != nullptr;
    return lowered(field).find(text) != std::string::npos;
}

// The array itself may be null, as may single entries, which holds() passes over.
bool anyof(char** texts, int32_t count, const char* text, bool exactcase) {
    for (int32_t i = 0; texts && i < count; ++i)
        if (holds(texts[i], text, exactcase)) return true;
    return false;
}

// Asks for a search text into `answer`, the current string as default; false on cancel.
bool asksearch(const char* prompt, std::string* answer) {
    char buffer[MAX_FIND_TEXT_vn + 1];
    // SetFindString_vn sets no limit on length, so a longer string is cut here to what the buffer
    // takes.
    std::snprintf(buffer, sizeof buffer, "%s", FindString_pz ? FindString_pz : "");
    bool cancelled = false;
    // The prompt goes in as an argument, so a percent sign in it is not read as a format.
    AskText_fc(buffer, sizeof buffer, 2, &cancelled, "%s", prompt);
    if (cancelled) return false;
    *answer = buffer;
    return true;
}

// The index of the first matching node in [from, to), or -1; its field in *field.
int32_t firstmatch(const vnet* view, int32_t from, int32_t to, const char* text, const char** field) {
    for (int32_t i = from; i < to; ++i)
        if ((*field = FindTextInNode_vn(view->nodes.items[i]->RealNode(), text, false, false))) return i;
    return -1;
}

}  // namespace

// The order of the tests decides the answer: a node with the text in both its name and its comment
// is reported as "name" only.
const char* FindTextInNode_vn(const bnode* node, const char* lowertext, bool namesonly, bool exactcase) {
    if (!node || !lowertext) return nullptr;
    if (holds(node->var.name, lowertext, exactcase)) return "name";
    if (holds(node->title, lowertext, exactcase)) return "title";
    if (namesonly) return nullptr;
    if (anyof(node->var.states, node->var.numstates, lowertext, exactcase)) return "state-name";
    if (anyof(node->var.statetitles, node->var.numstates, lowertext, exactcase)) return "state-title";
    if (holds(node->comment, lowertext, exactcase)) return "comment";
    return nullptr;
}

void FindCommand_vn(vnet* view) {
    std::string answer;
    if (!asksearch("Search for", &answer)) return;
    // The comparison must come before the string is replaced. A new text, even one differing only
    // in case, starts at the first node; the same text goes on after the last match.
    if (!FindString_pz || answer != FindString_pz) view->findnext = 0;
    SetFindString_vn(answer.c_str());
    FindNext_vn(view);
}

void FindNext_vn(vnet* view) {
    if (!FindString_pz) return;
    const std::string text = lowered(FindString_pz);
    const int32_t count = view->nodes.count;
    // Nodes deleted since the last match can leave the start past the end.
    const int32_t start = view->findnext >= 0 && view->findnext <= count ? view->findnext : 0;
    const char* field = nullptr;
    int32_t found = firstmatch(view, start, count, text.c_str(), &field);
    if (found < 0) {
        // The second pass covers only the nodes before the start. With 5 nodes and findnext 3,
        // nodes 3 and 4 are tried first, then 0 to 2. A start of 0 leaves this range empty, so no
        // restart is announced.
        found = firstmatch(view, 0, start, text.c_str(), &field);
        if (found >= 0) notice_sy(NOTICE_SY(viewmodelreport::SearchRestarted));
    }
    if (found < 0) {
        AlertUser_fc("Cannot find any occurance of \"%s\"", FindString_pz);
        return;
    }
    vnode* vnd = view->nodes.items[found];
    view->ClearSelection();
    vnd->Select();
    ShowViewRect_vn(view, vnd->bounds);
    ConsolePrintf_fc("\"%s\" found in %s of node %s.\n", FindString_pz, field, vnd->NodeName());
    // After a match in the last node this equals the count, which the next call accepts: its first
    // pass is then empty and it wraps round.
    view->findnext = found + 1;
}

void FindAll_vn(vnet* view, bool addtoselection, bool onlyselected) {
    if (!FindString_pz) return;
    const std::string text = lowered(FindString_pz);
    vnodelist searched;
    // The search runs over a copy because clearing and selecting change selectnodes, which may be
    // the very list being searched. The copy must therefore be made before the selection is
    // cleared.
    searched.copy(onlyselected ? view->selectnodes : view->nodes);
    if (!addtoselection) view->ClearSelection();
    int32_t matches = 0;
    std::vector<const char*> fields;
    for (int32_t i = 0; i < searched.count; ++i) {
        vnode* vnd = searched.items[i];
        const char* field = FindTextInNode_vn(vnd->RealNode(), text.c_str(), false, false);
        if (!field) continue;
        ++matches;
        if (!vnd->IsSelected()) vnd->Select();
        bool known = false;
        // Each kind of field is listed once, in the order first met.
        for (const char* seen : fields)
            known |= std::strcmp(seen, field) == 0;
        if (!known) fields.push_back(field);
    }
    // The copied array is released here, ahead of both ways out.
    searched.freearray();
    const int shown = shownlength(FindString_pz);
    if (matches == 0) {
        notice_sy(NOTICE_SY(viewmodelreport::SearchNotFound), shown, FindString_pz);
        return;
    }
    std::string list;
    for (size_t i = 0; i < fields.size(); ++i)
        list += std::string(fields[i]) + (i + 1 < fields.size() ? ", " : ".\n");
    // The number counts nodes, not occurrences: a node holding the text several times counts once.
    ConsolePrintf_fc("%d matches of \"%.*s\" to node's %s", matches, shown, FindString_pz, list.c_str());
}

// The answer also becomes the string of Find Next, which goes on from the view's unchanged
// findnext.
void SelectMatching_vn(vnet* view, bool addtoselection, bool onlyselected) {
    std::string answer;
    if (!asksearch("Select nodes containing", &answer)) return;
    SetFindString_vn(answer.c_str());
    FindAll_vn(view, addtoselection, onlyselected);
}
