// Value and table texts. Numbers are written in the "C" locale; each text is built in the
// caller's buffer, so two texts asked for in one expression never share storage. A table
// is printed one row at a time from a row buffer, which keeps the column arithmetic local.

#include "Bn/core/NetTexts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "Bn/core/ProbPrint.h"
#include "NetModel/StateNames.h"

namespace {

// Labels of states and parents in table comments are cut to this many characters.
constexpr int32_t TABLE_LABEL_LIMIT = 16;
// Padding runs are capped so that one odd entry can't push a line out without bound.
constexpr int32_t MAX_PAD = 80;

// ---- Numbers ----

bool isintegral(double x) {
    // The range test comes before the cast, because converting a double beyond the range of
    // int64_t is undefined. NaN fails the comparisons and counts as not integral.
    return x > -1e15 && x < 1e15 && x == static_cast<double>(static_cast<int64_t>(x));
}

// A level: all the digits of an integral value, else `digits` significant digits.
void levelnumber(double x, int digits, char* out, size_t size) {
    // With 3 digits, 1234567 is written in full, while 1234.5 becomes "1.23e+03".
    if (isintegral(x))
        formatc_sy(out, size, "%.0f", x);
    else
        formatc_sy(out, size, "%.*g", digits, x);
}

// The comparison takes in values beyond the marker as well as the marker itself.
bool isminusinfinity(double x) {
    return x <= NEG_INFINITY_DBL;
}
bool isplusinfinity(double x) {
    return x >= INFINITY_DBL;
}

// ---- Labels ----

// The label text of a state with the given interval words; buffer holds STATE_LABEL_BUF_bn.
const char* label(intstate state, const bnode* node, const IntervalWords_bn& words, char* buffer) {
    // Without a node there is no state count to check against, and the state goes on to the
    // generic label at the end.
    if (node && state >= node->var.numstates) {
        ASSERT_FAILED_SY("!bnd || st < bnd->var.numstates");
        return "error";
    }
    if (state < 0) {
        if (state == IMPOSS_STATE) return "x";
        if (state == UNDEF_STATE) return " ";
        // Other negative states end up in StateNumText_bn's internal error and come out as
        // "@error".
        return StateNumText_bn(state, nullptr, buffer);
    }
    if (node) {
        // A title wins over a name, and a name over a level text. The result may point into the
        // node's own strings or at a literal, so callers must use the returned pointer and not
        // assume that buffer was filled.
        const Variable& var = node->var;
        if (realblock_ut(var.statetitles) && var.statetitles[state]) return var.statetitles[state];
        if (realblock_ut(var.states) && var.states[state]) return var.states[state];
        if (const char* level = StateLevelText_bn(state, node, words, buffer)) return level;
    }
    // The capital marks two-digit numbers and up: state 7 gives "state7", state 12 gives
    // "State12".
    if (state < 10) {
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "state%d", state);
        return buffer;
    }
    formatc_sy(buffer, STATE_LABEL_BUF_bn, "State%d", state);
    return buffer;
}

// Copies text into buffer (limit + 1 bytes) as a display text.
char* cleancopy(const char* text, bool underscoreisspace, char* buffer, int32_t limit) {
    int32_t n = 0;
    bool inrun = false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n < limit;
         ++p) {
        const bool printable = *p >= 0x20 && *p != 0x7F;
        if (!printable) {
            // A run of control characters becomes one space, so "a\r\n\tb" is copied as "a b".
            if (!inrun) buffer[n++] = ' ';
            inrun = true;
            continue;
        }
        inrun = false;
        buffer[n++] = underscoreisspace && *p == '_' ? ' ' : static_cast<char>(*p);
    }
    // A cut must not leave half a UTF-8 character behind.
    if (text[0] && n == limit) {
        // Walks back over continuation bytes to find the lead byte of the last character.
        int32_t back = n;
        while (back > 0 && (static_cast<unsigned char>(buffer[back - 1]) & 0xC0) == 0x80)
            --back;
        if (back > 0 && static_cast<unsigned char>(buffer[back - 1]) >= 0xC0) {
            const unsigned char lead = static_cast<unsigned char>(buffer[back - 1]);
            const int32_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
            // The lead byte tells how many bytes the character needs. With limit 4, "abc" followed
            // by a two-byte character has kept one of its two bytes, so n falls to 3. "ab"
            // followed by the same character fits whole and stays at 4.
            if (n - (back - 1) < need) n = back - 1;
        }
    }
    buffer[n] = '\0';
    return buffer;
}

bool hastitles(const bnode* node) {
    return node && realblock_ut(node->var.statetitles);
}

// ---- Table printing ----

// What a table print needs at every cell.
struct tablesetup {
    // Entries are stored configuration by configuration: entry e of row r is at r * perrow + e.
    // The table, the node and the indent are borrowed from the caller.
    const void* table;
    TypeCode dtype;
    const bnode* node;
    int32_t width;    // significant digits of reals
    int32_t colwidth; // W
    int32_t perrow;   // entries per configuration
    int32_t depth;    // L
    int32_t numparents;
    // flat puts one pair of parentheses round the whole table instead of nesting them by parent.
    // It and compact affect the file form alone.
    bool flat, comments, compact, vectors;
    const char* indent;
};

bool isstatetype(TypeCode dtype) {
    return dtype == INT_TYPE || dtype == SHORT_TYPE;
}

intstate stateat(const tablesetup& t, int64_t i) {
    return t.dtype == INT_TYPE ? static_cast<const int32_t*>(t.table)[i]
                               : static_cast<const int16_t*>(t.table)[i];
}

double realat(const tablesetup& t, int64_t i, bool* undef, bool* imposs) {
    if (t.dtype == FLOAT_TYPE) {
        // The markers are compared in the table's own precision before widening, because a float
        // marker need not equal the double one once converted.
        const float x = static_cast<const float*>(t.table)[i];
        *undef = x == UNDEF_FLT;
        *imposs = x == IMPOSS_FLT;
        return x;
    }
    const double x = static_cast<const double*>(t.table)[i];
    *undef = x == UNDEF_DBL;
    *imposs = x == IMPOSS_DBL;
    return x;
}

// The text of entry i, in the file form or the report form.
void entrytext(const tablesetup& t, int64_t i, bool filemode, CharBuf* out) {
    char buffer[STATE_LABEL_BUF_bn];
    if (isstatetype(t.dtype)) {
        const intstate state = stateat(t, i);
        const Variable& var = t.node->var;
        if (state >= var.numstates) {
            // Kept as the number it was read as, so that the file reads back whole.
            ASSERT_FAILED_SY("idatum < bnd->var.numstates");
            out->append(StateNumText_bn(state, nullptr, buffer));
        } else if (filemode) {
            // The file form writes a name or "#n", as the print options say; the report form takes
            // the display label instead.
            out->append(StateNumText_bn(state, var.states, buffer));
        } else {
            out->append(StateLabel_bn(state, t.node, buffer));
        }
        return;
    }
    bool undef = false, imposs = false;
    const double x = realat(t, i, &undef, &imposs);
    if (undef || imposs) {
        // The file form spells the markers out as words, while a report shows a blank or an "x" as
        // it does for states.
        out->append(filemode ? (undef ? "@undef" : "@imposs") : (undef ? " " : "x"));
        return;
    }
    const char* text = t.dtype == FLOAT_TYPE ? realtostr6_sy(x, t.width) : realtostr_sy(x, t.width);
    // Compact files drop the zero before the point: "0.25" becomes ".25" and "-0.5" becomes "-.5".
    // A plain "0" has no point after it and stays. The pointer moves along; the text itself is not
    // changed.
    if (t.compact && filemode) {
        if (text[0] == '0' && text[1] == '.') {
            ++text;
        } else if (text[0] == '-' && text[1] == '0' && text[2] == '.') {
            out->push('-');
            text += 2;
        }
    }
    out->append(text);
}

// The row buffer holds one line: a newline goes out with its line (flushline) before the
// next line starts, so the buffer's length is the column at its end. Scanning for the line's
// start instead made a table row of a node with thousands of states quadratic to write.
size_t linelength(const CharBuf& line) {
    return line.size();
}

// Pads to the column but with at least the given number of spaces, so an overlong entry pushes the
// line along without touching its neighbour. At length 10, column 14 takes 4 spaces; at length 16
// with a minimum of 1 it takes 1.
void padto(CharBuf* line, size_t column, size_t atleast) {
    const size_t len = linelength(*line);
    size_t pad = len < column ? column - len : 0;
    pad = std::min<size_t>(std::max(pad, atleast), MAX_PAD);
    for (size_t i = 0; i < pad; ++i)
        line->push(' ');
}

// A negative count writes nothing. Callers rely on this when they pass differences such as depth -
// 3.
void spaces(CharBuf* line, int64_t n) {
    for (int64_t i = 0; i < std::min<int64_t>(n, MAX_PAD); ++i)
        line->push(' ');
}

// Writes the row buffer out and empties it; false when the text or the channel failed.
bool flushline(CharBuf* line) {
    // The buffer is emptied on failure too. The channel's file is asked for its error state as
    // well, since a buffered write can fail later than the call that made it.
    bool ok = !line->failed;
    if (ok && !line->empty()) ok = outstrlen_sy(line->begin, line->size()) >= 0;
    line->clear();
    return ok && !(outchan_sy && outchan_sy->file && ferror(outchan_sy->file));
}

// Column widths of the parents in comments: the longer of the name and the longest label.
std::vector<int32_t> parentcolumns(const bnode* node, int32_t limit) {
    std::vector<int32_t> widths;
    char name[MAX_NAME_LEN_SY + 1];
    for (int32_t p = 0; p < node->preds.count; ++p) {
        const int32_t namelen = static_cast<int32_t>(strlen(PrintInputName_bn(p, node, name)));
        const bnode* parent = node->preds.items[p];
        // A missing parent contributes no labels, leaving its column to the name. The extra 1 is
        // the gap before the next column.
        const int32_t labels = parent ? MaxStateLabelCleanLen_bn(parent, limit) : 0;
        widths.push_back(std::max(namelen, labels) + 1);
    }
    return widths;
}

void appendparentlabels(const tablesetup& t, const intstate* config,
                        const std::vector<int32_t>& widths, bool tabs, CharBuf* line) {
    char buffer[MAX_PAD + 1];
    for (int32_t p = 0; p < t.numparents; ++p) {
        if (tabs && p > 0) line->push('\t');
        // The widths count from the start of the label, not of the line. The last column is left
        // unpadded, as nothing follows it.
        const size_t start = linelength(*line);
        line->append(
            StateLabelClean_bn(config[p], t.node->preds.items[p], buffer, TABLE_LABEL_LIMIT));
        if (!tabs && p + 1 < t.numparents) padto(line, start + static_cast<size_t>(widths[p]), 1);
    }
}

void appendparentnames(const tablesetup& t, const std::vector<int32_t>& widths, bool tabs,
                       CharBuf* line) {
    char name[MAX_NAME_LEN_SY + 1];
    for (int32_t p = 0; p < t.numparents; ++p) {
        if (tabs && p > 0) line->push('\t');
        // The same widths as for the labels are used, which is what lines the names up over them.
        const size_t start = linelength(*line);
        line->append(PrintInputName_bn(p, t.node, name));
        if (!tabs && p + 1 < t.numparents) padto(line, start + static_cast<size_t>(widths[p]), 1);
    }
}

// The file form: nested parentheses, comment columns after "// ".
void printfiletable(const tablesetup& t, int64_t numconfigs) {
    // Entries start at least 3 characters in because the header line above them opens with "// ",
    // which takes that much.
    const int32_t lead = std::max(3, t.depth); // entries start here, after the indent
    // Leaves room for the entries, the deepest run of closing parentheses and the comma. With two
    // parents, vectors of 2 entries and colwidth 11, depth and lead are 3, so comments start at 3
    // + 22 + 3 + 1 = 29.
    const int32_t commentcol = lead + t.perrow * t.colwidth + t.depth + 1;
    const char* separator = t.compact ? "," : ", ";
    const std::vector<int32_t> widths =
        t.comments ? parentcolumns(t.node, TABLE_LABEL_LIMIT) : std::vector<int32_t>();
    CharBuf line;
    if (t.comments && (t.vectors || t.numparents > 0)) {
        line.append(t.indent);
        const size_t base = linelength(line);
        if (t.vectors) {
            line.append("// ");
            // Together with the three characters of "// " this reaches lead, so the first state
            // label stands over the first entry.
            spaces(&line, t.depth - 3);
            char buffer[MAX_PAD + 1];
            for (intstate s = 0; s < t.node->var.numstates; ++s) {
                line.append(StateLabelClean_bn(s, t.node, buffer, TABLE_LABEL_LIMIT));
                padto(&line, base + static_cast<size_t>(lead + (s + 1) * t.colwidth), 1);
            }
        }
        if (t.numparents > 0) {
            // After vector labels the line already ends in a space, so no minimum gap is asked
            // for.
            padto(&line, base + static_cast<size_t>(commentcol), t.vectors ? 0 : 1);
            line.append("// ");
            appendparentnames(t, widths, false, &line);
        }
        line.push('\n');
        // A failed write ends the print; the function returns nothing, so the caller is not told
        // here.
        if (!flushline(&line)) return;
    }
    std::vector<intstate> config(static_cast<size_t>(t.numparents), 0);
    bndlist parents = t.node->preds; // a view: never grown or freed
    // The first row opens the full depth; later rows reopen what the row before closed.
    int32_t opening = t.depth;
    bool atlinestart = true;
    for (int64_t row = 0; row < numconfigs; ++row) {
        const bool lastrow = row + 1 == numconfigs;
        if (atlinestart) {
            line.append(t.indent);
            // The opening parentheses take up part of the lead. With lead 3 and one parenthesis, 2
            // spaces are written, so entries start in the same column whatever the nesting.
            if (t.comments && t.depth > 0) spaces(&line, lead - opening);
        }
        for (int32_t i = 0; i < opening; ++i)
            line.push('(');
        size_t entrystart = linelength(line);
        for (int32_t e = 0; e < t.perrow; ++e) {
            if (e > 0) {
                if (t.comments) {
                    line.push(',');
                    padto(&line, entrystart + static_cast<size_t>(t.colwidth), 1);
                } else {
                    line.append(separator);
                }
                entrystart = linelength(line);
            }
            entrytext(t, row * t.perrow + e, true, &line);
        }
        // The length of the last entry alone, taken before the closing parentheses are added; the
        // comment padding below needs it.
        const size_t lastlen = linelength(line) - entrystart;
        const int32_t carry = ConfigCarryLength_bn(config.data(), parents);
        // A vector row has parentheses of its own, so it closes the full carry; a single-entry row
        // closes one fewer. With a carry of 2, vectors end in "))" and the next row starts with
        // "((". A flat table closes its one pair after the last row.
        const int32_t closed = t.flat ? (lastrow ? 1 : 0) : t.vectors ? carry : carry - 1;
        for (int32_t i = 0; i < closed; ++i)
            line.push(')');
        opening = t.flat ? 0 : closed;
        if (!t.comments) {
            if (!lastrow) {
                // Vectors get a line each. Single entries stay on one line until a carry of 2 or
                // more closes a group.
                const bool breakline = t.vectors ? carry >= 1 : carry >= 2;
                line.append(breakline ? ",\n" : separator);
                atlinestart = breakline;
            }
        } else if (t.numparents > 0) {
            // The separator, or the semicolon after the last row, must come before "// ", or it
            // would become part of the comment.
            line.push(lastrow ? ';' : ',');
            // The closed parentheses and the last entry's length cancel out, which puts the
            // comment at commentcol. In the example of 29 the last entry starts at 14, and 14 + 1
            // for the comma + 11 + 3 gives 29.
            spaces(&line, static_cast<int64_t>(t.colwidth) - closed + t.depth -
                              static_cast<int64_t>(lastlen));
            line.append("// ");
            appendparentlabels(t, config.data(), widths, false, &line);
            if (!lastrow) line.push('\n');
            atlinestart = true;
        }
        if (!flushline(&line)) return;
        // The step comes last, because the carry and the parent labels above read the
        // configuration of the row just printed.
        NextConfig_bn(config.data(), parents);
    }
}

// The report form: columns of labels or numbers, padded or tab separated.
void printreporttable(const tablesetup& t, int64_t numconfigs, bool tabs) {
    int32_t colwidth = t.colwidth;
    // Number widths mean nothing to state labels, so the longest label sets the column instead.
    // The minimum of 1 keeps a column when the labels are empty.
    if (isstatetype(t.dtype)) colwidth = std::max(1, MaxStateLabelLen_bn(t.node));
    const std::vector<int32_t> widths =
        t.comments ? parentcolumns(t.node, MAX_PAD) : std::vector<int32_t>();
    const auto endcell = [&](CharBuf* line, size_t start) {
        if (tabs)
            line->push('\t');
        else
            padto(line, start + static_cast<size_t>(colwidth), 1);
    };
    CharBuf line;
    if (t.comments) {
        const char* name = t.node->var.name ? t.node->var.name : "";
        // The node's name gets a line to itself when the header cells are needed for state labels
        // or when it is wider than a column. Otherwise it heads the single column.
        const bool ownline = t.vectors || static_cast<int32_t>(strlen(name)) > colwidth;
        if (ownline) {
            line.append(t.indent);
            line.append(name);
            line.append(":\n");
        }
        line.append(t.indent);
        char buffer[STATE_LABEL_BUF_bn];
        for (int32_t e = 0; e < t.perrow; ++e) {
            const size_t start = linelength(line);
            if (t.vectors)
                line.append(StateLabel_bn(e, t.node, buffer));
            else if (!ownline)
                line.append(name);
            // The last cell is ended just when parent columns follow, so a line without them has
            // no trailing tab or padding.
            if (e + 1 < t.perrow || t.numparents > 0) endcell(&line, start);
        }
        appendparentnames(t, widths, tabs, &line);
        line.push('\n');
        if (!flushline(&line)) return;
    }
    std::vector<intstate> config(static_cast<size_t>(t.numparents), 0);
    bndlist parents = t.node->preds; // a view: never grown or freed
    for (int64_t row = 0; row < numconfigs; ++row) {
        line.append(t.indent);
        for (int32_t e = 0; e < t.perrow; ++e) {
            const size_t start = linelength(line);
            entrytext(t, row * t.perrow + e, false, &line);
            // Must follow the same pattern as the header cells, or the tab-separated columns would
            // not match.
            if (e + 1 < t.perrow || (t.comments && t.numparents > 0)) endcell(&line, start);
        }
        if (t.comments) appendparentlabels(t, config.data(), widths, tabs, &line);
        line.push('\n');
        if (!flushline(&line)) return;
        NextConfig_bn(config.data(), parents);
    }
}

} // namespace

// ---- Options and interval words ----

PrintOptionsRec_bn PrintOptions_bn;

// StateLabel_bn uses these long words and StateLabelClean_bn the short ones: an interval from 5
// upwards without units reads "More than 5" or ">= 5".
const IntervalWords_bn LongIntervalWords_bn = {"Any Value", "Less than ", "More than ", " to "};
const IntervalWords_bn ShortIntervalWords_bn = {"Any Value", "< ", ">= ", " to "};

// ---- States ----

const char* StateNumText_bn(intstate state, char* const* names, char* buffer) {
    if (state == IMPOSS_STATE) return "@imposs";
    if (state == UNDEF_STATE) return "@undef";
    if (state < 0) {
        internalerror_sy(-1, "0");
        return "@error";
    }
    // The state is not checked against the number of names here, so a caller that passes names
    // must have done so. entrytext passes null for a state out of range, which gives "#n".
    if (realblock_ut(names) && PrintOptions_bn.statenames && names[state]) return names[state];
    formatc_sy(buffer, STATE_NUM_BUF_bn, "#%d", state);
    return buffer;
}

const char* StateLabel_bn(intstate state, const bnode* node, char* buffer) {
    return label(state, node, LongIntervalWords_bn, buffer);
}

const char* StateLevelText_bn(intstate state, const bnode* node, const IntervalWords_bn& words,
                              char* buffer) {
    // A null result means there is no level text, and label() then falls back to a generic one.
    // The upper end of the state's range is left to the caller.
    if (!node || state < 0 || !node->var.HasReadableLevels()) return nullptr;
    const Variable& var = node->var;
    const char* units = var.UnitsName();
    if (var.discrete == DISCRETE) {
        const double level = var.levels[state];
        if (level == UNDEF_DBL) return nullptr;
        char number[40];
        levelnumber(level, 3, number, sizeof number);
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s%s", number, units);
        return buffer;
    }
    double low = var.levels[state], high = var.levels[state + 1];
    if (low == UNDEF_DBL || high == UNDEF_DBL) return nullptr;
    // Levels may run downwards; after the swap the text still reads from low to high.
    if (low > high) std::swap(low, high);
    char lowtext[40], hightext[40];
    // An interval of no width is written as a single number.
    if (low == high) {
        levelnumber(low, 3, lowtext, sizeof lowtext);
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s%s", lowtext, units);
    } else if (isminusinfinity(low)) {
        if (isplusinfinity(high)) {
            // No number is shown, so the units are left out as well.
            formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s", words.anyvalue);
            return buffer;
        }
        levelnumber(high, 3, hightext, sizeof hightext);
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s%s%s", words.below, hightext, units);
    } else if (isplusinfinity(high)) {
        levelnumber(low, 3, lowtext, sizeof lowtext);
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s%s%s", words.above, lowtext, units);
    } else {
        // Close ends get more digits until their texts tell them apart.
        for (int digits = 3; digits <= 12; ++digits) {
            // 1.2341 and 1.2349 both read "1.23" at 3 digits, and at 4 they part as "1.234" and
            // "1.235". Ends still alike at 12 digits are printed alike.
            levelnumber(low, digits, lowtext, sizeof lowtext);
            levelnumber(high, digits, hightext, sizeof hightext);
            if (strcmp(lowtext, hightext) != 0) break;
        }
        formatc_sy(buffer, STATE_LABEL_BUF_bn, "%s%s%s%s", lowtext, words.between, hightext, units);
    }
    return buffer;
}

char* StateLabelClean_bn(intstate state, const bnode* node, char* buffer, int32_t limit) {
    // The label is built in scratch because cleaning may shorten it to a limit below the size that
    // label() needs. buffer must hold limit + 1 bytes.
    char scratch[STATE_LABEL_BUF_bn];
    // Underscores turn into spaces for nodes without titles, so Very_high reads "Very high". The
    // choice is made per node: where titles exist, a state without one shows its name with the
    // underscores kept.
    return cleancopy(label(state, node, ShortIntervalWords_bn, scratch), !hastitles(node), buffer,
                     limit);
}

char* StateNameOrLabel_bn(intstate state, const bnode* node, char* buffer, int32_t limit,
                          bool prefername) {
    // The preference matters just for nodes with titles, since elsewhere the label already takes
    // the name. The range is tested before the name is read, and a state outside it is left to the
    // label's own check.
    if (prefername && node && state >= 0 && state < node->var.numstates &&
        realblock_ut(node->var.states) && hastitles(node) && node->var.states[state]) {
        return cleancopy(node->var.states[state], false, buffer, limit);
    }
    return StateLabelClean_bn(state, node, buffer, limit);
}

int32_t MaxStateLabelLen_bn(const bnode* node) {
    char buffer[STATE_LABEL_BUF_bn];
    size_t longest = 0;
    // Without a node the loop does not run and the length is 0.
    for (intstate s = 0; node && s < node->var.numstates; ++s)
        longest = std::max(longest, strlen(StateLabel_bn(s, node, buffer)));
    return static_cast<int32_t>(longest);
}

int32_t MaxStateLabelCleanLen_bn(const bnode* node, int32_t limit) {
    // The buffer below holds 80 characters and the terminator, so a larger limit would overrun it.
    if (ASSERT_GIVES_UP_SY(limit <= 80)) limit = 80;
    char buffer[81];
    size_t longest = 0;
    // Lengths are in bytes, so a label with multi-byte characters counts for more than it shows.
    for (intstate s = 0; node && s < node->var.numstates; ++s)
        longest = std::max(longest, strlen(StateLabelClean_bn(s, node, buffer, limit)));
    return static_cast<int32_t>(longest);
}

// ---- Conditions, titles and name lists ----

namespace {
void appendvaluepair(CharBuf* out, const char* name, double value) {
    char number[40];
    formatc_sy(number, sizeof number, "%g", value);
    out->appendf("%s=%s", name, number);
}

void appendparentpairs(const double* values, const bnode* node, int32_t count, CharBuf* out) {
    char name[MAX_NAME_LEN_SY + 1];
    for (int32_t p = 0; p < count; ++p) {
        if (p > 0) out->push(',');
        appendvaluepair(out, PrintInputName_bn(p, node, name), values[p]);
    }
}
} // namespace

void PrintParentConditions_bn(const double* values, const bnode* node, CharBuf* out) {
    appendparentpairs(values, node, node->preds.count, out);
}

void PrintValueCondition_bn(const double* values, const bnode* node, bool droplast, CharBuf* out) {
    // values holds the parents' values first and the node's own right after them. With three
    // parents and droplast, values[0] and values[1] are parents and values[2] is the node's,
    // giving a text like "X=5|A=1,B=2".
    const int32_t parents = node->preds.count - (droplast && node->preds.count > 0 ? 1 : 0);
    appendvaluepair(out, node->var.name ? node->var.name : "", values[parents]);
    if (parents > 0) {
        out->push('|');
        appendparentpairs(values, node, parents, out);
    }
}

char* PrintNodeTitle_bn(const bnode* node, char* buffer, int32_t count) {
    // An empty title counts as none, and the name takes its place.
    const char* text = node->title && node->title[0] ? node->title
                       : node->var.name              ? node->var.name
                                                     : "";
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r')
        ++text;
    // Measured after the leading blanks are skipped, so they do not cause a cut.
    const size_t full = strlen(text);
    char* out = buffer;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
         *p && out - buffer < count; ++p)
        *out++ = *p >= 0x20 && *p != 0x7F ? static_cast<char>(*p) : ' ';
    *out = '\0';
    // The dots overwrite the last three characters, keeping the text at count: with count 10,
    // "Temperature" becomes "Tempera...". Below 3 there is no room for them and the text is just
    // cut. buffer must hold count + 1 bytes.
    if (full > static_cast<size_t>(count) && count >= 3) memcpy(out - 3, "...", 3);
    return buffer;
}

char* PrintNodeListNames_bn(const bndlist& list, char* buffer, const char* separator,
                            int32_t maxlen) {
    if (ASSERT_GIVES_UP_SY(maxlen >= 0)) maxlen = 0;
    // The return value is the end of the text, where the terminator stands, so a caller can go on
    // writing there. buffer must hold maxlen + 1 bytes.
    char* out = buffer;
    *out = '\0';
    if (list.count <= 0) return out;
    // With so little room just dots are written, even if a short name would fit.
    if (maxlen <= 3) {
        memcpy(out, "...", static_cast<size_t>(maxlen));
        out += maxlen;
        *out = '\0';
        return out;
    }
    const size_t seplen = separator ? strlen(separator) : 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const char* name = list.items[i] && list.items[i]->var.name ? list.items[i]->var.name : "";
        const size_t namelen = strlen(name);
        const size_t room = static_cast<size_t>(maxlen - (out - buffer));
        // A name that is not the last must leave 3 characters for the dots. For Rain, Wind and Sun
        // with ", " and maxlen 13, Wind needs 4 + 2 + 3 = 9 of the 9 left and goes in; Sun needs 5
        // of 3, so the text ends "Rain, Wind...". With maxlen 12 it is "Rain...".
        const size_t need = namelen + (i > 0 ? seplen : 0) + (i + 1 < list.count ? 3 : 0);
        if (room < need) {
            const size_t dots = std::min<size_t>(3, room);
            memcpy(out, "...", dots);
            out += dots;
            break;
        }
        if (i > 0 && seplen) {
            memcpy(out, separator, seplen);
            out += seplen;
        }
        memcpy(out, name, namelen);
        out += namelen;
    }
    *out = '\0';
    return out;
}

void bndlist::append_names(CharBuf* buffer, const char* separator) const {
    // A missing or unnamed node adds an empty name but keeps its separator, so positions in the
    // text still match the list.
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0 && separator) buffer->append(separator);
        buffer->append(items[i] && items[i]->var.name ? items[i]->var.name : "");
    }
}

// ---- Tables ----

void PrintNodeTable_bn(const void* table, TypeCode dtype, bool vectors, const bnode* node,
                       int32_t width, bool flat, bool comments, bool filemode, bool tabs,
                       bool compact, const char* indent) {
    if (ASSERT_GIVES_UP_SY(dtype == INT_TYPE || dtype == SHORT_TYPE || dtype == FLOAT_TYPE ||
                               dtype == DOUBLE_TYPE))
        return;
    if (!table || !node) return;
    const int64_t numconfigs = NumConfigs_bn(node->preds);
    // A negative count means no usable number of configurations, and nothing is printed.
    if (numconfigs < 0) return;
    tablesetup t;
    t.table = table;
    t.dtype = dtype;
    t.node = node;
    t.width = width;
    t.colwidth = width + 5;
    t.perrow = vectors ? node->var.numstates : 1;
    t.numparents = node->preds.count;
    // One level of parentheses per parent, and one more round the entries of a vector: two parents
    // with vectors give 3.
    t.depth = flat ? 1 : t.numparents + (vectors ? 1 : 0);
    t.flat = flat;
    t.comments = comments;
    t.compact = compact;
    t.vectors = vectors;
    t.indent = indent ? indent : "";
    // A vector table of a node without states has no entries to print.
    if (t.perrow <= 0) return;
    // tabs goes to the report form alone; the file form has no use for it.
    if (filemode)
        printfiletable(t, numconfigs);
    else
        printreporttable(t, numconfigs, tabs);
}
