/*
 * Builds a net from a stream of bytes, saves it, reads it back and lists what changed. The
 * builders all draw from one RoundTripBytes, so the order of the draws is part of what an input
 * means: moving, adding or dropping one changes every net made from the bytes after it.
 * MakeRoundTripNet sets up the views first, then each node with its states, links, table and
 * places. RoundTripNet compares only after a save and a read without errors, matching nodes by
 * name and views by position, and gathers the mismatches as text in a differences object.
 */
#include "fuzz/RoundTripNet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/edit/NodeViews.h"
#include "Bn/api/Setters.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "Face/PrinterSetting.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewRecords.h"

// Takes no byte for n up to 1, one byte for n up to 256 and two above that, high byte first: bytes
// 1 and 44 make 300, which n = 1000 leaves as 300. Two bytes reach 65535 at most, so a larger n
// would never yield its upper values.
int32_t RoundTripBytes::Pick(int32_t n) {
    if (n <= 1) return 0;
    uint32_t value = Next();
    if (n > 256) value = value << 8 | Next();
    return static_cast<int32_t>(value % static_cast<uint32_t>(n));
}

namespace {

// With these limits the largest table has 5 * 5 = 25 rows of 5 probabilities, which bounds the
// loops of settable and sametable.
constexpr int32_t MAX_NODES = 6;
constexpr int32_t MAX_STATES = 5;
constexpr int32_t MAX_PARENTS = 2;

// ---- Choices ----

// A legal name of 1 to 30 characters, made unique among `taken` by a number at its end.
std::string name(RoundTripBytes& in, std::vector<std::string>& taken) {
    static const char first[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const char rest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
    const int32_t length = 1 + in.Pick(in.Chance(4) ? 30 : 8);
    // 52 and 63 count the characters without the NUL that ends each array, so no NUL gets into a
    // name. The first character is always a letter.
    std::string text(1, first[in.Pick(52)]);
    while (static_cast<int32_t>(text.size()) < length) text += rest[in.Pick(63)];
    // Tries the plain text first, then 1, 2 and so on until a candidate is free. This ends because
    // `taken` is finite and each number gives another ending.
    for (int32_t n = 0;; ++n) {
        std::string candidate = text;
        if (n > 0) {
            const std::string digits = std::to_string(n);
            // Cuts the text to make room for the number, which keeps the name within 30
            // characters: a text of 30 with n = 12 keeps its first 28 and ends in "12".
            candidate = candidate.substr(0, 30 - digits.size()) + digits;
        }
        bool used = false;
        for (const std::string& t : taken) used = used || t == candidate;
        if (!used) {
            taken.push_back(candidate);
            return candidate;
        }
    }
}

// A free text: letters, blanks, quotes, backslashes, tabs, line breaks, braces and UTF-8,
// up to `longest` bytes (some near it: the long titles of a session).
std::string text(RoundTripBytes& in, int32_t longest) {
    static const char* const pieces[] = {"a",  "Z",  "7",   " ",  "  ", "\"", "\\", "'",  "\n", "\t", "{",
                                          "}",  ";",  "//",  "/*", "=",  ",",  "(",  ")",  "é",  "日本", "€",
                                          "~->", "#", "@", "%s", "Smoking history of the patient "};
    constexpr int32_t count = sizeof pieces / sizeof pieces[0];
    // For a longest of 120 this is 81 to 120 one time in three by the draw, else 0 to 30. Pieces
    // are then added whole, so no UTF-8 character is cut, though the last piece can run past this
    // length. No piece is empty, so the loop ends even when the bytes have run out.
    const int32_t length = in.Chance(3) ? longest - in.Pick(40) : in.Pick(longest / 4 + 1);
    std::string out;
    while (static_cast<int32_t>(out.size()) < length) out += pieces[in.Pick(count)];
    return out;
}

// Both ends can be drawn. If high is not above low, Pick returns 0 and the result is low.
int32_t between(RoundTripBytes& in, int32_t low, int32_t high) { return low + in.Pick(high - low + 1); }

// ---- Building ----

void setstates(RoundTripBytes& in, bnode* node) {
    const int32_t n = GetNodeNumberStates_bn(node);
    // Starts empty for each node, so state names are unique within a node but may recur in
    // another.
    std::vector<std::string> taken;
    if (in.Chance(3)) return;  // states known by number only
    for (int32_t s = 0; s < n; ++s) {
        SetNodeStateName_bn(node, s, name(in, taken).c_str());
        if (in.Chance(3)) SetNodeStateTitle_bn(node, s, text(in, 120).c_str());
    }
}

// Parents come only from nodes made earlier, so the links cannot form a cycle.
void setparents(RoundTripBytes& in, bnode* node, const std::vector<bnode*>& earlier) {
    const int32_t wanted = in.Pick(MAX_PARENTS + 1);
    for (int32_t k = 0; k < wanted && !earlier.empty(); ++k) {
        bnode* parent = earlier[static_cast<size_t>(in.Pick(static_cast<int32_t>(earlier.size())))];
        bool already = false;
        // The same parent can be drawn twice. The repeat is dropped without another draw, so the
        // node may end with fewer parents than wanted.
        for (int32_t p = 0; p < node->preds.count; ++p) already = already || node->preds.items[p] == parent;
        if (!already) AddLink_bn(parent, node);
    }
}

// Every row of the CPT, each a distribution of random weights (some rows zero or uniform).
void settable(RoundTripBytes& in, bnode* node) {
    const int32_t n = GetNodeNumberStates_bn(node);
    const int32_t numparents = node->preds.count;
    std::vector<intstate> states(static_cast<size_t>(numparents), 0);
    std::vector<float> row(static_cast<size_t>(n));
    for (;;) {
        float sum = 0;
        // True for every row once the bytes have run out, since each choice is then 0; the rest of
        // the table becomes zeros.
        const bool zeros = in.Chance(12);
        for (float& p : row) {
            p = zeros ? 0.0f : static_cast<float>(in.Pick(1000) + (in.Chance(5) ? 0 : 1));
            sum += p;
        }
        // Weights 3 and 1 become 0.75 and 0.25. A row whose weights are all 0 stays 0 instead of
        // being divided by 0.
        for (float& p : row) p = sum > 0 ? p / sum : 0.0f;
        SetNodeProbs_bn(node, states.data(), row.data());
        // Steps to the next combination of parent states like an odometer, the last parent
        // fastest: parents of 2 and 3 states give 00, 01, 02, 10, 11, 12. When the first parent
        // wraps too, i reaches -1 and the loop ends. Without parents i starts at -1, so exactly
        // one row is set.
        int32_t i = numparents - 1;
        while (i >= 0 && ++states[static_cast<size_t>(i)] >= GetNodeNumberStates_bn(node->preds.items[i]))
            states[static_cast<size_t>(i--)] = 0;
        if (i < 0) break;
    }
}

void setequation(RoundTripBytes& in, bnode* node) {
    std::string equation = "P (" + std::string(node->var.name) + " |";
    for (int32_t p = 0; p < node->preds.count; ++p)
        equation += std::string(p ? ", " : " ") + node->preds.items[p]->var.name;
    // Keeps three decimals: a draw of 250 prints as 0.250000 and is cut to 0.250. For node A with
    // parents B and C the whole text is "P (A | B, C) = 0.250".
    equation += ") = " + std::to_string(in.Pick(1000) / 1000.0).substr(0, 5);
    SetNodeEquation_bn(node, equation.c_str());
}

void setfinding(RoundTripBytes& in, bnode* node) {
    const int32_t n = GetNodeNumberStates_bn(node);
    if (in.Chance(2)) {
        EnterFinding_bn(node, in.Pick(n));
        return;
    }
    std::vector<float> likelihood(static_cast<size_t>(n));
    for (float& l : likelihood) l = static_cast<float>(in.Pick(1000)) / static_cast<float>(1 + in.Pick(999));
    // Each draw above may be 0. This entry makes sure that at least one state keeps a likelihood
    // above 0.
    likelihood[static_cast<size_t>(in.Pick(n))] = 1.0f;
    EnterNodeLikelihood_bn(node, likelihood.data());
}

// Gives up to two fields to the node or, when node is null, to the net; the pointer not used may
// be null.
void setuserfields(RoundTripBytes& in, bnode* node, bnet* net) {
    std::vector<std::string> taken;
    for (int32_t k = in.Pick(3); k > 0; --k) {
        const std::string value = text(in, 200);
        if (node)
            SetNodeUserField_bn(node, name(in, taken).c_str(), value.data(), static_cast<int32_t>(value.size()), 0);
        else
            SetNetUserField_bn(net, name(in, taken).c_str(), value.data(), static_cast<int32_t>(value.size()), 0);
    }
}

// Settings within the ranges the view check keeps.
void setview(RoundTripBytes& in, vnet* view) {
    // Some drawings narrower than a long label, so that a node's size meets the drawing's.
    const bool narrow = in.Chance(4);
    // The rect starts at 0, 0, so right and bottom are also the width and height, which the scroll
    // position, the grid and setvnode rely on. The braces fix the order of the draws: width, then
    // height.
    view->drawingbnds = rect{0, 0, between(in, narrow ? 100 : 1000, narrow ? 1500 : 16383),
                             between(in, narrow ? 100 : 1000, narrow ? 1500 : 16383)};
    const int32_t width = view->drawingbnds.right, height = view->drawingbnds.bottom;
    if (in.Chance(3)) {
        view->dispform = in.Pick(10);
        view->defdispform = in.Pick(10);
        view->nodelabeling = in.Pick(4);
        view->NodeMaxNumEntries = between(in, 1, 100);
        view->hidelinks = in.Chance(2);
        view->linkjoin = in.Pick(3);
        view->showstrength = in.Pick(3);
    }
    if (in.Chance(2)) {
        const int32_t left = between(in, -16383, 16000), top = between(in, -16383, 16000);
        // Right and bottom are drawn from left and top upward, so the rect is never inverted. Left
        // and top stop at 16000, which leaves room below 16383.
        view->windowposn = rect{left, top, between(in, left, 16383), between(in, top, 16383)};
    }
    view->scrollposn = coord{in.Pick(width + 1), in.Pick(height + 1)};
    // Gives 60 to 600 in steps of 0.01; the magnification below is 1 or lies between 0.01 and 4 in
    // steps of 0.0001.
    view->resolution = 60 + in.Pick(54001) / 100.0;
    view->magnification = in.Chance(2) ? 1.0 : 0.01 + in.Pick(39901) / 10000.0;
    view->showpagebreaks = in.Chance(2);
    view->usegrid = in.Chance(2);
    // The spacing reaches half the drawing's width but never more than 200: a width of 100 draws
    // up to 4999, and 0.01 + 49.99 = 50.
    view->gridspace[0] = 0.01 + in.Pick(std::min(width / 2, 200) * 100) / 100.0;
    view->gridspace[1] = 0.01 + in.Pick(std::min(height / 2, 200) * 100) / 100.0;
    PrinterSetting* printer = view->printersetting;
    if (printer && in.Chance(2)) {
        printer->leftmargin = in.Pick(5000);
        printer->topmargin = in.Pick(5000);
        printer->rightmargin = in.Pick(5000);
        printer->bottommargin = in.Pick(5000);
        printer->landscape = in.Chance(2);
        printer->magnify = 0.1 + in.Pick(1000) / 100.0;
    }
}

void setvnode(RoundTripBytes& in, bnode* node, vnet* view) {
    vnode* vnd = VNodeInView_vn(node, view);
    if (!vnd) return;
    const int32_t width = view->drawingbnds.right, height = view->drawingbnds.bottom;
    // As the node dialog and the view's commands set them: the count of listed states, then
    // the form, which remakes the drawer and reshapes the node.
    vnd->MaxNumEntries = in.Chance(2) ? -1 : between(in, 1, 60);
    vnd->SetDispForm(in.Chance(2) ? DEFAULT_NODEDISP : in.Pick(10));
    vnd->hidden = in.Chance(6);
    if (in.Chance(3)) {
        // A size as a file gives it: the node's bounds and link ends follow it, as the
        // check after a read makes them.
        vnd->size = coord{in.Pick(std::min(width, 300) + 1), in.Pick(std::min(height, 300) + 1)};
        // samevnode compares the size only under this flag; without it, a size lost in the file
        // would go unnoticed.
        vnd->sizegiven = true;
        vnd->ComputeBounds();
        vnd->RefitLinks(false);
    }
    // Anywhere in the drawing, often at or near its edges, as a caller may place a node.
    const auto place = [&in](int32_t extent) {
        // For an extent of 1000 this gives 0 to 19, 981 to 1000, or anything from 0 to 1000. The
        // extent is at least 100, so the second case cannot go below 0.
        switch (in.Pick(4)) {
        case 0: return in.Pick(20);
        case 1: return extent - in.Pick(20);
        default: return in.Pick(extent + 1);
        }
    };
    // Drawn in a statement of its own because C++ leaves the order of evaluating arguments open;
    // two draws inside the call could swap x and y between compilers.
    const int32_t x = place(width);
    SetNodeViewPosition_bn(node, view, x, place(height));
}

// ---- Comparing ----

class differences {
  public:
    bool empty() const { return text_.empty(); }
    std::string text() const { return text_; }
    void add(const std::string& what) {
        // The length is tested before adding, so the last line may run past 2000 and later ones
        // are dropped. What was found stays, so the result cannot become empty again.
        if (text_.size() < 2000) text_ += what + "\n";
    }
    void same(const std::string& what, const char* a, const char* b) {
        // A null text counts as empty, so a title that was never set equals one read back as "".
        const std::string x = a ? a : "", y = b ? b : "";
        if (x != y) add(what + ": '" + x + "' became '" + y + "'");
    }
    void same(const std::string& what, double a, double b, double relative, double absolute = 0) {
        // Passing one of the three tests is enough. With a relative tolerance of 1e-5, 100 and
        // 100.0005 pass, as the limit is about 0.001. With both tolerances 0 only equal values
        // pass. The first test also accepts equal infinities, whose difference is NaN; a NaN on
        // either side is reported.
        if (a == b || std::fabs(a - b) <= relative * std::max(std::fabs(a), std::fabs(b)) ||
            std::fabs(a - b) <= absolute)
            return;
        char line[200];
        std::snprintf(line, sizeof line, ": %.17g became %.17g", a, b);
        add(what + line);
    }

  private:
    std::string text_;
};

std::string fieldtext(const userfields& fields, int32_t i) {
    const userfield& f = fields.entries[i];
    // Takes length - 2 bytes, so a length of 7 gives 5 characters; a length of 2 or less gives
    // none, which keeps the count from going negative.
    return std::string(fields.names[i]) + "=" + std::string(f.data ? f.data : "", f.length > 2 ? f.length - 2 : 0);
}

void sameuserfields(differences& d, const std::string& who, const userfields& a, const userfields& b) {
    std::string x, y;
    // Fields are joined in their stored order, so the same fields in another order count as a
    // difference.
    for (int32_t i = 0; i < a.count; ++i) x += fieldtext(a, i) + ";";
    for (int32_t i = 0; i < b.count; ++i) y += fieldtext(b, i) + ";";
    d.same(who + " user fields", x.c_str(), y.c_str());
}

// Walks the rows in the order settable fills them. One set of parent states indexes both tables,
// so the caller must already have found the state counts and the parents equal.
void sametable(differences& d, bnode* a, bnode* b) {
    const int32_t n = GetNodeNumberStates_bn(a);
    const int32_t numparents = a->preds.count;
    std::vector<intstate> states(static_cast<size_t>(numparents), 0);
    for (int64_t row = 0;; ++row) {
        const float* x = GetNodeProbs_bn(a, states.data());
        const float* y = GetNodeProbs_bn(b, states.data());
        // A table absent from both nets is equal; one absent from a single net is reported once
        // and ends the comparison.
        if (!x || !y) {
            if (!x != !y) d.add(std::string("node ") + a->var.name + ": table present before or after only");
            return;
        }
        // The tolerance is absolute, which suits probabilities written with few digits: 1/3 read
        // back as 0.3333333 is off by about 3e-8 and passes, while a change of 0.00001 is
        // reported.
        for (int32_t s = 0; s < n; ++s)
            d.same(std::string("node ") + a->var.name + " row " + std::to_string(row) + " state " + std::to_string(s),
                   x[s], y[s], 0, 1e-6);
        int32_t i = numparents - 1;
        while (i >= 0 && ++states[static_cast<size_t>(i)] >= GetNodeNumberStates_bn(a->preds.items[i]))
            states[static_cast<size_t>(i--)] = 0;
        if (i < 0) return;
    }
}

void samenode(differences& d, bnode* a, bnode* b) {
    const std::string who = std::string("node ") + a->var.name;
    d.same(who + " kind", a->kind, b->kind, 0);
    d.same(who + " title", a->title, b->title);
    d.same(who + " comment", a->comment, b->comment);
    const int32_t n = GetNodeNumberStates_bn(a);
    d.same(who + " states", n, GetNodeNumberStates_bn(b), 0);
    // The loops below index both nodes by n, so they must not run when the counts differ. The
    // difference is already recorded.
    if (n != GetNodeNumberStates_bn(b)) return;
    for (int32_t s = 0; s < n; ++s) {
        d.same(who + " state name " + std::to_string(s), GetNodeStateName_bn(a, s), GetNodeStateName_bn(b, s));
        d.same(who + " state title " + std::to_string(s), GetNodeStateTitle_bn(a, s), GetNodeStateTitle_bn(b, s));
    }
    std::string pa, pb;
    for (int32_t p = 0; p < a->preds.count; ++p) pa += std::string(a->preds.items[p]->var.name) + ",";
    for (int32_t p = 0; p < b->preds.count; ++p) pb += std::string(b->preds.items[p]->var.name) + ",";
    d.same(who + " parents", pa.c_str(), pb.c_str());
    // Different parents would make the rows of the two tables incomparable, so the node's
    // comparison ends here.
    if (pa != pb) return;
    d.same(who + " equation", GetNodeEquation_bn(a), GetNodeEquation_bn(b));
    sametable(d, a, b);
    d.same(who + " finding", GetNodeFinding_bn(a), GetNodeFinding_bn(b), 0);
    const float* la = GetNodeLikelihood_bn(a);
    const float* lb = GetNodeLikelihood_bn(b);
    // Compared only when no single state is the finding. The tolerance is relative because
    // setfinding draws ratios from about 0.001 up to 999, and one absolute limit would not fit
    // both ends.
    if (GetNodeFinding_bn(a) < 0 && la && lb)
        for (int32_t s = 0; s < n; ++s) d.same(who + " likelihood " + std::to_string(s), la[s], lb[s], 1e-5);
    sameuserfields(d, who, a->fields, b->fields);
}

void sameview(differences& d, const vnet* a, const vnet* b) {
    const std::string who = std::string("view ") + a->name;
    d.same(who + " dispform", a->dispform, b->dispform, 0);
    d.same(who + " defdispform", a->defdispform, b->defdispform, 0);
    d.same(who + " nodelabeling", a->nodelabeling, b->nodelabeling, 0);
    d.same(who + " NodeMaxNumEntries", a->NodeMaxNumEntries, b->NodeMaxNumEntries, 0);
    d.same(who + " hidelinks", a->hidelinks, b->hidelinks, 0);
    d.same(who + " linkjoin", a->linkjoin, b->linkjoin, 0);
    d.same(who + " showstrength", a->showstrength, b->showstrength, 0);
    const rect& wa = a->windowposn;
    const rect& wb = b->windowposn;
    // A left of -1 in both views skips the window position. If only one has it, the comparison
    // runs and reports the change.
    if (wa.left != -1 || wb.left != -1)
        for (auto [x, y] : {std::pair{wa.left, wb.left}, {wa.top, wb.top}, {wa.right, wb.right}, {wa.bottom, wb.bottom}})
            d.same(who + " windowposn", x, y, 0);
    d.same(who + " scrollposn x", a->scrollposn.x, b->scrollposn.x, 0);
    d.same(who + " scrollposn y", a->scrollposn.y, b->scrollposn.y, 0);
    // The tolerance stays far below the step setview draws in: at 600 it allows 0.000006 against a
    // step of 0.01, so a neighbouring value cannot pass for the one saved.
    d.same(who + " resolution", a->resolution, b->resolution, 1e-8);
    d.same(who + " magnification", a->magnification, b->magnification, 1e-5);
    d.same(who + " drawing right", a->drawingbnds.right, b->drawingbnds.right, 0);
    d.same(who + " drawing bottom", a->drawingbnds.bottom, b->drawingbnds.bottom, 0);
    d.same(who + " showpagebreaks", a->showpagebreaks, b->showpagebreaks, 0);
    d.same(who + " usegrid", a->usegrid, b->usegrid, 0);
    d.same(who + " grid x", a->gridspace[0], b->gridspace[0], 1e-8);
    d.same(who + " grid y", a->gridspace[1], b->gridspace[1], 1e-8);
    if (a->printersetting && b->printersetting) {
        const PrinterSetting& x = *a->printersetting;
        const PrinterSetting& y = *b->printersetting;
        for (auto [m, n] : {std::pair{x.leftmargin, y.leftmargin}, {x.topmargin, y.topmargin},
                            {x.rightmargin, y.rightmargin}, {x.bottommargin, y.bottommargin}})
            d.same(who + " margin", m, n, 0);
        d.same(who + " landscape", x.landscape, y.landscape, 0);
        d.same(who + " magnify", x.magnify, y.magnify, 1e-5);
    }
}

void samevnode(differences& d, const vnode* a, const vnode* b) {
    const std::string who = std::string("visual node ") + a->NodeName() + " in " + a->net->name;
    // Must come before the rest, which reads b.
    if (!b) return d.add(who + " is gone");
    d.same(who + " center x", a->center.x, b->center.x, 0);
    d.same(who + " center y", a->center.y, b->center.y, 0);
    d.same(who + " size given", a->sizegiven, b->sizegiven, 0);
    if (a->sizegiven) {
        d.same(who + " width", a->size.x, b->size.x, 0);
        d.same(who + " height", a->size.y, b->size.y, 0);
    }
    d.same(who + " dispform", a->dispform, b->dispform, 0);
    d.same(who + " MaxNumEntries", a->MaxNumEntries, b->MaxNumEntries, 0);
    d.same(who + " hidden", a->hidden, b->hidden, 0);
    // A field apart from size.y, compared whether or not a size was given.
    d.same(who + " height", a->height, b->height, 0);
}

std::string difference(bnet* a, bnet* b) {
    differences d;
    d.same("net name", a->name, b->name);
    d.same("net title", a->title, b->title);
    d.same("net comment", a->comment, b->comment);
    d.same("autoupdate", a->autoupdate, b->autoupdate, 0);
    sameuserfields(d, "net", a->fields, b->fields);
    // The loop below looks only for a's nodes in b; the count is what reveals an extra node in b.
    d.same("nodes", a->nodes.count, b->nodes.count, 0);
    for (int32_t i = 0; i < a->nodes.count; ++i) {
        bnode* x = a->nodes.items[i];
        // Looked up by name, so a change in the order of the nodes is not reported.
        bnode* y = FindNodeNamed_bn(x->var.name, b);
        if (!y) {
            d.add(std::string("node ") + x->var.name + " is gone");
            continue;
        }
        samenode(d, x, y);
    }
    const int32_t views = a->visnet ? a->visnet->count : 0;
    d.same("views", views, b->visnet ? b->visnet->count : 0, 0);
    // Pairs the views by position and stops at the shorter list; a differing count is already
    // recorded above.
    for (int32_t v = 0; v < views && b->visnet && v < b->visnet->count; ++v) {
        const vnet* x = a->visnet->items[v];
        const vnet* y = b->visnet->items[v];
        d.same("view name", x->name, y->name);
        sameview(d, x, y);
        for (int32_t i = 0; i < a->nodes.count; ++i) {
            const vnode* vx = VNodeInView_vn(a->nodes.items[i], x);
            bnode* other = FindNodeNamed_bn(a->nodes.items[i]->var.name, b);
            // A node that a's view does not show is passed over. One missing from b altogether was
            // reported in the loop above.
            if (vx && other) samevnode(d, vx, VNodeInView_vn(other, y));
        }
    }
    return d.text();
}

// The first error report made since the group began, as text.
std::string firsterror(const privategroup_sy& group, int64_t errorsbefore) {
    // Prefers the report's own text. Without one, a raised count that has moved still shows that
    // an error happened, so the caller never takes an unrecorded error for success.
    if (const rept* error = group.First(ERROR_SEV); error && error->text) return error->text;
    return errorsraised_sy() == errorsbefore ? std::string() : std::string("an error past the report cap");
}

}  // namespace

bnet* MakeRoundTripNet(RoundTripBytes& in) {
    std::vector<std::string> netnames;
    bnet* net = NewBNet_bn(nullptr, newstr_ut(name(in, netnames).c_str()), env_sy);
    if (!net) return nullptr;
    std::vector<vnet*> views;
    for (int32_t v = in.Chance(4) ? 2 : 1; v > 0; --v)
        if (vnet* view = ViewServices_bn().NewDefaultView_vn(net)) views.push_back(view);
    // Comes before any node is made, because setvnode places and sizes nodes within the drawing
    // bounds set here.
    for (vnet* view : views) setview(in, view);
    if (in.Chance(2)) SetNetTitle_bn(net, text(in, 300).c_str());
    if (in.Chance(2)) SetNetComment_bn(net, text(in, 1000).c_str());
    SetNetAutoUpdate_bn(net, in.Pick(2));
    setuserfields(in, nullptr, net);

    std::vector<std::string> nodenames;
    std::vector<bnode*> nodes;
    for (int32_t k = 1 + in.Pick(MAX_NODES); k > 0; --k) {
        bnode* node = NewNode_bn(name(in, nodenames).c_str(), 1 + in.Pick(MAX_STATES), net);
        // A refused node is left out, but its name stays taken, so later nodes do not reuse it.
        if (!node) continue;
        if (in.Chance(5)) SetNodeKind_bn(node, in.Chance(2) ? DECISION_NODE : CONSTANT_NODE);
        setstates(in, node);
        // States and links must be settled before the table, which has one row for each
        // combination of parent states and one column for each state.
        setparents(in, node, nodes);
        if (node->kind == NATURE_NODE) settable(in, node);
        if (in.Chance(2)) SetNodeTitle_bn(node, text(in, 300).c_str());
        if (in.Chance(3)) SetNodeComment_bn(node, text(in, 600).c_str());
        if (node->kind == NATURE_NODE && in.Chance(6)) setequation(in, node);
        if (in.Chance(3)) setfinding(in, node);
        setuserfields(in, node, nullptr);
        for (vnet* view : views) setvnode(in, node, view);
        // Added last, so a node is never offered to setparents as its own parent.
        nodes.push_back(node);
    }
    return net;
}

std::string RoundTripNet(bnet* net, const char* path) {
    std::string problem;
    {
        // This block ends the save's report group before the read opens its own, so that each
        // error is labelled with the step that raised it. The count is taken before the work, as
        // firsterror compares against it.
        privategroup_sy group;
        const int64_t errorsbefore = errorsraised_sy();
        filespec* file = newfilespec_ut(newstr_ut(path), env_sy);
        WriteNetFile_bn(net, file);
        freefilespec_ut(file);
        problem = firsterror(group, errorsbefore);
    }
    // Stops before reading, since a file from a failed save says nothing about the reader.
    if (!problem.empty()) return "saving: " + problem;
    privategroup_sy group;
    const int64_t errorsbefore = errorsraised_sy();
    filespec* file = newfilespec_ut(newstr_ut(path), env_sy);
    bnet* back = ReadNetFile_bn(file, READ_WITH_VIEWS);
    freefilespec_ut(file);
    problem = firsterror(group, errorsbefore);
    // Without a net there is nothing to compare or free, so this returns even when no error was
    // reported.
    if (!back) return "reading: " + (problem.empty() ? std::string("no net") : problem);
    // A read that raised an error is not compared, even if it gave a net: the error is the result.
    if (problem.empty()) problem = difference(net, back);
    else problem = "reading: " + problem;
    // Frees only the net read back; the one passed in stays with the caller. The result holds
    // copies of the texts, so it outlives the net.
    FreeNetWithViews_bn(back);
    return problem;
}
