// Values of a net as text: state numbers, names and labels, level and interval texts,
// condition texts, node titles and name lists, and whole node tables in the net file's
// form or a report's. Every text goes into the caller's buffer (or channel): no call
// returns a shared buffer that a later call overwrites.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Types.h"
#include "NetModel/KindNames.h"
#include "NetModel/Value.h"

struct CharBuf;
struct bndlist;
struct bnode;

// How nets and tables are written; one record set at start, the writer works on a copy.
struct PrintOptionsRec_bn {
    bool inheritance = true;  // write inheritance lists, leave out inherited fields
    bool definitions = false; // write definition nodes also without inheritance; keep whenchanged
    bool comments = true;     // tables with comment columns
    bool compact = false;     // "0." written "." and entries separated by ","
    bool whenchanged = true;  // write nodes' whenchanged
    bool statenames = true;   // state tables name states instead of "#" numbers
    bool flat = false;        // FLAT tables
    bool indentclose = true;  // the "};" closing a node block is indented like its fields
    bool indentnet = false;   // indent the contents of the net block
    int32_t linewidth = 100;  // line width of the user-field writer
    int32_t version = 1;      // file format version written in the header
};
extern PrintOptionsRec_bn PrintOptions_bn;

// Words of interval texts: the long set for ordinary texts, the short one for labels.
struct IntervalWords_bn {
    const char* anyvalue; // both ends infinite
    const char* below;    // lower end -infinity: before the upper end
    const char* above;    // upper end +infinity: before the lower end
    const char* between;  // between the two ends
};
extern const IntervalWords_bn LongIntervalWords_bn;
extern const IntervalWords_bn ShortIntervalWords_bn;

// Buffer sizes: a state number text, and a state label built from levels.
constexpr size_t STATE_NUM_BUF_bn = 16;
constexpr size_t STATE_LABEL_BUF_bn = 128;

// "@imposs" (-4), "@undef" (-3), names[state] when names are given and the options name
// states, else "#<state>" (in `buffer` of STATE_NUM_BUF_bn bytes when not a fixed text).
// Another negative state is an internal error and gives "@error".
const char* StateNumText_bn(intstate state, char* const* names, char* buffer);
// The display text of a state: its title, name, level or interval, "state0".."state9",
// else "State<n>"; "x" impossible, " " undefined. `buffer` holds STATE_LABEL_BUF_bn bytes.
const char* StateLabel_bn(intstate state, const bnode* node, char* buffer);
// The level (discrete) or interval (continuous) of the state with the node's units, in
// buffer (STATE_LABEL_BUF_bn bytes); NULL without levels, a negative state or an
// undefined level.
const char* StateLevelText_bn(intstate state, const bnode* node, const IntervalWords_bn& words,
                              char* buffer);
// The label with short interval words, cleaned for display into buffer (limit + 1 bytes):
// at most limit characters, "_" as space when the node has no titles, each run of
// non-printable characters as one space. Returns buffer.
char* StateLabelClean_bn(intstate state, const bnode* node, char* buffer, int32_t limit);
// The state's name when prefername and the node has names and titles, else the clean label.
char* StateNameOrLabel_bn(intstate state, const bnode* node, char* buffer, int32_t limit,
                          bool prefername);
// The longest StateLabel_bn of the node, and the longest clean label within limit (<= 80).
int32_t MaxStateLabelLen_bn(const bnode* node);
int32_t MaxStateLabelCleanLen_bn(const bnode* node, int32_t limit);

// "input=value" per parent, comma separated, from one double per parent.
void PrintParentConditions_bn(const double* values, const bnode* node, CharBuf* out);
// "node=value|parent=value,..." from one double per parent followed by the node's own;
// with droplast the array has no entry for the last parent, which is left out.
void PrintValueCondition_bn(const double* values, const bnode* node, bool droplast, CharBuf* out);
// The title (or name) cleaned for display into buffer (count + 1 bytes), "..." when cut.
char* PrintNodeTitle_bn(const bnode* node, char* buffer, int32_t count);
// The list's names joined by separator in at most maxlen characters (buffer maxlen + 1
// bytes), "..." ending a text that is cut. Returns the end of the text.
char* PrintNodeListNames_bn(const bndlist& list, char* buffer, const char* separator,
                            int32_t maxlen);

// Prints a table over the node's parents to the output channel: states (INT_TYPE,
// SHORT_TYPE) or reals (FLOAT_TYPE, DOUBLE_TYPE), one per configuration or with vectors
// numstates per configuration. filemode gives the net file's nested form with "// "
// comments, else the report form (columns padded with spaces, or tab separated). Each
// line starts with indent. Stops when the channel reports an error.
void PrintNodeTable_bn(const void* table, TypeCode dtype, bool vectors, const bnode* node,
                       int32_t width, bool flat, bool comments, bool filemode, bool tabs,
                       bool compact, const char* indent);
