// The table editor's commands, clipboard text and paste readers.

#include "ViewModel/ProbEditCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "Face/Clipboard.h"
#include "Face/CommandNumbers.h"
#include "Face/Messages.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/ViewModelReports.h"

namespace {

// ---- Tokens of pasted text ----

bool isblank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
bool islineend(char c) { return c == '\r' || c == '\n'; }
bool isspace(char c) { return isblank(c) || islineend(c); }

// Stops at the terminating zero, which is not white space, so the skippers here cannot run past
// the text.
const char* skipspace(const char* p) {
    while (isspace(*p))
        ++p;
    return p;
}
const char* skipblanks(const char* p) {
    while (isblank(*p))
        ++p;
    return p;
}
// Takes one line end, be it CR, LF or CR LF, and no more. Of two line ends in a row the second
// stays, which is how the grid reader notices an empty row.
const char* skiplineend(const char* p) {
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    return p;
}

// The value at p: up to white space, a comma or the end.
std::string_view token(const char* p) {
    // The result is empty when p stands on a comma. In "1,,2" one comma is skipped after the 1,
    // the next token is empty, and the readers refuse it.
    const char* end = p;
    while (*end && !isspace(*end) && *end != ',')
        ++end;
    return {p, static_cast<size_t>(end - p)};
}

// After a value: blanks (never a line end), then one comma with the blanks after it.
const char* aftervalue(const char* p, bool crosslines) {
    // The grid reader passes false because a line end closes its row; the list readers pass true
    // because line breaks mean nothing to them.
    p = crosslines ? skipspace(p) : skipblanks(p);
    if (*p == ',') p = crosslines ? skipspace(p + 1) : skipblanks(p + 1);
    return p;
}

// A token as it may be shown in a message: bounded, printable ASCII.
std::string shown(std::string_view word) {
    // The cut is made in bytes before the replacement, so each byte of a non-ASCII character
    // becomes its own question mark.
    std::string text(word.substr(0, 64));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
    if (word.size() > 64) text += "...";
    return text;
}

// The token as a real; false when it is too long to be a number or does not read as one.
bool readnumber(std::string_view word, double* num) {
    // The length has to be checked before the copy into the fixed buffer. The copy itself is
    // needed because a string_view has no terminating zero for strtoreal_sy to stop at.
    if (word.empty() || word.size() > static_cast<size_t>(MAX_PASTE_NUMBER_LEN_vn)) return false;
    char text[MAX_PASTE_NUMBER_LEN_vn + 1];
    memcpy(text, word.data(), word.size());
    text[word.size()] = 0;
    // A null result means the text was read as a number.
    return strtoreal_sy(text, num) == nullptr;
}

std::string ordinal(int32_t index) {
    char buffer[BUF_ordinal_to_str];
    return ordinalof_sy(index, buffer);
}

// ---- The working range ----

struct range {
    // Half open: row1 and col1 are one past the last row and column, so row1 - row0 is the number
    // of rows.
    int32_t row0, row1, col0, col1;
};

range rangeof(const ProbEdit* ed, const cellrect_vn& selection) {
    // An empty selection stands for the whole table. Commands that must not act that way, such as
    // Copy and Paste, test for emptiness themselves.
    if (selection.IsEmpty()) return {0, ProbEditNumRows_vn(ed), 0, ProbEditNumColumns_vn(ed)};
    return {selection.y0, selection.y1, selection.x0, selection.x1};
}

int32_t numstatesof(const ProbEdit* ed) { return ed->node->var.numstates; }

// Rows lie one after another with one float per state: with 3 states row 2 starts at entry 6. The
// product is taken in 64 bits because a large table can exceed 32.
float* probrow(ProbEdit* ed, int32_t row) { return ed->probs + static_cast<int64_t>(row) * numstatesof(ed); }

// The working table of the editor's kind, made full of missing entries when absent.
bool ensuretable(ProbEdit* ed) {
    // Only the table of the editor's own datatype is made, so callers that write to probs or
    // determin must know the datatype first. An existing table is left as it is.
    const int64_t rows = ProbEditNumRows_vn(ed);
    switch (ed->datatype) {
    case PROB_DATA:
        if (!ed->probs) {
            // Asks for at least one element, so a table without entries still gets a block and is
            // not taken for absent later. The fill uses the true count.
            ed->probs = newarray_ut<float>(static_cast<size_t>(std::max<int64_t>(rows * numstatesof(ed), 1)));
            std::fill_n(ed->probs, rows * numstatesof(ed), UNDEF_FLT);
        }
        return true;
    case DETERMIN_DATA:
        if (!ed->determin) {
            ed->determin = newarray_ut<intstate>(static_cast<size_t>(std::max<int64_t>(rows, 1)));
            std::fill_n(ed->determin, rows, MISSING_FUNC_STATE_vn);
        }
        return true;
    default:
        if (!ed->reals) {
            ed->reals = newarray_ut<float>(static_cast<size_t>(std::max<int64_t>(rows, 1)));
            std::fill_n(ed->reals, rows, UNDEF_FLT);
        }
        return true;
    }
}

}  // namespace

// ---- Paste readers ----

bool PasteProbBlock_vn(const char* text, int32_t width, int32_t height, float* out) {
    // This skip serves the emptiness test alone; reading starts again from the text below. An
    // empty first line is therefore not passed over but refused as a row that is too short.
    const char* p = skipspace(text);
    if (!*p && width > 0 && height > 0) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteGridNoNumbers));
        return false;
    }
    p = skipblanks(text);
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (!*p || islineend(*p)) {
                // Text that ends at the start of a row means missing rows; any other early end
                // means a short row. "1 2" and "1 2" with a line end, pasted into two rows, both
                // report 1 row of 2: the first at the test after the row, the second here.
                if (c == 0 && !*p)
                    showerror_sy(ERROR_SY(viewmodelreport::PasteRowsTooFew), r, height);
                else
                    showerror_sy(ERROR_SY(viewmodelreport::PasteRowTooShort), ordinal(r).c_str(), c,
                                 width);
                return false;
            }
            std::string_view word = token(p);
            double num;
            // A number that reads well but does not fit a float is refused with the same message
            // as an unreadable one.
            if (!readnumber(word, &num) || !fitsfloat_ut(num)) {
                showerror_sy(ERROR_SY(viewmodelreport::PasteGridNumberUnreadable),
                             shown(word).c_str(), ordinal(c).c_str(), ordinal(r).c_str());
                return false;
            }
            // Written while reading, so a failure further on leaves out partly filled. Callers
            // have to hand in scratch memory and discard it when false comes back.
            out[static_cast<int64_t>(r) * width + c] = dbltoflt_ut(num);
            p = aftervalue(p + word.size(), false);
        }
        // The last row needs no line end; what follows it is judged after the loop.
        if (r == height - 1) break;
        // The blanks and one comma after the last value are already skipped, so anything here
        // other than a line end is a value too many.
        if (*p && !islineend(*p)) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteRowTooWide), width, ordinal(r).c_str());
            return false;
        }
        if (!*p) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteRowsTooFew), r + 1, height);
            return false;
        }
        // Exactly one line end is taken, so an empty line in the middle is read as a row without
        // values.
        p = skipblanks(skiplineend(p));
    }
    // Trailing blanks and line ends are allowed, since copied grids often end with one.
    if (*skipspace(p)) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteGridTooTall), height);
        return false;
    }
    return true;
}

bool PasteRealList_vn(const char* text, int32_t count, float* out) {
    const char* p = skipspace(text);
    if (!*p) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteNoNumbers));
        return false;
    }
    // Line breaks count as plain white space here, so four values may come as one line, one column
    // or two rows of two.
    for (int32_t i = 0; i < count; ++i) {
        if (!*p) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteNumbersTooFew), i, count);
            return false;
        }
        std::string_view word = token(p);
        double num;
        if (!readnumber(word, &num)) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteNumberUnreadable), shown(word).c_str(),
                         ordinal(i).c_str());
            return false;
        }
        // The markers lie below the bound too: a real table has no missing entry to paste.
        if (num > 3.4028234663852886e38 || num < -3.336101437632636e38) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteNumberTooLarge), shown(word).c_str(),
                         ordinal(i).c_str());
            return false;
        }
        out[i] = dbltoflt_ut(num);
        p = aftervalue(p + word.size(), true);
    }
    // White space and one comma after the last value are already skipped: "1, 2," is accepted for
    // a count of 2, while "1, 2, 3" is refused.
    if (*p) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteNumbersTooMany), count);
        return false;
    }
    return true;
}

intstate StateOfPasteText_vn(const char* word, const bnode* node) {
    // The marker words are tested before the state names, so "x" means impossible even for a node
    // with a state of that name.
    if (!strcmp(word, "@imposs") || !strcmp(word, "x")) return IMPOSS_FUNC_STATE_vn;
    if (!strcmp(word, "@undef") || !strcmp(word, "?")) return MISSING_FUNC_STATE_vn;
    const Variable& var = node->var;
    // Names are compared with case, and only for words that begin with an ASCII letter. Other
    // words can be markers or state numbers.
    if (((*word >= 'a' && *word <= 'z') || (*word >= 'A' && *word <= 'Z')) && realblock_ut(var.states))
        for (intstate s = 0; s < var.numstates; ++s)
            if (var.states[s] && !strcmp(var.states[s], word)) return s;
    // Nine digits stay below the 32-bit limit, 999999999 against 2147483647, so the conversion
    // cannot overflow. Leading zeros are accepted: "007" is state 7.
    if (*word && strspn(word, "0123456789") == strlen(word) && strlen(word) <= 9) {
        intstate s = static_cast<intstate>(atol(word));
        if (s < var.numstates) return s;
    }
    return NO_SUCH_STATE;
}

bool PasteStateList_vn(const char* text, int32_t count, const bnode* node, intstate* out) {
    const char* p = skipspace(text);
    if (!*p) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteClipboardEmpty));
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (!*p) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteStatesTooFew), i, count);
            return false;
        }
        std::string_view word = token(p);
        intstate state = NO_SUCH_STATE;
        // A longer word skips the lookup and keeps NO_SUCH_STATE, so it is reported as unreadable.
        if (word.size() <= static_cast<size_t>(MAX_PASTE_STATE_LEN_vn))
            state = StateOfPasteText_vn(std::string(word).c_str(), node);
        if (state == NO_SUCH_STATE) {
            showerror_sy(ERROR_SY(viewmodelreport::PasteStateUnreadable), shown(word).c_str(),
                         ordinal(i).c_str());
            return false;
        }
        // As in the other readers, out is partly written when a later word fails.
        out[i] = state;
        p = aftervalue(p + word.size(), true);
    }
    if (*p) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteStatesTooMany), count);
        return false;
    }
    return true;
}

// ---- Clipboard text ----

namespace {

void appendvalue(std::string& text, float value) {
    // The two markers must be caught before the formatting, which would print them as ordinary
    // numbers. The letters are the words StateOfPasteText_vn reads back in a state table.
    if (value == UNDEF_FLT) {
        text += "?";
    } else if (value == IMPOSS_FLT) {
        text += "x";
    } else {
        char number[40];
        // Six significant digits: one third becomes 0.333333, so copying and pasting back can
        // change the last bits of a value.
        snprintf(number, sizeof number, "%.6g", static_cast<double>(value));
        text += number;
    }
}

}  // namespace

std::string ProbEditClipboardText_vn(const ProbEdit* ed, const cellrect_vn& selection) {
    std::string text;
    const range r = rangeof(ed, selection);
    for (int32_t row = r.row0; row < r.row1; ++row) {
        // The line end goes between rows, with none after the last. Two rows of two come out as
        // 0.2, tab, 0.8, line end, 1, tab, 0, a shape PasteProbBlock_vn reads.
        if (row > r.row0) text += "\r\n";
        switch (ed->datatype) {
        case PROB_DATA:
            for (int32_t c = r.col0; c < r.col1; ++c) {
                if (c > r.col0) text += "\t";
                // An absent table reads as missing entries and is not created, which lets copying
                // work on a const editor.
                appendvalue(text, ed->probs ? ed->probs[static_cast<int64_t>(row) * numstatesof(ed) + c] : UNDEF_FLT);
            }
            break;
        // State and real tables have one entry per row, so the selected columns play no part in
        // them.
        case DETERMIN_DATA: {
            char buffer[STATE_NUM_BUF_bn];
            intstate state = ed->determin ? ed->determin[row] : MISSING_FUNC_STATE_vn;
            const Variable& var = ed->node->var;
            text += StateNumText_bn(state, realblock_ut(var.states) ? var.states : nullptr, buffer);
            break;
        }
        default:
            appendvalue(text, ed->reals ? ed->reals[row] : UNDEF_FLT);
            break;
        }
    }
    return text;
}

// ---- Commands on rows ----

namespace {

void removecells(ProbEdit* ed, const range& r, bool impossible) {
    // Makes the table first, so that MakeImpossible has somewhere to write when nothing was
    // entered yet.
    ensuretable(ed);
    for (int32_t row = r.row0; row < r.row1; ++row) {
        // Respects the selected columns, and runs for a probability table alone; with another
        // datatype a leftover probs block keeps its values.
        if (ed->probs)
            for (int32_t c = r.col0; c < r.col1 && ed->datatype == PROB_DATA; ++c)
                probrow(ed, row)[c] = impossible ? IMPOSS_FLT : UNDEF_FLT;
        // Experience belongs to the row, so it is reset even when just some of the row's cells are
        // removed.
        if (ed->experience) ed->experience[row] = -1;
        if (ed->determin) ed->determin[row] = impossible ? IMPOSS_FUNC_STATE_vn : MISSING_FUNC_STATE_vn;
        if (ed->reals) ed->reals[row] = impossible ? IMPOSS_FLT : UNDEF_FLT;
    }
}

void uniformrows(ProbEdit* ed, const range& r) {
    // The caller must have checked for PROB_DATA: with another datatype this makes no probs table
    // for the loop to write to.
    ensuretable(ed);
    const int32_t n = numstatesof(ed);
    // Fills the full row whatever columns are selected, because the entries must sum to 1
    // together. Four states get 0.25 each.
    for (int32_t row = r.row0; row < r.row1; ++row)
        std::fill_n(probrow(ed, row), n, static_cast<float>(1.0 / n));
}

void randomrows(ProbEdit* ed, const range& r) {
    ensuretable(ed);
    const int32_t n = numstatesof(ed);
    for (int32_t row = r.row0; row < r.row1; ++row) {
        // DoProbEditCommand_vn refuses CONTIN_DATA beforehand; it would otherwise take the
        // probability branch without a table made for it.
        if (ed->datatype == DETERMIN_DATA)
            ed->determin[row] = randint_ut(n);
        else
            RandomProbVector_bn(probrow(ed, row), n);
    }
}

// Row by row; a row the step refuses with `stopcode` stops the command there. The number
// of the row that stopped it, or -1.
template <typename Step> int32_t eachrow(ProbEdit* ed, const range& r, int32_t stopcode, Step step, bool* changed) {
    const int32_t n = numstatesof(ed);
    // Holds the row as it was, so a step that leaves the row alone does not mark the table as
    // changed.
    std::vector<float> before(n);
    for (int32_t row = r.row0; row < r.row1; ++row) {
        float* cells = probrow(ed, row);
        std::copy_n(cells, n, before.begin());
        // Rows before the stopping one keep their new values, and changed already tells of them.
        // The stopping row itself is not compared. Any other return code lets the loop go on.
        if (step(cells, n) == stopcode) return row;
        // Sets the flag and does not clear it, so the caller must start it at false.
        if (memcmp(before.data(), cells, n * sizeof(float)) != 0) *changed = true;
    }
    return -1;
}

void showrow(ProbEdit* ed, int32_t row) {
    // The table can be worked on without a screen; then there is nothing to scroll.
    if (ed->screen) ed->screen->GoToRow(row);
}

}  // namespace

// The okay text of Check, or NULL after the first bad row was shown with -2162.
const char* CheckProbEditRows_vn(ProbEdit* ed, const cellrect_vn& selection) {
    const range r = rangeof(ed, selection);
    const int32_t n = numstatesof(ed);
    bool somemissing = false;
    // Without a probs table the loop does not run, and the test after it reports the rows as
    // missing.
    for (int32_t row = r.row0; row < r.row1 && ed->probs; ++row) {
        int32_t flags = ProbVectorFlags_bn(probrow(ed, row), n);
        if (flags & PROB_UNDEF) somemissing = true;
        // Missing and impossible entries are no reason to stop. Any flag left after this makes the
        // row bad.
        flags &= ~(PROB_IMPOSS | PROB_UNDEF);
        if (!flags) continue;
        char words[PROB_FLAGS_TEXT_LEN];
        ProbFlagsText_bn(flags, true, words, sizeof words);
        // The row is brought into view before the message, so the user sees what the message
        // speaks of.
        showrow(ed, row);
        showerror_sy(ERROR_SY(viewmodelreport::CheckedRowBad), words);
        return nullptr;
    }
    // An absent table counts as nothing entered, unless it has no rows at all.
    if (!ed->probs && ProbEditNumRows_vn(ed) > 0) somemissing = true;
    if (selection.IsEmpty())
        return somemissing ? "Some probabilities have not been entered, but those that have are okay (between 0 and 1, and each row sums to 1)"
                           : "All probabilities are present and okay (between 0 and 1, and each row sums to 1)";
    return somemissing ? "Some of the selected probabilities have not been entered, but those that have are okay (between 0 and 1, and each row sums to 1)"
                       : "Selected probabilities are present and okay (between 0 and 1, and each row sums to 1)";
}

bool ProbEditMenuState_vn(int32_t command, const ProbEdit* ed, const cellrect_vn& selection, bool* enabled) {
    // The return value tells whether the command is handled here; when it is false, enabled is
    // left as the caller set it.
    switch (command) {
    case cmd::Close: case cmd::Save: case cmd::SaveAs: case cmd::SelectAll: case cmd::RemoveRelation:
        *enabled = true;
        return true;
    // These need a real selection, although an empty one stands for the whole table elsewhere.
    case cmd::Cut: case cmd::Copy: case cmd::Delete:
        *enabled = !selection.IsEmpty();
        return true;
    case cmd::Paste:
        *enabled = ClipboardHasText_fc();
        return true;
    // Kept disabled to match DoProbEditCommand_vn, which answers these four with a
    // not-yet-available notice.
    case cmd::EquationToTable: case cmd::Fade: case cmd::Soften: case cmd::Harden:
        *enabled = false;
        return true;
    case cmd::UniformProbabilities: case cmd::FillInMissing: case cmd::Normalize: case cmd::CheckProbabilities:
        *enabled = ed->chance == CHANCE;
        return true;
    case cmd::Randomize:
        *enabled = ed->datatype != CONTIN_DATA;
        return true;
    default:
        return false;
    }
}

namespace {

bool copycells(ProbEdit* ed, const cellrect_vn& selection) {
    if (selection.IsEmpty()) {
        showerror_sy(ERROR_SY(viewmodelreport::CutCopyNothingSelected));
        return false;
    }
    CopyText_fc(ProbEditClipboardText_vn(ed, selection).c_str(), true);
    return true;
}

// Reads the text by the table's reader into scratch, and only when all of it reads puts
// it over the selection.
bool pastetext(ProbEdit* ed, const cellrect_vn& selection, const char* text) {
    // Both callers have refused an empty selection, so this is the selection itself and not the
    // whole table.
    const range r = rangeof(ed, selection);
    const int32_t rows = r.row1 - r.row0, columns = r.col1 - r.col0;
    if (ed->datatype == PROB_DATA) {
        // The extra byte keeps the request above zero: 2 rows of 3 floats ask for 25 bytes, no
        // cells for 1.
        auto* block = static_cast<float*>(trynewmem_ut(static_cast<size_t>(rows) * columns * sizeof(float) + 1));
        if (!block) {
            NOMEMORY_SY(viewmodelreport::PasteProbsMemory,
                        static_cast<double>(rows) * columns * sizeof(float));
            return false;
        }
        bool ok = PasteProbBlock_vn(text, columns, rows, block);
        if (ok) {
            // The table is made only once the text has been read in full, so a failed paste does
            // not leave a new table behind.
            ensuretable(ed);
            for (int32_t row = 0; row < rows; ++row) {
                float* cells = probrow(ed, r.row0 + row);
                // Only the selected columns are overwritten. The trimming that follows is given
                // the whole row, because rounding concerns the row's sum and not the pasted part.
                std::copy_n(block + static_cast<int64_t>(row) * columns, columns, cells + r.col0);
                TrimRowRounding_vn(cells, numstatesof(ed));
            }
        }
        freemem_ut(block);
        return ok;
    }
    // One state per row is expected, however many columns are selected.
    if (ed->datatype == DETERMIN_DATA) {
        auto* states = static_cast<intstate*>(trynewmem_ut(static_cast<size_t>(rows) * sizeof(intstate) + 1));
        if (!states) {
            NOMEMORY_SY(viewmodelreport::PasteStatesMemory,
                        static_cast<double>(rows) * sizeof(intstate));
            return false;
        }
        bool ok = PasteStateList_vn(text, rows, ed->node, states);
        if (ok) {
            ensuretable(ed);
            std::copy_n(states, rows, ed->determin + r.row0);
        }
        freemem_ut(states);
        return ok;
    }
    auto* reals = static_cast<float*>(trynewmem_ut(static_cast<size_t>(rows) * sizeof(float) + 1));
    if (!reals) {
        NOMEMORY_SY(viewmodelreport::PasteRealsMemory, static_cast<double>(rows) * sizeof(float));
        return false;
    }
    bool ok = PasteRealList_vn(text, rows, reals);
    if (ok) {
        ensuretable(ed);
        std::copy_n(reals, rows, ed->reals + r.row0);
    }
    freemem_ut(reals);
    return ok;
}

bool pastecells(ProbEdit* ed, const cellrect_vn& selection) {
    if (selection.IsEmpty()) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteNothingSelected));
        return false;
    }
    char* text = PasteText_fc();
    // Ends without a message from here when the clipboard gives no text.
    if (!text) return false;
    bool ok = pastetext(ed, selection, text);
    // The clipboard text belongs to this function and is released whether or not the paste
    // succeeded.
    freemem_ut(text);
    return ok;
}

}  // namespace

bool PasteIntoProbEdit_vn(ProbEdit* ed, const cellrect_vn& selection, const char* text) {
    if (selection.IsEmpty()) {
        showerror_sy(ERROR_SY(viewmodelreport::PasteNothingSelected));
        return false;
    }
    if (!pastetext(ed, selection, text)) return false;
    // Set here because this way in does not pass through DoProbEditCommand_vn, which marks the
    // change for its own paste. Redrawing is left to the caller.
    ed->changed = true;
    return true;
}

bool DoProbEditCommand_vn(int32_t command, ProbEdit* ed, cellrect_vn* selection) {
    // Taken before the command runs; the widening of the selection at the end does not affect it.
    const range r = rangeof(ed, *selection);
    bool changed = false;
    bool wholerows = false;
    bool done = true;
    switch (command) {
    case cmd::Copy:
        return copycells(ed, *selection);
    case cmd::Cut:
        // The copy must succeed before anything is removed, or the cells would be lost without
        // being on the clipboard.
        if (!copycells(ed, *selection)) return false;
        removecells(ed, r, false);
        changed = true;
        break;
    case cmd::Paste:
        if (!pastecells(ed, *selection)) return false;
        changed = true;
        break;
    case cmd::Delete:
    // Differs from Delete in the menu only, where it stays enabled without a selection. With an
    // empty selection both clear the whole table.
    case cmd::RemoveRelation:
        removecells(ed, r, false);
        changed = true;
        break;
    case cmd::MakeImpossible:
        removecells(ed, r, true);
        changed = true;
        break;
    case cmd::UniformProbabilities:
        // Refused before uniformrows, so no table is made and nothing is marked as changed.
        if (ed->datatype != PROB_DATA) return false;
        uniformrows(ed, r);
        changed = wholerows = true;
        break;
    case cmd::Randomize:
        if (ed->datatype == CONTIN_DATA) return false;
        randomrows(ed, r);
        changed = wholerows = true;
        break;
    case cmd::FillInMissing: {
        // Without a table there is no row to fill, and eachrow needs one to read from.
        if (ed->datatype != PROB_DATA || !ed->probs) return false;
        int32_t stop = eachrow(ed, r, -19, FillMissingProb_bn, &changed);
        wholerows = true;
        if (stop >= 0) {
            showrow(ed, stop);
            showerror_sy(ERROR_SY(viewmodelreport::RowSumAboveOne));
            // Reports failure but still runs the code after the switch, since rows before the
            // stopping one may have changed and need marking and redrawing.
            done = false;
        }
        break;
    }
    case cmd::Normalize: {
        if (ed->datatype != PROB_DATA || !ed->probs) return false;
        // Wraps the three-argument function to fit the two-argument step that eachrow calls.
        auto normalize = [](float* cells, int32_t n) { return NormalizeProbsChecked_bn(cells, n, nullptr); };
        int32_t stop = eachrow(ed, r, -20, normalize, &changed);
        wholerows = true;
        if (stop >= 0) {
            showrow(ed, stop);
            showerror_sy(ERROR_SY(viewmodelreport::RowAllZero));
            done = false;
        }
        break;
    }
    case cmd::CheckProbabilities: {
        if (ed->datatype != PROB_DATA) return false;
        const char* okay = CheckProbEditRows_vn(ed, *selection);
        if (okay) AlertUser_fc("%s", okay);
        // Returns at once: a check alters no cells, so there is nothing to mark or redraw. The bad
        // row's message was already shown by CheckProbEditRows_vn.
        return okay != nullptr;
    }
    case cmd::EquationToTable:
    case cmd::Fade:
    case cmd::Soften:
    case cmd::Harden:
        NotYetAvailable_fc();
        return false;
    default:
        return false;
    }
    if (changed) ed->changed = true;
    // These commands rewrite full rows, so the selection grows to show it: columns 1 to 2 of a
    // table with 4 become 0 to 4. An empty selection stays empty.
    if (wholerows && !selection->IsEmpty()) {
        selection->x0 = 0;
        selection->x1 = ProbEditNumColumns_vn(ed);
    }
    // Comes after the widening, so that the cells changed outside the user's columns are redrawn
    // too.
    if (changed && ed->screen) ed->screen->RedrawCells(*selection);
    return done;
}
