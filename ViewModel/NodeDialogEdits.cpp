// The node properties dialog's private copy: showing it, storing items into it, state
// editing, equation completion and applying it to the node.

#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ViewDialogs.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/NodeEdits.h"
#include "Bn/edit/Parents.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/StateMaps.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/evidence/Findings.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Validators.h"
#include "NetModel/ViewServices.h"
#include "Face/Questions.h"
#include "Bn/equations/NodeEquations.h"
#include "Bn/edit/NoisyEqnText.h"
#include "NetModel/expr/EqnEval.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewModelReports.h"

namespace {

// ---- Small helpers ----

bool iserror(const rept* report) { return report && report != noaction_sy && report->severity >= ERROR_SEV; }

// Warnings and empty reports pass silently. A report already shown in a dialog box is not shown
// again, so a caller may hand over a report without knowing whether the edit has displayed it.
void showerror(rept* report) {
    if (iserror(report) && report->displayed < DIALOG_BOX) report->show(DIALOG_BOX);
}

// Empty text becomes null, so that clearing an item removes the value instead of storing an empty
// string. The result is a fresh copy, which the callers hand on to the edit.
char* newtext(const std::string& text) { return text.empty() ? nullptr : newstr_ut(text.c_str()); }

std::string textof(const char* text) { return text ? text : ""; }

// The context is filled again on each call, so it must be fetched just before use and not kept
// across edits. A node outside a net gets null.
eqncontext* contextof(const bnode* node) {
    bnet* net = node->innet;
    if (!net) return nullptr;
    FillEqnContext_bn(net);
    return net->eqncontext;
}

// Counts unreadable levels as zero, so callers can loop up to this number without testing the
// array first.
int32_t numlevels(const bnode* node) { return node->var.HasReadableLevels() ? node->var.NumLevels() : 0; }

// A new array of `count` names (copies), from the first `from` entries of the old ones.
char** resizednames(char* const* names, int32_t from, int32_t count) {
    // The block is zeroed, so entries past the old ones stay null: names {a, b} with `from` 2 and
    // `count` 3 give {a, b, null}. No names at all, or a count of zero, give null and not an empty
    // array. The caller owns the array and its strings.
    if (!realblock_ut(names) || count <= 0) return nullptr;
    char** result = static_cast<char**>(newzeromem_ut(count, sizeof(char*)));
    for (int32_t i = 0; i < count && i < from; ++i)
        result[i] = names[i] ? newstr_ut(names[i]) : nullptr;
    return result;
}

char** copynames(char* const* names, int32_t count) { return resizednames(names, count, count); }

double* copylevels(const bnode* node) {
    int32_t count = numlevels(node);
    if (!count) return nullptr;
    return static_cast<double*>(dupblock_ut(node->var.levels, count * sizeof(double)));
}

// A missing array is compared as if it held only missing names, so an absent list equals a list of
// nulls. The arrays are tested before indexing, since either may not be a real block.
bool samenames(char* const* a, char* const* b, int32_t count) {
    const bool hasa = realblock_ut(a), hasb = realblock_ut(b);
    for (int32_t i = 0; i < count; ++i)
        if (!streqlempty(hasa ? a[i] : nullptr, hasb ? b[i] : nullptr)) return false;
    return true;
}

// The comparison is bitwise, so a level that differs in its last bit counts as a change. This is
// why the store functions keep the old value when the text read back is nearly equal.
bool samelevels(const bnode* a, const bnode* b) {
    const int32_t n = numlevels(a);
    if (n != numlevels(b)) return false;
    return n == 0 || memcmp(a->var.levels, b->var.levels, n * sizeof(double)) == 0;
}

// There is one slot for each parent and layout dimension. A delay missing on both sides is equal
// and one missing on a single side is a difference; the expressions are compared only when both
// exist.
bool samedelays(const bnode* copy, const bnode* node) {
    const int32_t n = node->preds.count * NetLayoutDims_bn(node->innet);
    exprn* const* a = copy->delayeqns;
    exprn* const* b = node->delayeqns;
    for (int32_t i = 0; i < n; ++i) {
        const exprn* x = a ? a[i] : nullptr;
        const exprn* y = b ? b[i] : nullptr;
        if (!x && !y) continue;
        if (!x || !y || !EqualDelayEqns_pz(&a[i], &b[i], 1)) return false;
    }
    return true;
}

bool sameinputs(const bnode* copy, const bnode* node) {
    return samenames(copy->rel.inputs, node->rel.inputs, node->preds.count);
}

// Nearly equal within the relative tolerance 1e-15: the old exact value is kept.
bool nearlyequal(double a, double b) {
    // Lists and level items show 16 significant digits while a double can need 17, so text that
    // nobody edited may read back slightly off. The slack grows with the value, 1e-12 at 1000.
    // Undefined and infinite values match only exactly, as a difference of them means nothing.
    if (a == b) return true;
    if (a == UNDEF_DBL || b == UNDEF_DBL || !std::isfinite(a) || !std::isfinite(b)) return false;
    return std::fabs(a - b) <= 1e-15 * std::max(std::fabs(a), std::fabs(b));
}

std::string trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// ---- Lists in the large text item ----

std::string levelline(double level) {
    // Special values are written as words, or as nothing when undefined, before the numeric format
    // could print their raw value. The buffer has room for a sign, 16 digits, the point and a
    // three-digit exponent.
    if (level == UNDEF_DBL) return "";
    if (level == INFINITY_DBL) return "INFINITY";
    if (level == NEG_INFINITY_DBL) return "-INFINITY";
    char buffer[40];
    snprintf(buffer, sizeof buffer, "%0.16g", level);
    return buffer;
}

// Names one per line; a missing one is an empty line whose line breaks carry a comma.
std::string namelist(char* const* names, int32_t count) {
    // The commas let readwords tell a missing name from a plain line break. Names a, null, b give
    // "a,", "," and "b" on three lines, which readwords turns back into a, empty, b. Change the
    // two functions together.
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = realblock_ut(names) ? names[i] : nullptr;
        const char* prev = i > 0 && realblock_ut(names) ? names[i - 1] : nullptr;
        if (i > 0) text += (!name || !prev) ? ",\n" : "\n";
        if (name) text += name;
    }
    return text;
}

// A missing title is simply an empty line. Commas get no special treatment here because readlines
// divides at line ends alone, so a title may contain them.
std::string linelist(char* const* lines, int32_t count) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += "\n";
        if (realblock_ut(lines) && lines[i]) text += lines[i];
    }
    return text;
}

// Words separated by commas or line ends (a comma and a line end together count once);
// empty entries are kept.
std::vector<std::string> readwords(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    bool pendingcomma = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A line end is supplied after the last character, so the final word is closed by the same
        // branch as the others.
        const char c = i < text.size() ? text[i] : '\n';
        if (c == '\r') continue;
        if (c == ',' || c == '\n') {
            // A line end that follows a comma, with at most white space between, belongs to that
            // comma and adds no entry. Without this, "a,", "b" on two lines would read as a,
            // empty, b.
            if (c == '\n' && pendingcomma && trimmed(current).empty()) {
                pendingcomma = false;
                current.clear();
                continue;
            }
            words.push_back(trimmed(current));
            current.clear();
            pendingcomma = c == ',';
            continue;
        }
        // Blanks after a comma leave it pending, so a comma, spaces and a line end still count as
        // one separator.
        if (c != ' ' && c != '\t') pendingcomma = false;
        current += c;
    }
    // Trailing empty entries are dropped, so a final line break in the item does not add a state.
    while (!words.empty() && words.back().empty())
        words.pop_back();
    return words;
}

// One line end closes one line, so empty lines in the middle are kept as entries: "x", an empty
// line and "y" give three. A last line without a line end counts only when it holds something, so
// "x" gives one entry with or without a final line end.
std::vector<std::string> readlines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// Numbers separated by white space or commas; false after showing the reader's report.
bool readreals(const std::string& text, std::vector<double>* numbers) {
    std::string word;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A space is supplied after the last character to close the final number. Runs of
        // separators count once, so "1,,2" gives two numbers. After a failure the vector still
        // holds the numbers read before it, and the caller must discard them.
        const char c = i < text.size() ? text[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            if (word.empty()) continue;
            double num;
            if (rept* fault = strtoreal_sy(word.c_str(), &num)) {
                remessage_sy(fault, DIALOG_BOX, "%s", fault->text ? fault->text : "");
                return false;
            }
            numbers->push_back(num);
            word.clear();
        } else {
            word += c;
        }
    }
    return true;
}

// Empty words become null entries, the form in which the node's arrays hold a missing name or
// title. The caller owns the result until an edit takes it over.
char** arrayof(const std::vector<std::string>& words) {
    if (words.empty()) return nullptr;
    char** array = static_cast<char**>(newzeromem_ut(words.size(), sizeof(char*)));
    for (size_t i = 0; i < words.size(); ++i)
        array[i] = words[i].empty() ? nullptr : newstr_ut(words[i].c_str());
    return array;
}

// The count must be the one the array was built with, since the array does not record its length.
void freearray(char** array, int32_t count) {
    if (!array) return;
    for (int32_t i = 0; i < count; ++i)
        freemem_ut(array[i]);
    freemem_ut(array);
}

// Keeps the net's view refresh after automatic updating off while the dialog applies,
// and gives it back on every way out.
class ViewRefreshOff {
  public:
    // The mode is saved before it is switched off, and a null net makes the whole object do
    // nothing.
    explicit ViewRefreshOff(bnet* net) : net_(net), saved_(net && net->autoupdatemode) {
        if (net_) net_->autoupdatemode = false;
    }
    ~ViewRefreshOff() { Restore(); }
    void Restore() {
        // Clearing the net makes Restore work once: after an early call the destructor leaves the
        // mode alone, whatever it has been set to since.
        if (net_) net_->autoupdatemode = saved_;
        net_ = nullptr;
    }
    // A copy would restore the saved mode a second time, at the end of its own life.
    ViewRefreshOff(const ViewRefreshOff&) = delete;
    ViewRefreshOff& operator=(const ViewRefreshOff&) = delete;

  private:
    bnet* net_;
    bool saved_;
};

// Marks the dialog as busy for the length of a scope, so every return from a store clears the
// mark. The destructor sets false and not the earlier value, so a nested use would clear the mark
// too soon.
struct BusyFlag {
    explicit BusyFlag(bnddialog* dlg) : dlg_(dlg) { dlg_->busy = true; }
    ~BusyFlag() { dlg_->busy = false; }
    bnddialog* dlg_;
};

// ---- State maps ----

void dropmaps(bnddialog* dlg) {
    freemem_ut(dlg->statemap);
    freemem_ut(dlg->statemapinv);
    dlg->statemap = dlg->statemapinv = nullptr;
    dlg->maplength = 0;
}

// Composes a step map of the copy's n states to m into the pending map; the step is taken
// over. A copy without states has nothing to map.
void composemap(bnddialog* dlg, int32_t* step, int32_t n, int32_t m) {
    // This is the case of a first state inserted into a copy without states, where insertstate
    // passes a null step.
    if (n == 0 && !dlg->statemap) {
        freemem_ut(step);
        return;
    }
    // The first edit's step serves as the pending map itself, and its length n fixes how many
    // states the map starts from. Later steps change where those states end up, not how many
    // entries there are.
    if (!dlg->statemap) {
        dlg->statemap = step;
        dlg->maplength = n;
        dlg->statemapinv = InvertStateMap_bn(step, n, m);
        return;
    }
    auto* composed = newarray_ut<int32_t>(dlg->maplength > 0 ? dlg->maplength : 1);
    auto* inverse = newarray_ut<int32_t>(m > 0 ? m : 1);
    // The composition reads the pending map and its inverse, so it must come before dropmaps frees
    // them.
    ComposeStateMaps_bn(dlg->statemap, dlg->maplength, dlg->statemapinv, n, step, nullptr, m, composed, inverse);
    freemem_ut(step);
    dropmaps(dlg);
    // dropmaps has just set the length to zero, so it is recovered from the size of the new block.
    dlg->maplength = blocksize_ut(composed) / sizeof(int32_t);
    dlg->statemap = composed;
    dlg->statemapinv = inverse;
}

// A selection of -1 stands for a copy without states. With three states, 5 becomes 2 and -1
// becomes 0, so callers may move the selection freely and clamp afterwards.
void clampselection(bnddialog* dlg) {
    const int32_t n = dlg->privbnd->var.numstates;
    if (n <= 0)
        dlg->selstate = -1;
    else if (dlg->selstate < 0 || dlg->selstate >= n)
        dlg->selstate = dlg->selstate < 0 ? 0 : n - 1;
}

// ---- State edits of the copy ----

// Inserting or deleting a state drops the copy's tables over its states (and, on Apply,
// the children's): a table written for the old states says nothing about a new one, so
// none is made up. The step map is composed into the pending map.
bool reorderstates(bnddialog* dlg, rept* (*edit)(bnode*, intstate), intstate index, int32_t* step, int32_t m) {
    // The count is read before the edit changes it, because the step map is written for the old
    // states. The step is owned here: it is freed when the edit is refused and otherwise goes to
    // composemap. A report below error level does not stop the edit.
    const int32_t n = dlg->privbnd->var.numstates;
    rept* report = edit(dlg->privbnd, index);
    if (iserror(report)) {
        freemem_ut(step);
        showerror(report);
        return false;
    }
    composemap(dlg, step, n, m);
    return true;
}

// Adapts the insertion to the signature that reorderstates takes, the one DeleteState_bn already
// has. The new state has no name and an undefined level.
rept* insertunnamed(bnode* node, intstate index) { return InsertState_bn(node, index, nullptr, UNDEF_DBL); }

bool insertstate(bnddialog* dlg, int32_t index) {
    const int32_t n = dlg->privbnd->var.numstates;
    // Without states there is nothing to map, so the step stays null. The new state becomes the
    // selected one, but the dialog's items are not refreshed here; that is left to the callers.
    int32_t* step = n > 0 ? newarray_ut<int32_t>(n) : nullptr;
    if (step) InsertStateMap_bn(index, step, n);
    if (!reorderstates(dlg, insertunnamed, index, step, n + 1)) return false;
    dlg->selstate = index;
    return true;
}

// ---- The copy's states resized by a list ----

// The copy takes `count` states: names and levels as given (taken over), titles resized,
// its tables dropped; a pending map no longer describes the states and goes.
void resizestates(bnddialog* dlg, int32_t count, char** names, double* levels, char** titles) {
    bnode* copy = dlg->privbnd;
    ChangeNodeStates_bn(copy, count, names, levels, nullptr, nullptr, nullptr, nullptr);
    ChangeStateTitles_bn(copy, titles);
    dropmaps(dlg);
    // A shorter list may have removed the selected state, so the selection is brought back into
    // range.
    clampselection(dlg);
}

double* resizedlevels(const bnode* copy, int32_t count) {
    // A discrete node has one value for each state, a continuous one a threshold more than states
    // and at least two. Growing a continuous node from 2 states to 3 turns thresholds {0, 1, 2}
    // into {0, 1, 2, undefined}.
    const int32_t n = copy->var.discrete == DISCRETE ? count : std::max(count + 1, 2);
    if (!copy->var.HasReadableLevels()) return nullptr;
    double* levels = newarray_ut<double>(n);
    const int32_t old = numlevels(copy);
    for (int32_t i = 0; i < n; ++i)
        levels[i] = i < old ? copy->var.levels[i] : UNDEF_DBL;
    return levels;
}

bool storestatelist(bnddialog* dlg, const std::string& text, bool titles) {
    bnode* copy = dlg->privbnd;
    Variable& var = copy->var;
    // Clearing the list removes the names or titles and leaves the states themselves alone.
    if (trimmed(text).empty()) {
        if (titles)
            ChangeStateTitles_bn(copy, nullptr);
        else
            ChangeStateNames_bn(copy, nullptr);
        ShowStateItems_vn(dlg);
        return true;
    }
    // The number of entries sets the number of states. Titles are divided at line ends only, names
    // at commas as well.
    std::vector<std::string> entries = titles ? readlines(text) : readwords(text);
    const int32_t count = static_cast<int32_t>(entries.size());
    if (count == 0 && var.discrete == DISCRETE) {
        showerror_sy(ERROR_SY(viewmodelreport::DiscreteWithoutStates));
        return false;
    }
    char** list = arrayof(entries);
    if (!titles) {
        char reason[MAX_ERR_LEN] = "";
        // Names are checked before anything is changed, so a refused list leaves the copy as it
        // was. The list has not been handed over yet and is freed here.
        if (CheckStateNames_bn(list, count, reason, false) != 0) {
            showerror_sy(ERROR_SY(viewmodelreport::StateNamesRefused), reason);
            freearray(list, count);
            return false;
        }
    }
    // A list of another length resizes the copy, passing null for the list that was not edited.
    // With the same length only the names or titles change, and levels, tables and the pending map
    // are not touched here.
    if (count != var.numstates) {
        double* levels = resizedlevels(copy, count);
        if (titles)
            resizestates(dlg, count, nullptr, levels, list);
        else
            resizestates(dlg, count, list, levels, nullptr);
    } else if (titles) {
        ChangeStateTitles_bn(copy, list);
    } else {
        ChangeStateNames_bn(copy, list);
    }
    ShowStateItems_vn(dlg);
    return true;
}

bool storeranges(bnddialog* dlg, const std::string& text) {
    bnode* copy = dlg->privbnd;
    Variable& var = copy->var;
    if (trimmed(text).empty()) {
        ChangeNodeLevels_bn(copy, nullptr);
        ShowStateItems_vn(dlg);
        return true;
    }
    std::vector<double> numbers;
    if (!readreals(text, &numbers)) return false;
    const int32_t count = static_cast<int32_t>(numbers.size());
    const bool discrete = var.discrete == DISCRETE;
    if (discrete && count < 1) {
        showerror_sy(ERROR_SY(viewmodelreport::DiscreteValuesTooFew));
        return false;
    }
    if (!discrete && count < 2) {
        showerror_sy(ERROR_SY(viewmodelreport::ContinuousRangeTooFew));
        return false;
    }
    const int32_t old = numlevels(copy);
    // Values that merely went through the text and back keep their exact old bits; otherwise
    // storing an unedited list would count as a change of levels. Matching goes by position.
    for (int32_t i = 0; i < count && i < old; ++i)
        if (nearlyequal(numbers[i], var.levels[i])) numbers[i] = var.levels[i];
    // Thresholds bound the states of a continuous node, so four numbers mean three states; for a
    // discrete node they mean four.
    const int32_t numstates = discrete ? count : count - 1;
    if (rept* fault = CheckLevels_bn(numbers.data(), count, numstates, var.discrete, var.measure)) {
        if (iserror(fault)) {
            remessage_sy(fault, DIALOG_BOX, "these are not legal ranges, because they %s", fault->text ? fault->text : "");
            return false;
        }
    }
    double* levels = static_cast<double*>(dupblock_ut(numbers.data(), count * sizeof(double)));
    // With another number of states the old names and titles are carried over by position, and
    // added states have none. They are copied as arguments of the call, before it replaces the old
    // arrays.
    if (numstates != var.numstates)
        resizestates(dlg, numstates, resizednames(var.states, var.numstates, numstates), levels,
                     resizednames(var.statetitles, var.numstates, numstates));
    else
        ChangeNodeLevels_bn(copy, levels);
    ShowStateItems_vn(dlg);
    return true;
}

// ---- The large text item by field ----

bool storeequation(bnddialog* dlg, const std::string& text) {
    // The context comes from the real node while the equation goes to the copy. After a refusal
    // the text stays in the item and, when the report gives a position, the caret goes there; a
    // negative position leaves the caret alone.
    rept* report = ChangeNodeEquation_bn(dlg->privbnd, newtext(text), contextof(dlg->node), true);
    if (!iserror(report)) return true;
    showerror(report);
    if (report->posn >= 0) {
        dlg->caretitem = FIELD_ITEM_vn;
        dlg->caretpos = static_cast<int32_t>(report->posn);
    }
    return false;
}

bool storeinputname(bnddialog* dlg, const std::string& text) {
    bnode* copy = dlg->privbnd;
    if (copy->preds.count == 0) {
        // Leaving the item blank on a node without parents is not an attempt to name a link, so it
        // passes quietly.
        if (trimmed(text).empty()) return true;
        showerror_sy(ERROR_SY(viewmodelreport::LinkNameWithoutLinks), trimmed(text).c_str(),
                     copy->var.name);
        dlg->items[FIELD_ITEM_vn] = "";
        return false;
    }
    char* name = newtext(trimmed(text));
    // A refused link name still belongs to this function and is freed here, unlike a state name,
    // which its edit takes over either way. The item then shows the name the copy has kept.
    if (ChangeLinkName_bn(copy, dlg->parent, name, 0) < 0) {
        freemem_ut(name);
        dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
        return false;
    }
    return true;
}

bool storedelay(bnddialog* dlg, const std::string& text) {
    bnode* copy = dlg->privbnd;
    if (copy->preds.count == 0) {
        if (trimmed(text).empty()) return true;
        showerror_sy(ERROR_SY(viewmodelreport::DelayWithoutParents), copy->var.name);
        dlg->items[FIELD_ITEM_vn] = "";
        return false;
    }
    exprn* tree = nullptr;
    int32_t type = 0;
    if (rept* fault = ParseExprn_pz(text.c_str(), contextof(dlg->node), nullptr, &tree, nullptr, &type, nullptr)) {
        showerror(fault);
        return false;
    }
    // The type is known only after parsing, so the tree already exists when it is refused and has
    // to be freed. Up to this point the old delay is untouched.
    if (tree && !IsNumericType_pz(type)) {
        showerror_sy(ERROR_SY(viewmodelreport::ValueNotNumeric), EqnTypeName_pz(type),
                     text.c_str());
        FreeExprn_pz(tree);
        return false;
    }
    // Each parent has one slot for each layout dimension, and the dialog edits the first: with two
    // dimensions, parent 1 uses slot 2. NodeDialogFieldText_vn must read the same slot. The array
    // is made, zeroed, only when a first delay is stored.
    const int32_t dims = NetLayoutDims_bn(copy->innet);
    if (!copy->delayeqns)
        copy->delayeqns = static_cast<exprn**>(newzeromem_ut(copy->preds.count * dims, sizeof(exprn*)));
    exprn*& slot = copy->delayeqns[dlg->parent * dims];
    // The old delay is freed only once its replacement has been accepted. Text that parses to no
    // tree leaves the slot null, which removes the delay.
    FreeExprn_pz(slot);
    slot = tree;
    return true;
}

bool storeuserfield(bnddialog* dlg, const std::string& text) {
    if (!dlg->userfield) {
        if (text.empty()) return true;
        showerror_sy(ERROR_SY(viewmodelreport::UserFieldNotChosen));
        return false;
    }
    if (ChangeNodeUserField_bn(dlg->privbnd, dlg->userfield, text.c_str(), static_cast<int32_t>(text.size())) < 0) {
        dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
        return false;
    }
    return true;
}

// Stores the large item according to the field it currently shows, so the text must be stored
// before the field is switched. The edits returning a number signal refusal by a negative one. The
// author of a locked node is left alone and reported as stored, and a field without a case counts
// as stored too.
bool storefield(bnddialog* dlg, const std::string& text) {
    bnode* copy = dlg->privbnd;
    switch (dlg->field) {
    case DESCRIPTION_FIELD_vn: return ChangeNodeComment_bn(copy, newtext(text)) >= 0;
    case EQUATION_FIELD_vn: return storeequation(dlg, text);
    case INPUT_NAME_FIELD_vn: return storeinputname(dlg, text);
    case DELAY_FIELD_vn: return storedelay(dlg, text);
    case STATES_FIELD_vn: return storestatelist(dlg, text, false);
    case STATE_TITLES_FIELD_vn: return storestatelist(dlg, text, true);
    case RANGES_FIELD_vn: return storeranges(dlg, text);
    case AUTHOR_FIELD_vn: return copy->locked || ChangeNodeAuthor_bn(copy, newtext(text)) >= 0;
    case USER_FIELD_vn: return storeuserfield(dlg, text);
    default: return true;
    }
}

// ---- The state items ----

bool storelevel(bnddialog* dlg, int32_t item, const std::string& text) {
    bnode* copy = dlg->privbnd;
    // Without this, leaving a blank level item on a node without states would go on to create a
    // state.
    if (copy->var.numstates == 0 && trimmed(text).empty()) return true;
    double value;
    if (rept* fault = strtoreal_sy(trimmed(text).c_str(), &value)) {
        showerror(fault);
        return false;
    }
    // An undefined value for a node without levels changes nothing, so no array of undefined
    // levels is made for it.
    if (value == UNDEF_DBL && !copy->var.HasReadableLevels()) return true;
    // A level typed for a node without states creates its first state.
    if (dlg->selstate < 0 && !insertstate(dlg, 0)) return false;
    // State s of a continuous node lies between levels s and s + 1, so the upper item of state 2
    // edits level 3. The count is taken after the possible insertion above, which changes it.
    const int32_t index = dlg->selstate + (item == UPPER_LEVEL_ITEM_vn ? 1 : 0);
    Variable& var = copy->var;
    const int32_t count = var.NumLevels();
    if (index >= count) return true;
    // The copy is private: its levels may stand undefined until Apply checks them.
    if (!var.HasReadableLevels()) {
        var.levels = newarray_ut<double>(count);
        std::fill_n(var.levels, count, UNDEF_DBL);
    }
    // The item shows 16 digits, so an untouched value may read back slightly off; the exact old
    // one is then kept.
    if (!nearlyequal(var.levels[index], value)) var.levels[index] = value;
    ShowStateItems_vn(dlg);
    return true;
}

bool storestatename(bnddialog* dlg, const std::string& text) {
    bnode* copy = dlg->privbnd;
    const std::string name = trimmed(text);
    // A blank name on a node without states is no input; anything else typed there creates the
    // first state and names it.
    if (copy->var.numstates == 0 && name.empty()) return true;
    if (dlg->selstate < 0 && !insertstate(dlg, 0)) return false;
    // The name is the edit's, refused or not.
    if (ChangeStateName_bn(copy, dlg->selstate, newtext(name), 0) < 0) {
        ShowStateItems_vn(dlg);
        return false;
    }
    return true;
}

// ---- Equation completion ----

std::string equationhead(const bnddialog* dlg, char letter, bool probability) {
    // For node C with parents A and B this gives "C (A, B)", or "p (C | A, B)" with the letter in
    // the case it was typed. Names come from the private copy, so a name changed but not yet
    // applied is already used.
    const bnode* copy = dlg->privbnd;
    std::string head;
    if (probability) {
        head = std::string(1, letter) + " (" + textof(copy->var.name) + " | ";
    } else {
        head = textof(copy->var.name) + " (";
    }
    for (int32_t i = 0; i < copy->preds.count; ++i) {
        if (i > 0) head += ", ";
        head += textof(copy->preds.items[i]->var.name);
    }
    return head + ")";
}

bool isword(const std::string& text) {
    if (text.empty()) return false;
    // The cast matters: a negative char, as bytes beyond ASCII can be, is outside what isalnum
    // accepts.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

// ---- Applying, step by step ----

// The node and its children whose relation holds a table: a change of the node's states
// takes those tables into its undo step.
bool hastable(const bnode* node) {
    // Any one of the four kinds of table is enough. Both tablednodes and tellemptied ask this, so
    // the lists before and after a change are made by the same measure.
    const rel& relation = node->rel;
    return relation.probs.IsAllocated() || realblock_ut(relation.functable) ||
           realblock_ut(relation.realfunctable) || realblock_ut(relation.experience);
}

std::vector<const bnode*> tablednodes(const bnode* node) {
    std::vector<const bnode*> tabled;
    if (hastable(node)) tabled.push_back(node);
    for (int32_t i = 0; i < node->succs.count; ++i)
        if (hastable(node->succs.items[i])) tabled.push_back(node->succs.items[i]);
    return tabled;
}

// Says which of the tables held before a change of states are gone after it, so that the
// person learns it from the change and not at the next compile.
void tellemptied(const bnode* node, const std::vector<const bnode*>& tabledbefore) {
    // Compares the present tables with the list taken before the change, so it must run after
    // givetables; otherwise a table about to be given back would be reported as lost. The hint
    // about Undo appears only when there is an undo step.
    std::string names;
    for (const bnode* had : tabledbefore) {
        if (hastable(had)) continue;
        if (!names.empty()) names += ", ";
        names += had->var.name;
    }
    if (names.empty()) return;
    notice_sy(NOTICE_SY(viewmodelreport::StatesEmptiedTables), node->var.name, names.c_str(),
              NumUndos_bn > 0 ? "; Undo restores them" : "");
}

// Brings the node into line with the dialog's copy, one aspect at a time, through the undoable
// edits. Steps compare first and write only what differs. A refusal clears `ok` but does not stop
// the later steps, so an Apply may succeed in part.
struct Applier {
    bnddialog* dlg;
    bnode* node;
    bnode* copy;
    bool ok = true;

    void fail() { ok = false; }
    // A step of `int` results: negative is refused.
    void step(int result) {
        if (result < 0) fail();
    }
    // Only an error counts as refusal; a warning leaves the step successful.
    void step(rept* result) {
        if (iserror(result)) {
            showerror(result);
            fail();
        }
    }

    // Acts only when a utility node changes both its kind and its discreteness. The later kind
    // step then finds nothing left to do; in other cases the kind waits until the states are done.
    void kindfirst() {
        if (node->kind == UTILITY_NODE && copy->kind != node->kind && copy->var.discrete != node->var.discrete)
            step(ChangeNodeKind_bn(node, copy->kind));
    }
    void discreteness() {
        if (copy->var.discrete == node->var.discrete) return;
        // The comparison has to be made before the conversion, which may change the node's states
        // and levels.
        const bool onestate = copy->var.numstates == 1;
        const bool samelevelsbefore = onestate && samelevels(copy, node);
        int result = ChangeNodeDiscrete_bn(node, copy->var.discrete, false);
        step(result);
        // With a single state whose levels matched, the person changed only the discreteness.
        // Taking over the node's converted states keeps the states step from seeing a difference
        // and undoing the conversion.
        if (result >= 0 && samelevelsbefore) {
            // The copy follows the node's own conversion.
            ChangeNodeStates_bn(copy, node->var.numstates, nullptr, copylevels(node), nullptr, nullptr, nullptr, nullptr);
            ChangeStateTitles_bn(copy, nullptr);
        }
    }
    void name() {
        if (streql(copy->var.name, node->var.name)) return;
        char* name = newstr_ut(copy->var.name);
        rept* result = ChangeNodeName_bn(node, name);
        if (!iserror(result)) return;
        freemem_ut(name);  // a refused name stays ours
        step(result);
        // The copy takes the node's own name back: left with the refused one, the name
        // field would show it, the next refusal would name it and put it back.
        ChangeNodeName_bn(copy, newstr_ut(node->var.name));
        dlg->items[NAME_ITEM_vn] = textof(copy->var.name);
    }
    // Hands over the copy's relation in the form it has: real values, state indexes, or
    // probabilities with experience. Real values are used only when the node has no states. The
    // node gets duplicates, so the dialog's copy keeps its own tables.
    void givetables() {
        const int32_t rows = NumConfigs_bn(node->preds);
        rel& from = copy->rel;
        if (realblock_ut(from.realfunctable) && node->var.numstates == 0) {
            step(SetNodeFuncReals_bn(node, static_cast<float*>(dupblock_ut(from.realfunctable, rows * sizeof(float))), true));
        } else if (realblock_ut(from.functable)) {
            step(SetNodeFuncStates_bn(node, static_cast<intstate*>(dupblock_ut(from.functable, rows * sizeof(intstate))), true));
        } else {
            float* cpt = nullptr;
            if (from.probs.table && from.probs.size > 0) {
                cpt = newarray_ut<float>(from.probs.size);
                // Entries are stored relative to a common factor and are multiplied out here: 0.6
                // with factor 0.5 becomes 0.3. Negative entries are passed on unchanged, since
                // scaling would alter them.
                for (int32_t i = 0; i < from.probs.size; ++i)
                    cpt[i] = from.probs.table[i] < 0 ? from.probs.table[i]
                                                     : static_cast<float>(from.probs.table[i] * from.probs.factor);
            }
            step(SetNodeCPTArray_bn(node, cpt, from.probscurrent, true));
            float* experience = realblock_ut(from.experience)
                                    ? static_cast<float*>(dupblock_ut(from.experience, rows * sizeof(float)))
                                    : nullptr;
            step(SetNodeExperienceTable_bn(node, experience, true));
        }
    }
    void states() {
        Variable& cv = copy->var;
        // The counts alone do not settle it: inserting one state and deleting another leaves the
        // number the same but not the states, and only the pending map shows that.
        if (cv.numstates != node->var.numstates || dlg->statemap) {
            // The map starts from the states the copy had at the first edit. It is passed on only
            // when the node still has that many; otherwise its entries would not match the node's
            // states. A duplicate is given, because dropmaps frees the dialog's own.
            int32_t* map = dlg->statemap && dlg->maplength == node->var.numstates
                               ? static_cast<int32_t*>(dupblock_ut(dlg->statemap, dlg->maplength * sizeof(int32_t)))
                               : nullptr;
            // The list must be taken before the change, which can empty the tables.
            const std::vector<const bnode*> tabled = tablednodes(node);
            int result = ChangeNodeStates_bn(node, cv.numstates, copynames(cv.states, cv.numstates), copylevels(copy),
                                             nullptr, nullptr, nullptr, map);
            step(result);
            // A refusal leaves the pending map in place, so another Apply can still use it.
            if (result < 0) return;
            step(ChangeStateTitles_bn(node, copynames(cv.statetitles, cv.numstates)));
            // The node now has the copy's states, so the map has done its work; kept, it would be
            // applied again and make the dialog look changed.
            dropmaps(dlg);
            givetables();
            tellemptied(node, tabled);
            // The copy takes the node's names, titles and levels as the node now holds them.
            ChangeStateNames_bn(copy, copynames(node->var.states, node->var.numstates));
            ChangeStateTitles_bn(copy, copynames(node->var.statetitles, node->var.numstates));
            ChangeNodeLevels_bn(copy, copylevels(node));
            return;
        }
        // With the same states, names, titles and levels are compared one by one, so an unchanged
        // part causes no edit.
        if (!samenames(cv.states, node->var.states, cv.numstates))
            step(ChangeStateNames_bn(node, copynames(cv.states, cv.numstates)));
        if (!samenames(cv.statetitles, node->var.statetitles, cv.numstates))
            step(ChangeStateTitles_bn(node, copynames(cv.statetitles, cv.numstates)));
        if (!samelevels(copy, node)) step(ChangeNodeLevels_bn(node, copylevels(copy)));
    }
    void kind() {
        if (copy->kind != node->kind) step(ChangeNodeKind_bn(node, copy->kind));
    }
    void inputs() {
        if (!sameinputs(copy, node)) step(ChangeLinkNames_bn(node, copynames(copy->rel.inputs, node->preds.count)));
    }
    void equation() {
        if (streqlempty(copy->rel.equation, node->rel.equation)) return;
        rept* result = ChangeNodeEquation_bn(node, copy->rel.equation ? newstr_ut(copy->rel.equation) : nullptr,
                                             contextof(node), false);
        step(result);
        // The copy still holds the refused equation, so switching to that field shows it, with the
        // caret at the reported position, ready to be corrected.
        if (iserror(result) && result->posn >= 0) {
            ChooseDialogField_vn(dlg, EQUATION_FIELD_vn);
            dlg->caretitem = FIELD_ITEM_vn;
            dlg->caretpos = static_cast<int32_t>(result->posn);
        }
    }
    void delays() {
        if (samedelays(copy, node)) return;
        const int32_t n = node->preds.count * NetLayoutDims_bn(node->innet);
        // The node gets its own duplicate of the expressions, or null when the copy has none.
        step(ChangeLinkDelays_bn(node, copy->delayeqns ? DupDelayEqns_pz(copy->delayeqns, n) : nullptr, 1));
    }
    void documentation() {
        if (!streqlempty(copy->title, node->title)) step(ChangeNodeTitle_bn(node, copy->title ? newstr_ut(copy->title) : nullptr));
        if (!streqlempty(copy->comment, node->comment))
            step(ChangeNodeComment_bn(node, copy->comment ? newstr_ut(copy->comment) : nullptr));
        if (!streqlempty(copy->author, node->author))
            step(ChangeNodeAuthor_bn(node, copy->author ? newstr_ut(copy->author) : nullptr));
        if (!copy->fields.EqualUserFields_bn(node->fields)) {
            // The fields go through a local set, which is initialised before copying and freed
            // here whatever the edit returned.
            userfields fields;
            fields.InitUserFields_bn();
            fields.CopyUserFields_bn(copy->fields);
            step(ChangeNodeUserFields_bn(node, &fields));
            fields.FreeUserFields_bn();
        }
    }
};

// The private copy and the base are both made here with the same options, so that they start out
// equal in what differences compares.
bnode* dialogcopy(const bnode* node) {
    return CopyNodeToNet_bn(node, nullptr, KEEP_NAME_COPY, false, true, true, false, true, false, 0);
}

// The base is the node as the dialog last saw it. It serves to tell the person's changes from
// those made elsewhere, so it must be renewed after each Apply to the dialog's own node.
void renewbase(bnddialog* dlg) {
    DeleteBNode_bn(dlg->basebnd);
    dlg->basebnd = dialogcopy(dlg->node);
}

}  // namespace

// ---- The record ----

bnddialog* NewNodeDialogRecord_vn(bnode* node) {
    // The dialog holds two copies: one that the items edit and one kept unedited as the base for
    // comparison. Both exist before filling, so the fill is told not to copy again. The large item
    // opens on the equation when the node has one, otherwise on the description.
    auto* dlg = new bnddialog;
    dlg->node = node;
    dlg->privbnd = dialogcopy(node);
    dlg->basebnd = dialogcopy(node);
    dlg->selstate = node->var.numstates > 0 ? 0 : -1;
    dlg->field = node->rel.equation ? EQUATION_FIELD_vn : DESCRIPTION_FIELD_vn;
    FillNodeDialog_vn(dlg, false);
    return dlg;
}

void FreeNodeDialogRecord_vn(bnddialog* dlg) {
    if (!dlg) return;
    DeleteBNode_bn(dlg->privbnd);
    DeleteBNode_bn(dlg->basebnd);
    freemem_ut(dlg->userfield);
    dropmaps(dlg);
    dlg->type = DELETED_TYPE;
    delete dlg;
}

// ---- Showing ----

void ShowStateItems_vn(bnddialog* dlg) {
    // The selection is clamped first, so the index used below is either a real state or -1, and -1
    // leaves the items empty.
    clampselection(dlg);
    const Variable& var = dlg->privbnd->var;
    const int32_t s = dlg->selstate;
    dlg->items[STATE_NAME_ITEM_vn] = s >= 0 && realblock_ut(var.states) ? textof(var.states[s]) : "";
    const int32_t count = var.HasReadableLevels() ? var.NumLevels() : 0;
    auto level = [&](int32_t i) {
        return i >= 0 && i < count && var.levels[i] != UNDEF_DBL ? std::string(realtostr_sy(var.levels[i], 16)) : "";
    };
    dlg->items[LEVEL_ITEM_vn] = level(s);
    // The upper item is the next threshold, which is the lower one of the following state. A
    // discrete node has no such bound.
    dlg->items[UPPER_LEVEL_ITEM_vn] = var.IsContinuous() ? level(s + 1) : "";
}

// Reads the private copy and not the item, so it serves both to show a field and to put back the
// kept value after a refusal.
std::string NodeDialogFieldText_vn(const bnddialog* dlg) {
    const bnode* copy = dlg->privbnd;
    const Variable& var = copy->var;
    switch (dlg->field) {
    case DESCRIPTION_FIELD_vn: return textof(copy->comment);
    case EQUATION_FIELD_vn: return textof(copy->rel.equation);
    case INPUT_NAME_FIELD_vn:
        if (dlg->parent >= copy->preds.count || !realblock_ut(copy->rel.inputs)) return "";
        return textof(copy->rel.inputs[dlg->parent]);
    case DELAY_FIELD_vn: {
        if (dlg->parent >= copy->preds.count || !copy->delayeqns) return "";
        const exprn* e = copy->delayeqns[dlg->parent * NetLayoutDims_bn(copy->innet)];
        if (!e) return "";
        // The printed text is an allocation of its own and is freed once copied into the string.
        char* text = PrintExprn_pz(e, contextof(dlg->node));
        std::string result = textof(text);
        freemem_ut(text);
        return result;
    }
    case STATES_FIELD_vn: return namelist(var.states, var.numstates);
    case STATE_TITLES_FIELD_vn: return linelist(var.statetitles, var.numstates);
    case RANGES_FIELD_vn: {
        std::string text;
        for (int32_t i = 0; i < numlevels(copy); ++i)
            text += (i > 0 ? "\n" : "") + levelline(var.levels[i]);
        return text;
    }
    case AUTHOR_FIELD_vn: return textof(copy->author);
    case WHEN_CHANGED_FIELD_vn: {
        if (!copy->whenchanged) return "";
        const time_t when = static_cast<time_t>(copy->whenchanged);
        struct tm local;
        char buffer[128];
        // A time that cannot be converted, or text that does not fit the buffer, gives an empty
        // field.
        if (!localtime_r(&when, &local) || !strftime(buffer, sizeof buffer, "%X on %x", &local)) return "";
        return buffer;
    }
    case USER_FIELD_vn: {
        const userfield* f = dlg->userfield ? copy->fields.UserFieldNamed_bn(dlg->userfield) : nullptr;
        // The last two bytes of the stored length are not part of the text shown, so a field with
        // fewer than two is shown as empty.
        return f && f->data && f->length >= 2 ? std::string(f->data, f->length - 2) : "";
    }
    default: return "";
    }
}

void FillNodeDialog_vn(bnddialog* dlg, bool copying) {
    dropmaps(dlg);
    // With `copying` the person's edits are thrown away and both copies are made again from the
    // node; otherwise the present copies are only shown.
    if (copying) {
        DeleteBNode_bn(dlg->privbnd);
        dlg->privbnd = dialogcopy(dlg->node);
        renewbase(dlg);
    }
    dlg->items[NAME_ITEM_vn] = textof(dlg->privbnd->var.name);
    dlg->items[TITLE_ITEM_vn] = textof(dlg->privbnd->title);
    // The chosen parent may be beyond the links of the copy, so the choice goes back to the first.
    if (dlg->parent >= dlg->privbnd->preds.count) dlg->parent = 0;
    ShowStateItems_vn(dlg);
    dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
}

// RefuseViewOnlyKey_vn relies on this answer, which depends on the field shown and on the node:
// the author is view-only on a locked node, and the upper level takes input only on a continuous
// one.
int32_t NodeDialogItemClass_vn(const bnddialog* dlg, int32_t item) {
    switch (item) {
    case NAME_ITEM_vn:
    case STATE_NAME_ITEM_vn: return NAME_CLASS_vn;
    case TITLE_ITEM_vn: return TEXT_CLASS_vn;
    case LEVEL_ITEM_vn: return NUMBER_CLASS_vn;
    case UPPER_LEVEL_ITEM_vn: return dlg->privbnd->var.IsContinuous() ? NUMBER_CLASS_vn : NOT_INPUT_CLASS_vn;
    case FIELD_ITEM_vn:
        switch (dlg->field) {
        case WHEN_CHANGED_FIELD_vn: return VIEW_ONLY_CLASS_vn;
        case AUTHOR_FIELD_vn: return dlg->privbnd->locked ? VIEW_ONLY_CLASS_vn : TEXT_CLASS_vn;
        case INPUT_NAME_FIELD_vn: return NAME_CLASS_vn;
        case DELAY_FIELD_vn: return EXPRESSION_CLASS_vn;
        default: return TEXT_CLASS_vn;
        }
    default: return NOT_INPUT_CLASS_vn;
    }
}

// ---- Storing ----

bool StoreNodeDialogItem_vn(bnddialog* dlg, int32_t item) {
    BusyFlag busy(dlg);
    // The text is copied because the store functions take it by reference and may rewrite the
    // dialog's items while still using it.
    const std::string text = dlg->items[item];
    bnode* copy = dlg->privbnd;
    switch (item) {
    case NAME_ITEM_vn: {
        char* name = newstr_ut(trimmed(text).c_str());
        rept* report = ChangeNodeName_bn(copy, name);
        if (iserror(report)) {
            // A refused name stays with the caller, so it is freed here, and the item goes back to
            // the name the copy has kept.
            freemem_ut(name);
            showerror(report);
            dlg->items[NAME_ITEM_vn] = textof(copy->var.name);
            return false;
        }
        return true;
    }
    case TITLE_ITEM_vn: return ChangeNodeTitle_bn(copy, newtext(text)) >= 0;
    case FIELD_ITEM_vn: return storefield(dlg, text);
    case LEVEL_ITEM_vn:
    case UPPER_LEVEL_ITEM_vn: return storelevel(dlg, item, text);
    case STATE_NAME_ITEM_vn: return storestatename(dlg, text);
    default: return true;
    }
}

// True means the key may go through. On a refusal the item is filled again from the copy, which
// removes anything already typed.
bool RefuseViewOnlyKey_vn(bnddialog* dlg, int32_t item) {
    if (NodeDialogItemClass_vn(dlg, item) != VIEW_ONLY_CLASS_vn) return true;
    showerror_sy(ERROR_SY(viewmodelreport::ItemViewOnly));
    dlg->items[item] = NodeDialogFieldText_vn(dlg);
    return false;
}

// ---- State editing ----

bool InsertDialogState_vn(bnddialog* dlg, bool after) {
    // With state 1 selected, inserting before uses index 1 and pushes the selected state up, while
    // inserting after uses index 2. Without states the new one is always the first.
    const int32_t index = dlg->selstate < 0 ? 0 : dlg->selstate + (after ? 1 : 0);
    if (!insertstate(dlg, index)) return false;
    ShowStateItems_vn(dlg);
    // The large item may be listing names, titles or ranges, so it is filled again after the
    // states change.
    dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
    dlg->focusitem = STATE_NAME_ITEM_vn;
    return true;
}

bool DeleteDialogState_vn(bnddialog* dlg) {
    bnode* copy = dlg->privbnd;
    const int32_t n = copy->var.numstates;
    if (dlg->selstate < 0 || n == 0) {
        showerror_sy(ERROR_SY(viewmodelreport::NoStatesToDelete));
        return false;
    }
    // A discrete node must keep a state; a continuous one may lose its last.
    if (copy->var.discrete == DISCRETE && n == 1) {
        showerror_sy(ERROR_SY(viewmodelreport::LastStateKept), "DISCRETE");
        return false;
    }
    const int32_t index = dlg->selstate;
    int32_t* step = newarray_ut<int32_t>(n);
    DeleteStateMap_bn(index, step, n);
    if (!reorderstates(dlg, DeleteState_bn, index, step, n - 1)) return false;
    // After deleting a state in the middle, the same index selects the one that followed. After
    // deleting the last, the selection steps back, reaching -1 when no state is left.
    if (index == n - 1) dlg->selstate = index - 1;
    ShowStateItems_vn(dlg);
    dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
    return true;
}

void MoveDialogState_vn(bnddialog* dlg, int32_t delta) {
    // No range check is needed: showing the items clamps the selection, so moving past either end
    // stops there.
    dlg->selstate += delta;
    ShowStateItems_vn(dlg);
}

void SetDialogKind_vn(bnddialog* dlg, int32_t entry) {
    static const int32_t kinds[] = {NATURE_NODE, DECISION_NODE, UTILITY_NODE, CONSTANT_NODE};
    // The popup counts its entries from 1, and other numbers are ignored. Only the copy changes;
    // the node follows on Apply.
    if (entry < 1 || entry > 4) return;
    ChangeNodeKind_bn(dlg->privbnd, kinds[entry - 1]);
}

void SetDialogDiscrete_vn(bnddialog* dlg, int32_t entry) {
    bnode* copy = dlg->privbnd;
    Variable& var = copy->var;
    const int32_t discrete = entry == 2 ? CONTINUOUS : DISCRETE;
    if (var.discrete == discrete) return;
    // The flag is set directly on the private copy, without the edit's conversion; the Applier
    // makes the real conversion on the node.
    var.discrete = discrete;
    if (discrete == DISCRETE) {
        // A discrete node must have at least one state, so an empty one is given an unnamed state.
        if (var.numstates == 0) insertstate(dlg, 0);
    } else if (var.HasReadableLevels()) {
        // A threshold more than the values a discrete node had, undefined.
        const int32_t old = var.numstates;
        // Values {1, 2, 3} of three states become thresholds {1, 2, 3, undefined}, and the minimum
        // of two covers a node with no states. The open threshold is for the person to fill in.
        double* levels = newarray_ut<double>(std::max(old + 1, 2));
        for (int32_t i = 0; i < std::max(old + 1, 2); ++i)
            levels[i] = i < old ? var.levels[i] : UNDEF_DBL;
        freemem_ut(var.levels);
        var.levels = levels;
    } else {
        showwarning_sy(WARNING_SY(viewmodelreport::ContinuousWithoutLevels));
    }
    ShowStateItems_vn(dlg);
}

void ChooseDialogField_vn(bnddialog* dlg, int32_t field) {
    if (field < DESCRIPTION_FIELD_vn || field > USER_FIELD_vn) return;
    // The item is overwritten with the new field's text, so whatever was typed for the previous
    // field must be stored before this call.
    dlg->field = field;
    dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
    dlg->focusitem = FIELD_ITEM_vn;
}

bool CompleteEquationText_vn(const bnddialog* dlg, std::string* text, int32_t* caret) {
    const std::string word = trimmed(*text);
    // A lone word is replaced by the head of the equation, whatever the word is; only "p" or "P"
    // selects the probability form. For node C with parents A and B, "x" becomes "C (A, B) = "
    // with the caret at 11. A head of more than 20 characters also gets a line break after the
    // equals sign.
    if (isword(word)) {
        const bool probability = word == "p" || word == "P";
        std::string head = equationhead(dlg, word[0], probability);
        const bool longhead = head.size() > 20;
        head += " = ";
        if (longhead) head += "\n";
        *text = head;
        *caret = static_cast<int32_t>(text->size());
        return true;
    }
    // ") = NoisyMax" at the end, white space allowed between.
    static const std::string noisy = "NoisyMax";
    if (text->size() < noisy.size() || text->compare(text->size() - noisy.size(), noisy.size(), noisy) != 0)
        return false;
    // Walks backwards from the word over white space to an equals sign and then to a closing
    // bracket. The tests for position 0 keep the subtraction from wrapping round to the largest
    // index. Text of another form is left unchanged and gives false.
    size_t at = text->size() - noisy.size();
    size_t i = text->find_last_not_of(" \t\r\n", at == 0 ? std::string::npos : at - 1);
    if (at == 0 || i == std::string::npos || (*text)[i] != '=') return false;
    size_t j = i == 0 ? std::string::npos : text->find_last_not_of(" \t\r\n", i - 1);
    if (j == std::string::npos || (*text)[j] != ')') return false;
    const bnode* copy = dlg->privbnd;
    // The parameter array must have the size reported for this node before the defaults are
    // written into it.
    std::vector<double> params(NumCIParams_pz(copy));
    SetDefaultCIParams_pz(copy, params.data());
    CharBuf buffer;
    FormatNoisyMaxTableEqn_pz(copy, params.data(), &buffer, false, false);
    *text = text->substr(0, at) + buffer.c_str();
    *caret = static_cast<int32_t>(text->size());
    return true;
}

// ---- Applying ----

namespace {

// What of the node the dialog shows differs between two copies, as a list for a message
// ("" when nothing does).
std::string differences(const bnode* copy, const bnode* node) {
    const Variable &cv = copy->var, &nv = node->var;
    std::string parts;
    auto differ = [&parts](bool differs, const char* part) {
        if (differs) parts += (parts.empty() ? "" : ", ") + std::string(part);
    };
    differ(!streql(cv.name, nv.name), "name");
    differ(cv.discrete != nv.discrete, "discreteness");
    // The counts are compared first: names and titles are read only when both sides have the same
    // number of states, so neither array is read past its end.
    differ(cv.numstates != nv.numstates || !samenames(cv.states, nv.states, cv.numstates) ||
               !samenames(cv.statetitles, nv.statetitles, cv.numstates),
           "states");
    differ(!samelevels(copy, node), "levels");
    differ(copy->kind != node->kind, "kind");
    differ(!sameinputs(copy, node) || !samedelays(copy, node), "links");
    differ(!streqlempty(copy->rel.equation, node->rel.equation), "equation");
    differ(!streqlempty(copy->title, node->title) || !streqlempty(copy->comment, node->comment) ||
               !streqlempty(copy->author, node->author) || !copy->fields.EqualUserFields_bn(node->fields),
           "description");
    return parts;
}

// A client (or another window) may change the node while its dialog is open. An Apply over
// such a change would silently undo it: the first Apply after one is refused, naming what
// changed, and the dialog takes the node as it now stands as its base, so that a second
// Apply writes what the dialog holds deliberately.
bool refusedoutofdate(bnddialog* dlg, const bnode* node) {
    // Compares the base, not the edited copy, with the node, so the person's own edits never cause
    // a refusal. A record without a base skips the check.
    const std::string changed = dlg->basebnd ? differences(dlg->basebnd, node) : "";
    if (changed.empty()) return false;
    showerror_sy(ERROR_SY(viewmodelreport::NodeChangedSinceFilled),
                 node->var.name ? node->var.name : "", changed.c_str());
    // Only the base is renewed. The person's edits stay in the private copy, and the next Apply
    // finds base and node equal unless the node changes again.
    renewbase(dlg);
    return true;
}

}  // namespace

// What the person changed: the copy against the node as the copy was made from it, so a
// client's change to the node is not taken for the person's.
bool NodeDialogChanged_vn(const bnddialog* dlg) {
    return dlg->statemap || !differences(dlg->privbnd, dlg->basebnd ? dlg->basebnd : dlg->node).empty();
}

bool ApplyNodeDialog_vn(bnddialog* dlg, bnode* node) {
    // The check applies only to the dialog's own node, since the base says nothing about another
    // one.
    if (node == dlg->node && refusedoutofdate(dlg, node)) return false;
    // The findings are noted first, because changes to the states or discreteness may remove them.
    const double findvalue = node->finding.value;
    const intstate findstate = node->finding.state;
    bnet* net = node->innet;
    // The mode has to be read before the next line switches it off; read later, it would be false
    // and the views would not be refreshed.
    const bool refresh = net ? net->autoupdatemode : false;
    ViewRefreshOff refreshoff(net);

    Applier apply{dlg, node, dlg->privbnd};
    // The order matters: discreteness comes before the states because it decides how many levels a
    // given number of states has.
    apply.kindfirst();
    apply.discreteness();
    apply.name();
    apply.states();
    apply.kind();
    apply.inputs();
    apply.equation();
    apply.delays();
    apply.documentation();

    // Findings the edits took away come back where the node can still hold them.
    if (findvalue != UNDEF_DBL && node->var.ProvidesRealVal()) {
        if (node->finding.value != findvalue) EnterValueFinding_bn(node, findvalue, false);
    } else if (findstate >= 0 && node->finding.state != findstate && findstate < node->var.numstates) {
        EnterStateFinding_bn(node, findstate, false);
    }
    // The mode is given back before the views are reshaped and redrawn, which happens once, after
    // all the steps, and only if it was on.
    refreshoff.Restore();
    if (refresh) {
        ViewServices_bn().ReshapeVNodes_vn(node, false);
        // Beliefs the edits made stale (the children's, whose tables a new state emptied)
        // are shown as such at once: every node whose shown values changed is marked.
        ViewServices_bn().RedrawNodeValues_vn(&net->nodes);
    }
    // Without this, the changes just applied would look like someone else's at the next Apply. It
    // is done after a partial Apply too, so what was refused still shows as the person's change.
    if (node == dlg->node) renewbase(dlg);
    ShowStateItems_vn(dlg);
    return apply.ok;
}

bool AskApplyNodeDialog_vn(bnddialog* dlg, const char* before) {
    // True tells the caller to go on: nothing was changed, the person declined to apply, or the
    // Apply succeeded. False means stop, after a cancelled question, a refusal to apply unasked,
    // or a failed Apply.
    if (!NodeDialogChanged_vn(dlg)) return true;
    if (RefuseUnaskedApply_vn(dlg->node, "dialog", before)) return false;
    char what[MAX_ERR_LEN];
    snprintf(what, sizeof what, " to node '%s'", dlg->node->var.name ? dlg->node->var.name : "");
    bool apply = false;
    if (!AskApplyChanges_fc(what, before, &apply)) return false;
    return !apply || ApplyNodeDialog_vn(dlg, dlg->node);
}

// ---- The second popup ----

std::vector<std::string> SecondPopupLines_vn(const bnddialog* dlg) {
    const bnode* copy = dlg->privbnd;
    std::vector<std::string> lines;
    if (dlg->field == INPUT_NAME_FIELD_vn || dlg->field == DELAY_FIELD_vn) {
        // There is one line for each parent, in the parents' order, so a line's position is the
        // parent's index. A link named "in" from A reads "(in)  A"; a stub shows its link name
        // alone, or an empty line.
        for (int32_t i = 0; i < copy->preds.count; ++i) {
            std::string line;
            if (realblock_ut(copy->rel.inputs) && copy->rel.inputs[i]) line = "(" + std::string(copy->rel.inputs[i]) + ")  ";
            const bnode* parent = copy->preds.items[i];
            if (!parent->IsStub()) line += textof(parent->var.name);
            lines.push_back(line);
        }
    } else if (dlg->field == USER_FIELD_vn) {
        lines.push_back("New Field ...");
        lines.push_back("-");
        // The two fixed lines come first, so field i stands at position i + 2. The list stops at a
        // fixed maximum.
        for (int32_t i = 0; i < copy->fields.count && i < MAX_USER_FIELD_LINES_vn; ++i)
            lines.push_back(textof(copy->fields.names[i]));
    }
    return lines;
}

bool ChooseUserField_vn(bnddialog* dlg, const char* name) {
    char reason[NAME_MSG_LEN_SY] = "";
    std::string word = name ? name : "";
    // The usual length limit is taken out of the check and replaced by the 255 characters tested
    // below.
    const int32_t problems = checkname(word.data(), SINGLE_NAME_BITS & ~NAME_TOO_LONG, reason, false);
    if (problems || word.size() > 255) {
        showerror_sy(ERROR_SY(viewmodelreport::UserFieldNameRefused),
                     problems ? reason : "it is longer than 255 characters");
        return false;
    }
    // The name was copied into `word` above, so the old field name can be freed even if the
    // argument points to it.
    freemem_ut(dlg->userfield);
    dlg->userfield = newstr_ut(word.c_str());
    // A new field is created empty in the private copy only; the node gets it on Apply, when the
    // user fields are compared.
    if (!dlg->privbnd->fields.UserFieldNamed_bn(word.c_str())) dlg->privbnd->fields.SetUserField_bn(word.c_str(), "", 0);
    dlg->items[FIELD_ITEM_vn] = NodeDialogFieldText_vn(dlg);
    return true;
}
