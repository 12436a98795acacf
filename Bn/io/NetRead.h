// The text net file reader: its options, the state of the read in progress that the field
// and table readers share, the field-reader tables and the reader's entry points. While a
// net block is read every record being read has a status array (one entry per field); the
// net's and the ordinary nodes' arrays are freed at the end of the block, a definition
// node keeps its own (bnode::define) so that only what it states is inherited and written.
#pragma once

#include <cstdint>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "NetModel/FieldTables.h"

struct bnet;
struct bnode;

// The reader's options, set at module start.
struct ParseOptions_bn {
    bool SinglePass = false;        // one pass; readers report what is missing
    bool InheritFirst = true;       // inherit as soon as a reader needs a field
    bool NoFirstPassDefer = false;  // refuse instead of deferring in the first pass
    bool SkipVisual = false;        // set by the caller for each read
    bool FillFromTemplate = false;  // fields nothing gives come from "Empty_Node"
    bool CopyInherited = true;      // inherited values are copied into the inheritor
};
extern ParseOptions_bn* const Parse_bn;

// Status of one field of a record being read.
enum FieldStatus_bn : int32_t {
    FIELD_IGNORED = 0,   // refused or conflicting; further statements are skipped
    FIELD_UNREAD = 1,    // no statement yet
    FIELD_DEFERRED = 2,  // read again in a later pass
    FIELD_READ = 3,
    FIELD_IMPLIED = 4,   // set by another statement
    INHERITED = 5,
};

// The field has a value: read, implied by another statement, or inherited.
inline bool FieldKnown_bn(int32_t s) {
    return s == FIELD_READ || s == FIELD_IMPLIED || s == INHERITED;
}

// Where in the file the reader is.
enum ParseContext_bn : int32_t {
    PARSE_TOP = 0,
    PARSE_NET_HEADER,
    PARSE_NET_BODY,
    PARSE_NODE_HEADER,
    PARSE_NODE_BODY,
};

// The read in progress; its values stay after a read and each net block starts them afresh.
struct ParseState_bn {
    bnet* netparsing = nullptr;
    bnode* nodeparsing = nullptr;
    int32_t* netfields = nullptr;  // the net's status array (NUM_NET_FIELDS_bn)
    int32_t curfield = -1;         // the statement's field number; -1 before any
    ParseContext_bn context = PARSE_TOP;
    bool isparam = false;          // the block being read is a `param` block
    int32_t ParsePass = 1;
    bool LastPass = false;
    bool FieldDeferred = false;
    bool NodeIncomplete = false;
    bool inheritondemand = true;
};
extern ParseState_bn ParseState_bn_;

// Context words of messages: "bnet", "node", "param", "<unknown>".
extern const char* BnetWord_bn;
extern const char* NodeWord_bn;
extern const char* ParamWord_bn;
extern const char* UnknownWord_bn;
// The word of the block being read ("node" or "param").
const char* BlockWord_bn();

// The reader's punctuation "(){}=,;:|" and the double quote, and the list ends ")" and "|)".
extern char* NetPunct_bn;
extern char* CloseParenPunct_bn;
extern char* BarParenPunct_bn;

// Field readers: no arguments; they work on the state above.
using FieldReader_bn = void (*)();
constexpr int NUM_NET_READERS_bn = 14;
constexpr int NUM_NODE_READERS_bn = 30;
extern FieldReader_bn NetFieldReaders_bn[NUM_NET_READERS_bn];
extern FieldReader_bn NodeFieldReaders_bn[NUM_NODE_READERS_bn];

// Installs the field readers of the net and node keywords (the field-readers module).
void InstallNetFieldReaders_bn();

// ---- Entry points ----

// Reads a text net file from `channel` (opened by the caller) and returns the new net,
// which the caller owns, or NULL. `path` only names the file in messages (may be NULL).
bnet* ReadNetText_bn(inchanrec_sy* channel, const char* path);
// Empties the list of blocks to revisit.
void ClearParsePending_bn();

// ---- Field status (for the field and table readers) ----

// The record's status array, NULL when it has none.
int32_t* NodeFieldStatus_bn(const bnode* node);
// 0: the field is known; 1: not yet (defer); 2: not available (refuse).
int NeedNodeField_bn(bnode* node, int field);
// The field's status after inheritance.
int32_t InheritNodeField_bn(bnode* node, int field);
// End-of-block check of the record's required statements, giving defaults.
void CheckNodeStatements_bn(bnode* node);
// Refuses the statement being read: its status becomes FIELD_IGNORED (when the record has
// a status array) and the rest of the statement is skipped.
void RefuseNodeStatement_bn();
// Defers the statement being read and skips the rest of it.
void DeferNodeStatement_bn();
// A reader's error, or warning shown at level 2. While a file is read the environment's
// message prefix is "error reading file '%s':  ", shown before every report made meanwhile.
void ParseError_bn(int32_t code, const char* format, ...) PRINTF_LIKE_SY(2, 3);
void ParseWarning_bn(int32_t code, const char* format, ...) PRINTF_LIKE_SY(2, 3);
// True when the user halted or the memory reserve is spent: the read stops.
bool ParseStopped_bn();

// The line of the current channel position, for messages.
long ParseLine_bn();
