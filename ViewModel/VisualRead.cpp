// The visual-block reader: block loops for views, visual nodes and links, the readers of
// each keyword's value, and parse-error contexts. A value that fails its parser leaves its
// field as it was and the parse error pending; the block reports it with its context and
// goes on with the next statement. The state of the read (view, visual node, keyword,
// level) is saved and restored around every nested block.

#include "ViewModel/VisualRead.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/Strings.h"
#include "Basic/Words.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/VisualFieldNames.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Fonts.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewFaceRefs.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/VisualWrite.h"

// Turns the text of visual blocks into views, visual nodes and link records. Each block reader
// loops over statements, looks the keyword up in a name table and calls the reader at the same
// slot of the tables here, so InitVisualParseModule_vn must have filled them first. Those readers
// take no arguments: they find their target through the shared state `cur`, which the block
// readers set up. Parse errors travel through abortstate_ut: a value reader just leaves one
// pending, and the loop reports it, skips the rest of the statement and clears it before the next
// one.
VisualFieldReader_bn VNetFieldReaders_bn[NUM_VNET_FILE_FIELDS];
VisualFieldReader_bn VNodeFieldReaders_bn[NUM_VNODE_FILE_FIELDS];

namespace {

// The longest word taken from the text; the buffers add one byte for the terminator.
constexpr int32_t WORD_LEN = 1024;
constexpr int32_t OBJECT_NAME_LEN = 20;
constexpr int32_t CONTEXT_LEN = 84;
// A path holds 1..16383 segments.
constexpr int32_t MAX_PATH_POINTS = MAX_VLINK_SEGS + 1;

// Each keyword starts as NOT_GIVEN. Its reader may mark it ILLEGAL; otherwise it becomes GIVEN
// afterwards. Both count as seen, so a second statement is a repeat even when the first one was
// bad.
enum Status : int32_t { ILLEGAL = 0, NOT_GIVEN = 1, GIVEN = 3 };

// Where the reader is, for messages: the header or a statement of a view or visual node,
// or a link.
enum Level : int32_t {
    NO_LEVEL = 0,
    NET_HEADER = 1,
    NET_STATEMENT = 2,
    NODE_HEADER = 3,
    NODE_STATEMENT = 4,
    LINK_LEVEL = 5,
};
// Indexed by Level, so the order must follow that enum; contextname() uses entry 0 for a level out
// of range.
const char* const CONTEXT_NAMES[] = {"<unknown>",   "visual net",  "visual net", "visual node",
                                     "visual node", "visual link", "visual part"};
const char* const VISUAL_WORD = "visual";

struct readstate {
    vnet* view = nullptr;
    vnode* vnd = nullptr;
    bnode* node = nullptr;  // the node of the visual node being read
    int32_t netslot = -1;   // the view keyword found last
    int32_t nodeslot = -1;  // the visual-node keyword found last
    int32_t level = NO_LEVEL;
    // Points to an array on the stack of readnetbody or readnodebody. The entry point's statescope
    // puts the outer pointer back before anyone could use it after that array is gone.
    int32_t* status = nullptr;  // the statuses of the block whose statement is being read
};
// The one current state of the read. Code that changes it for a nested block needs a statescope,
// or the outer block would go on with the inner block's node, level and statuses.
readstate cur;

// Restores the reader's state when a nested block ends, however it ends.
class statescope {
  public:
    statescope() : saved_(cur) {}
    ~statescope() { cur = saved_; }
    statescope(const statescope&) = delete;
    statescope& operator=(const statescope&) = delete;

  private:
    readstate saved_;
};

// The node-block visit whose visual statements were read: a revisit of the block in a
// later pass finds the visual nodes it made before and skips their statements silently.
struct visitrec {
    const bnode* node = nullptr;
    int32_t pass = 0;
    std::vector<const vnet*> views;
};
// Kept outside `cur` on purpose: it must outlive a single visual block, since the next block of
// the same node block is checked against it.
visitrec visit;
// The header word of the visual-node block read last, for the view's semicolon message.
std::string lastnodeheader;

const char* viewname() { return cur.view && cur.view->name ? cur.view->name : ""; }
const char* nodename() { return cur.node && cur.node->var.name ? cur.node->var.name : ""; }
const char* contextname() { return CONTEXT_NAMES[cur.level >= 0 && cur.level <= 6 ? cur.level : 0]; }
// The name of the object the level reads: the view's, or the visual node's node's.
const char* objectname() { return cur.level <= NET_STATEMENT ? viewname() : nodename(); }
const char* netkeyword() { return cur.netslot >= 0 ? VNetFieldNames_bn[cur.netslot] : "??"; }
const char* nodekeyword() { return cur.nodeslot >= 0 ? VNodeFieldNames_bn[cur.nodeslot] : "??"; }
// The keyword of the statement being read at the current level.
const char* keyword() { return cur.level <= NET_STATEMENT ? netkeyword() : nodekeyword(); }

// USER_ABORT and values below it are not parse errors, so they are neither reported nor skipped
// over here.
bool parseerrpending() { return abortstate_ut < 0 && abortstate_ut > USER_ABORT; }

// Between statements: a pending parse error is reported and a reported one cleared.
// False when the read must stop.
bool settle() {
    if (parseerrpending()) ReportVisualParseError_bn();
    if (ParseStopped_bn()) return false;
    // A negative value still here belongs to an error already reported. Left in place, it would
    // make valueread() reject the values that follow.
    if (abortstate_ut < 0) clearparseerr_sy();
    return true;
}

// After a statement: its pending parse error is reported and the rest of it skipped.
void endstatement() {
    if (!parseerrpending()) return;
    ReportVisualParseError_bn();
    if (!ParseStopped_bn()) skipstatement_sy();
}

// Looks the word up among the first `count` names from the slot after `last`, wrapping.
int32_t findslot(const char* word, const char* const* names, int32_t count, int32_t last) {
    // Starting after the last keyword found makes a file in table order match at the first try.
    // After slot 5 the search goes 6, 7 and on to the end, then 0 to 5, so the order of the file
    // affects speed and not the result when names are unique.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t slot = (last + 1 + i) % count;
        if (names[slot] && std::strcmp(names[slot], word) == 0) return slot;
    }
    return -1;
}

// The index of the word in a word table, or -1.
int32_t wordindex(const char* word, const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (names[i] && std::strcmp(names[i], word) == 0) return i;
    return -1;
}

// A value read whole: no parse error arose while it was read.
bool valueread() { return abortstate_ut >= 0; }

// Marks the keyword being read at the current level. At the header and link levels there is no
// such keyword, and the call does nothing.
void setstatus(int32_t status) {
    if (cur.status && cur.level == NET_STATEMENT && cur.netslot >= 0) cur.status[cur.netslot] = status;
    if (cur.status && cur.level == NODE_STATEMENT && cur.nodeslot >= 0) cur.status[cur.nodeslot] = status;
}

// ---- Values ----

// A word of a word table; an unknown word is reported as `illegal` and gives -1.
int32_t readtableword(const char* const* names, int32_t count, const ReportDef& illegal) {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    // An unreadable word also gives -1 but is not reported here: its parse error stays pending for
    // endstatement(). Callers tell the two cases apart by asking valueread() again.
    if (!valueread()) return -1;
    const int32_t index = wordindex(word, names, count);
    if (index >= 0) return index;
    ParseError_bn(illegal.num, illegal.text, word, keyword(), contextname(), objectname(),
                  ParseLine_bn());
    setstatus(ILLEGAL);
    return -1;
}

// This reader and the four after it share one pattern: parse into a local, then copy to the field
// when no error arose. The result says whether the field was set.
bool readint(int32_t* value) {
    const int32_t read = parseint_sy();
    if (!valueread()) return false;
    *value = read;
    return true;
}

bool readreal(double* value) {
    const double read = parsereal_sy();
    if (!valueread()) return false;
    *value = read;
    return true;
}

bool readbool(bool* value) {
    const bool read = parsebool_sy();
    if (!valueread()) return false;
    *value = read;
    return true;
}

bool readpair(coord* value) {
    int32_t pair[2] = {value->x, value->y};
    parseintpair_sy(pair);
    if (!valueread()) return false;
    *value = coord{pair[0], pair[1]};
    return true;
}

bool readrect(rect* value) {
    int32_t four[4] = {value->left, value->top, value->right, value->bottom};
    parseint4_sy(four);
    if (!valueread()) return false;
    *value = rect{four[0], four[1], four[2], four[3]};
    return true;
}

// A font value replacing *slot, starting from its description (else the default one).
void readfont(font** slot) {
    // Works on a copy, so a value that gives just a size keeps the old family, and a value that
    // fails halfway leaves the font in use untouched.
    fontspec_fc spec;
    if (*slot)
        spec = (*slot)->spec;
    else
        InitFontSpec_fc(&spec);
    spec.permanent = false;
    // ReadFontValue_bn has already reported the fault and skipped the rest, so marking the status
    // is all that is left to do.
    if (!ReadFontValue_bn(&spec)) {
        setstatus(ILLEGAL);
        return;
    }
    ReleaseFontRef_vn(*slot);
    *slot = NewFont_fc(nullptr, 0, &spec);
}

// A keyword that names a field the file never carries: warned about and skipped.
void cannotparse(const ReportDef& unparsed, const char* word) {
    ParseWarning_bn(unparsed.num, unparsed.text, word, VISUAL_WORD);
    skipstatement_sy();
}

// ---- Readers of the view's keywords ----

void netcannotparse() { cannotparse(viewmodelreport::ViewFieldUnparsed, netkeyword()); }

// The view of a net block already belongs to it: naming that net changes nothing.
void readrealnet() {
    char word[WORD_LEN + 1];
    parseword_sy(word, WORD_LEN);
    if (!valueread()) return;
    // Repeating the name of the net the view belongs to is accepted silently; another name, or a
    // net without a name, is an error.
    const bnet* net = cur.view->rlnet;
    if (net && net->name && std::strcmp(word, net->name) == 0) return;
    ParseError_bn(ERROR_SY(viewmodelreport::RealNetUnknown), netkeyword(), contextname(),
                  viewname(), word, ParseLine_bn());
    setstatus(ILLEGAL);
}

void readdispname() {
    char* text = parsenewstring_sy();
    if (!valueread()) {
        // The parsed string is owned by this function until the view takes it over, so a failed
        // read has to free it here.
        freemem_ut(text);
        return;
    }
    freemem_ut(cur.view->dispname);
    cur.view->dispname = text;
}

void readnetdispform(int32_t* field, const ReportDef& illegal) {
    // An unknown word sets the default form, while an unreadable one leaves the field alone. The
    // visual node's own form differs: there an unknown word changes nothing.
    const int32_t form = readtableword(DispFormNames_bn, NUM_NODEDISPS_vn, illegal);
    if (form >= 0)
        *field = form;
    else if (valueread())
        *field = LABELBOX_NODEDISP;
}

void readdispform() { readnetdispform(&cur.view->dispform, viewmodelreport::ViewDispFormIllegal); }
void readdefdispform() { readnetdispform(&cur.view->defdispform, viewmodelreport::ViewDefDispFormIllegal); }

void readnodelabeling() {
    const int32_t labeling = readtableword(NodeLabelingNames_bn, NUM_NODE_LABELINGS_vn,
                                           viewmodelreport::NodeLabelingIllegal);
    if (labeling >= 0)
        cur.view->nodelabeling = labeling;
    else if (valueread())
        cur.view->nodelabeling = TITLE_LABELING;
}

void readmaxentries() { readint(&cur.view->NodeMaxNumEntries); }
void readshowstrength() { readint(&cur.view->showstrength); }
void readnodefont() { readfont(&cur.view->nodefont); }
void readlinkfont() { readfont(&cur.view->linkfont); }
void readhidelinks() { readbool(&cur.view->hidelinks); }

void readlinkjoin() {
    const int32_t join =
        readtableword(LinkJoinNames_bn, NUM_LINK_JOINS_vn, viewmodelreport::LinkJoinIllegal);
    // With an unknown word the view keeps the join it had; there is no default to fall back to
    // here.
    if (join >= 0) cur.view->linkjoin = join;
}

void readwindowposn() { readrect(&cur.view->windowposn); }
void readscrollposn() { readpair(&cur.view->scrollposn); }
void readcommentshowing() { readbool(&cur.view->CommentShowing); }
void readcommentposn() { readrect(&cur.view->CommentWindowPosn); }
void readresolution() { readreal(&cur.view->resolution); }
void readmagnification() { readreal(&cur.view->magnification); }

// The text holds just the far corner; the near one is fixed at the origin. A pair of 800 and 600
// gives the rectangle 0, 0, 800, 600.
void readdrawingbounds() {
    coord corner{cur.view->drawingbnds.right, cur.view->drawingbnds.bottom};
    if (readpair(&corner)) cur.view->drawingbnds = rect{0, 0, corner.x, corner.y};
}

void readshowpagebreaks() { readbool(&cur.view->showpagebreaks); }
void readusegrid() { readbool(&cur.view->usegrid); }

void readgridspace() {
    double pair[2] = {cur.view->gridspace[0], cur.view->gridspace[1]};
    parserealpair_sy(pair);
    // Both spacings are stored or neither, so a bad second number cannot leave half a change.
    if (!valueread()) return;
    cur.view->gridspace[0] = pair[0];
    cur.view->gridspace[1] = pair[1];
}

// ---- Readers of the visual node's keywords ----

void nodecannotparse() { cannotparse(viewmodelreport::VNodeFieldUnparsed, nodekeyword()); }
void readcenter() { readpair(&cur.vnd->center); }

void readsize() {
    // The flag is set after a successful read, so a malformed size does not count as given.
    if (readpair(&cur.vnd->size)) cur.vnd->sizegiven = true;
}

void readnodedispform() {
    const int32_t form =
        readtableword(DispFormNames_bn, NUM_NODEDISPS_vn, viewmodelreport::VNodeDispFormIllegal);
    if (form >= 0) cur.vnd->dispform = form;
}

void readnodefontvalue() { readfont(&cur.vnd->font); }
void readnodemaxentries() { readint(&cur.vnd->MaxNumEntries); }
void readhidden() { readbool(&cur.vnd->hidden); }
void readheight() { readint(&cur.vnd->height); }

// ---- Blocks ----

// The word's punctuation after a word just read, "" for none, for messages.
const char* printable(int punct) { return charstr_sy(punct); }

// Reads one `KEYWORD = value` statement of a view.
void netstatement(const char* word, int32_t* status) {
    const int32_t slot = findslot(word, VNetFieldNames_bn, NUM_VNET_FILE_FIELDS, cur.netslot);
    if (slot < 0) {
        // This one word is skipped without a message; other unknown words go through
        // unknownfield_sy.
        if (std::strcmp(word, "commentfont") == 0)
            skipstatement_sy();
        else
            unknownfield_sy(word, false, contextname(), viewname());
        return;
    }
    // Set before the repeat check, because the next lookup starts after this slot and the messages
    // take the keyword's name from it.
    cur.netslot = slot;
    if (status[slot] != NOT_GIVEN) {
        ParseError_bn(ERROR_SY(viewmodelreport::ViewStatementRepeated), word, contextname(),
                      viewname(), ParseLine_bn());
        skipstatement_sy();
        return;
    }
    VNetFieldReaders_bn[slot]();
    // The reader may have marked its own statement ILLEGAL through setstatus, and that mark must
    // not be overwritten.
    if (status[slot] != ILLEGAL) status[slot] = GIVEN;
}

// The view's page follows its printer setting.
void readviewprinter() {
    PrinterSetting* copy = CopyPrinterSetting_vn(cur.view->printersetting);
    // The word PrinterSetting was consumed by the caller, hence true. Reading goes into a copy of
    // the old setting, so items the block leaves out keep their values.
    ReadPrinterSetting_bn(copy, true);
    FreePrinterSetting_vn(cur.view->printersetting);
    cur.view->printersetting = copy;
    // Uses the resolution the view has at this point of the read.
    cur.view->pagesize = PrinterPageSize_vn(copy, cur.view->resolution);
}

// A `node` sub-block of a view: its visual node goes into the view by height.
void readnodesubblock(bnet* net) {
    vnode* vnd = ReadVisualNodeBlock_bn(net, nullptr, false);
    // Inserted after the whole block was read, since the place in the list depends on a height
    // that the block may give.
    if (vnd) InsertVNodeByHeight_vn(vnd);
}

enum class NetStep { NEXT, END, STOP };

// One statement of a view's body.
NetStep netbodystep(bnet* net, int32_t* status) {
    if (atinend_sy()) {
        ParseError_bn(ERROR_SY(viewmodelreport::ViewUnterminated), viewname());
        return NetStep::END;
    }
    if (!settle()) return NetStep::STOP;
    char word[WORD_LEN + 1];
    const int punct = parseworddelim_sy(word, WORD_LEN);
    // No word was read: a closing brace ends the view and other punctuation is reported. With
    // neither, one character is passed over, because otherwise the loop would meet the same
    // character forever.
    if (!word[0]) {
        if (punct == '}') return NetStep::END;
        if (punct > 0)
            ParseError_bn(ERROR_SY(viewmodelreport::ViewIllegalSymbol), printable(punct),
                          viewname(), ParseLine_bn());
        else if (!atinend_sy())
            advancechar_sy();
        return NetStep::NEXT;
    }
    bool nodeblock = false;
    if (punct == '=') {
        netstatement(word, status);
    } else if (std::strcmp(word, "node") == 0) {
        // The delimiter after the word goes back to the input, since the nested reader parses its
        // header from there.
        if (punct > 0) ungetchar_sy(punct);
        readnodesubblock(net);
        // The next lookup starts at slot 3, as though the keyword in slot 2 had just been read.
        cur.netslot = 2;
        nodeblock = true;
    } else if (std::strcmp(word, "PrinterSetting") == 0) {
        if (punct > 0) ungetchar_sy(punct);
        readviewprinter();
    } else {
        if (punct > 0) ungetchar_sy(punct);
        // A known keyword without its equals sign gets its own message and is skipped, while a
        // word not in the table is treated as an unknown block.
        if (findslot(word, VNetFieldNames_bn, NUM_VNET_FILE_FIELDS, -1) >= 0) {
            ParseError_bn(ERROR_SY(viewmodelreport::ViewMissingEquals), word, contextname(),
                          viewname(), ParseLine_bn());
            skipstatement_sy();
        } else {
            unknownfield_sy(word, true, contextname(), viewname());
        }
    }
    endstatement();
    if (ParseStopped_bn()) return NetStep::STOP;
    // A missing semicolon is reported, but the character found instead goes back, so it can begin
    // the next statement and reading resumes in step.
    const int c = parsepunct_sy();
    if (c != ';') {
        // By now the nested scope has put `cur` back, so the node's header word is taken from
        // lastnodeheader.
        if (nodeblock)
            ParseError_bn(ERROR_SY(viewmodelreport::NodeBlockMissingSemicolon),
                          lastnodeheader.c_str(), ParseLine_bn());
        else
            ParseError_bn(ERROR_SY(viewmodelreport::ViewStatementMissingSemicolon), netkeyword(),
                          viewname(), ParseLine_bn());
        if (c > 0) ungetchar_sy(c);
    }
    return NetStep::NEXT;
}

void readnetbody(bnet* net) {
    std::array<int32_t, NUM_VNET_FILE_FIELDS> status;
    status.fill(NOT_GIVEN);
    cur.status = status.data();
    cur.netslot = -1;
    NetStep step = NetStep::NEXT;
    while (step == NetStep::NEXT) {
        cur.level = NET_STATEMENT;
        cur.status = status.data();
        step = netbodystep(net, status.data());
    }
    // STOP means that the whole read is to end, so the closing semicolon is not looked for. END
    // covers both the brace and the end of the input.
    if (step == NetStep::STOP) return;
    cur.level = NET_STATEMENT;
    const int c = parsepunct_sy();
    if (c != ';') {
        ParseError_bn(ERROR_SY(viewmodelreport::ViewMissingSemicolon), viewname(), ParseLine_bn());
        if (c > 0) ungetchar_sy(c);
    }
    // Reports what is still pending while `cur` describes this view; once the entry point returns,
    // the message would name the wrong context.
    if (parseerrpending()) ReportVisualParseError_bn();
}

// ---- Visual-node blocks ----

// Whether the node-block visit of `node` in this pass made its visual node in `view`.
bool madeinthisvisit(const bnode* node, const vnet* view) {
    // A visit is known by node and pass together. The same node in a later pass is another visit,
    // for which nothing has been made yet.
    if (visit.node != node || visit.pass != ParseState_bn_.ParsePass) return false;
    return std::find(visit.views.begin(), visit.views.end(), view) != visit.views.end();
}

void notevisit(const bnode* node, const vnet* view) {
    // The first visual node made for another node or in another pass starts a new record and so
    // forgets the views of the visit before.
    if (visit.node != node || visit.pass != ParseState_bn_.ParsePass) {
        visit = visitrec();
        visit.node = node;
        visit.pass = ParseState_bn_.ParsePass;
    }
    visit.views.push_back(view);
}

// Skips the rest of a block whose header was read.
void skipheaderblock(int punct) {
    // The header's brace was already consumed, so the structure is skipped from inside it; without
    // a brace there is just a statement to skip.
    if (punct == '{')
        skipstructure_sy('{', '}', true);
    else
        skipstatement_sy();
}

// The visual node of a node block's `visual VIEW`, or none (block skipped).
vnode* vnodeinnodeblock(bnet* net, bnode* node, const char* word, int punct) {
    vnet* view = FindViewNamed_vn(word, net);
    if (!view) {
        // The name is cut to 20 characters for the message. The error is left pending, and the
        // header's block is still skipped so that the text after it is read from the right place.
        char name[OBJECT_NAME_LEN + 1];
        std::snprintf(name, sizeof name, "%s", word);
        setparseerrtext_sy(PE_UNDEFINED_NODE, name);
        skipheaderblock(punct);
        return nullptr;
    }
    cur.view = view;
    if (VNodeInView_vn(node, view)) {
        // A later pass revisits the block: what it read the first time stands. Within one
        // visit a second block for the view would make a second visual node.
        const bool revisit = ParseState_bn_.ParsePass > 1 && !madeinthisvisit(node, view);
        // In pass 1, a second `visual` block for the same view is an error. In pass 2 the visual
        // node from pass 1 is already there, but visit.pass is still 1, so the block is skipped
        // without a message.
        if (!revisit)
            ParseError_bn(ERROR_SY(viewmodelreport::VNodeStatementRepeated), VISUAL_WORD,
                          node->var.name, ParseLine_bn());
        skipheaderblock(punct);
        return nullptr;
    }
    vnode* vnd = NewVNode_vn(view, node);
    AttachVNode_vn(vnd);
    // Noted after the visual node is made, so that a further block for this view in the same visit
    // is recognised as a repeat.
    notevisit(node, view);
    return vnd;
}

// The visual node of a view's `node NAME` sub-block, not yet in the view's list; or none.
vnode* vnodeinviewblock(const char* word, int punct) {
    vnet* view = cur.view;
    bnode* node = view && view->rlnet ? FindNodeNamed_bn(word, view->rlnet) : nullptr;
    // The node must already exist in the view's net as a full node; a stub is refused like an
    // unknown name.
    if (!node || node->IsStub()) {
        ParseError_bn(ERROR_SY(viewmodelreport::VNodeNameUnknown), word,
                      view && view->rlnet && view->rlnet->name ? view->rlnet->name : "", viewname(),
                      ParseLine_bn());
        skipheaderblock(punct);
        return nullptr;
    }
    if (VNodeInView_vn(node, view)) {
        ParseError_bn(ERROR_SY(viewmodelreport::VNodeStatementRepeated), VISUAL_WORD, word,
                      ParseLine_bn());
        skipheaderblock(punct);
        return nullptr;
    }
    // Linked to its node but not to the view's list: readnodesubblock inserts it once its block
    // has been read.
    vnode* vnd = NewVNode_vn(view, node);
    AddVNodeToNode_vn(vnd);
    return vnd;
}

void destroyvnode(vnode* vnd) {
    RemoveVNodeFromView_vn(vnd);
    FreeVNode_vn(vnd, true, true);
}

// `link N { ... }` of a visual node.
void nodelinkstatement() {
    vnode* vnd = cur.vnd;
    const int32_t number = parseint_sy();
    if (!valueread()) return;
    const int32_t parents = vnd->NumPreds();
    // Links are numbered from 1 in the text and from 0 in the array. A node with 2 parents takes 1
    // and 2; both 0 and 3 are refused before the block is read.
    if (number - 1 < 0 || number - 1 >= parents) {
        ParseError_bn(ERROR_SY(viewmodelreport::LinkNumberBad), static_cast<int>(number),
                      static_cast<int>(parents), contextname(), nodename(), ParseLine_bn());
        skipstatement_sy();
        return;
    }
    vnlink* link = ReadVisualLinkBlock_bn(number);
    cur.nodeslot = 8;
    // ReadVisualLinkBlock_bn reported the fault itself, so the link the node had stays in place.
    if (!link) return;
    if (!vnd->links) NewVNodeLinkArray_vn(vnd, parents);
    // The array may be shorter than the number of parents when it existed before; a link with no
    // slot is freed, because nobody else owns it.
    if (number - 1 >= vnd->numlinks) {
        FreeVLink_vn(link);
        return;
    }
    // A repeated number is not an error: the later block replaces the earlier link, which is freed
    // first.
    FreeVLink_vn(vnd->links[number - 1]);
    vnd->links[number - 1] = link;
}

void nodestatement(const char* word, int punct, int32_t* status) {
    const int32_t slot = findslot(word, VNodeFieldNames_bn, NUM_VNODE_FILE_FIELDS, cur.nodeslot);
    if (slot < 0) {
        unknownfield_sy(word, false, contextname(), nodename());
        return;
    }
    cur.nodeslot = slot;
    // Unlike in a view, a missing equals sign is reported and the value is read all the same; the
    // delimiter goes back because it may be the value's first character.
    if (punct != '=') {
        ParseError_bn(ERROR_SY(viewmodelreport::VNodeMissingEquals), word, contextname(),
                      nodename(), ParseLine_bn());
        if (punct > 0) ungetchar_sy(punct);
    }
    if (status[slot] != NOT_GIVEN) {
        ParseError_bn(ERROR_SY(viewmodelreport::VNodeStatementRepeated), word, nodename(),
                      ParseLine_bn());
        skipstatement_sy();
        return;
    }
    VNodeFieldReaders_bn[slot]();
    if (status[slot] != ILLEGAL) status[slot] = GIVEN;
}

// The body of a visual-node block after its '{'.
void readnodebody(inposn_sy start) {
    std::array<int32_t, NUM_VNODE_FILE_FIELDS> status;
    status.fill(NOT_GIVEN);
    cur.nodeslot = -1;
    for (;;) {
        // Set again for each statement, so that messages and setstatus work on this visual node's
        // own keywords.
        cur.level = NODE_STATEMENT;
        cur.status = status.data();
        if (atinend_sy()) {
            ParseError_bn(ERROR_SY(viewmodelreport::VNodeUnclosed), contextname(), nodename(),
                          static_cast<long>(inlinenum_sy(&start)));
            break;
        }
        if (!settle()) break;
        char word[WORD_LEN + 1];
        const int punct = parseworddelim_sy(word, WORD_LEN);
        if (!word[0]) {
            // This leaves the loop but not the function: the height step after the loop still has
            // to run, as it does after the error exits.
            if (punct == '}') break;
            if (punct > 0)
                ParseError_bn(ERROR_SY(viewmodelreport::VNodeStrayPunct), punct, contextname(),
                              nodename(), ParseLine_bn());
            else if (!atinend_sy())
                advancechar_sy();
            continue;
        }
        if (std::strcmp(word, "link") == 0) {
            if (punct > 0) ungetchar_sy(punct);
            nodelinkstatement();
        } else {
            nodestatement(word, punct, status.data());
        }
        cur.level = NODE_STATEMENT;
        endstatement();
        if (ParseStopped_bn()) break;
        const int c = parsepunct_sy();
        if (c != ';') {
            ParseError_bn(ERROR_SY(viewmodelreport::VNodeStatementMissingSemicolon), nodekeyword(),
                          contextname(), nodename(), ParseLine_bn());
            if (c > 0) ungetchar_sy(c);
        }
    }
    // Slot 7 is the height. A visual node from a node block was attached before its height was
    // known, so it is taken out and inserted again at the right place. One from a view's sub-block
    // is not in the list yet, so remove() finds nothing and its caller inserts it.
    if (status[7] == GIVEN && cur.vnd->net && cur.vnd->net->nodes.remove(cur.vnd)) InsertVNodeByHeight_vn(cur.vnd);
}

// ---- Link sub-blocks ----

struct linkread {
    // Collects a link's values until its closing brace; the defaults stand for statements that are
    // left out. The destructor frees the points on every way out, including the early returns of
    // the block reader.
    int32_t* points = nullptr;  // pairs; owned
    int32_t numpoints = -1;     // -1: no usable path
    rect label{0, 0, 0, 0};
    bool haslabel = false;
    int32_t linewidth = 1;
    int32_t shareseg = 0;

    ~linkread() { freemem_ut(points); }
};

std::string linkkind(int32_t number) {
    char text[96];
    // Link number 2 gives "visual link #2 of visual node", which the link messages use as their
    // context.
    std::snprintf(text, sizeof text, "%s #%d of %s", CONTEXT_NAMES[LINK_LEVEL], static_cast<int>(number),
                  CONTEXT_NAMES[NODE_HEADER]);
    return text;
}

void readpath(linkread* read) {
    int32_t count = 0;
    int32_t* points = parsepairlist_sy(&count);
    if (!valueread()) {
        freemem_ut(points);
        return;
    }
    // A path needs a start and an end, so one point is too few. The count error is left pending
    // for endstatement(), and a path read earlier in the block is kept.
    if (count < 2 || count > MAX_PATH_POINTS) {
        setparseerrcount_sy(count < 2 ? PE_TOO_FEW_ELEMENTS : PE_TOO_MANY_ELEMENTS, count,
                            count < 2 ? 2 : MAX_PATH_POINTS);
        freemem_ut(points);
        return;
    }
    // A second path statement replaces the first; link statements keep no statuses, so the last
    // good value wins.
    freemem_ut(read->points);
    read->points = points;
    read->numpoints = count;
}

void linkstatement(const char* word, linkread* read) {
    if (std::strcmp(word, VLinkFieldNames_bn[0]) == 0) {
        readpath(read);
    } else if (std::strcmp(word, VLinkFieldNames_bn[1]) == 0) {
        // A label that was read well stays valid when a later label statement fails.
        read->haslabel = readrect(&read->label) || read->haslabel;
    } else if (std::strcmp(word, VLinkFieldNames_bn[2]) == 0) {
        readint(&read->linewidth);
    } else {
        // Reached for the fourth keyword alone, because the caller has checked the word with
        // islinkword. A new keyword must be added in both functions.
        readint(&read->shareseg);
    }
}

bool islinkword(const char* word) {
    for (int32_t i = 0; i < 4; ++i)
        if (std::strcmp(word, VLinkFieldNames_bn[i]) == 0) return true;
    return false;
}

vnlink* buildlink(const linkread& read) {
    // A path of n points has n - 1 segments, so 3 points make 2. Without a usable path the link
    // gets one segment and its points are not filled in here.
    vnlink* link = NewVLink_vn(read.numpoints >= 2 ? read.numpoints - 1 : 1);
    if (read.numpoints >= 2)
        for (int32_t j = 0; j < read.numpoints; ++j)
            link->path[j] = coord{read.points[2 * j], read.points[2 * j + 1]};
    link->linewidth = read.linewidth;
    link->shareseg = read.shareseg;
    if (read.haslabel) {
        link->labelposn = static_cast<labelposn*>(newzeromem_ut(1, sizeof(labelposn)));
        link->labelposn->box = read.label;
    }
    // The bounds are worked out from the path, so this has to follow the loop that fills it.
    if (link->routed()) VLinkBounds_vn(link);
    return link;
}

// After a malformed value: the rest of its braces when they were opened (and the closing
// one is not what was read last), else the rest of the statement.
void skiprest(bool opened, int punct) {
    if (!opened) {
        // An opening brace is not put back, though another delimiter is, since it may be the very
        // character at which skipping should stop.
        if (punct > 0 && punct != '{') ungetchar_sy(punct);
        skipstatement_sy();
    } else if (punct != '}') {
        skipstructure_sy('{', '}', true);
    }
}

}  // namespace

// ---- Entry points ----

vnet* ReadVisualNetBlock_bn(bnet* net) {
    statescope scope;
    // Starts from an empty state, so nothing from an enclosing read leaks into this view; the
    // scope puts the outer state back on return.
    cur = readstate();
    cur.level = NET_HEADER;
    char word[WORD_LEN + 1];
    const int punct = parseworddelim_sy(word, WORD_LEN);
    // A missing brace is reported, but the view is still made and its body read as if the brace
    // had been there.
    if (punct != '{') {
        ParseError_bn(ERROR_SY(viewmodelreport::ViewMissingOpenBrace), word, ParseLine_bn());
        if (punct > 0) ungetchar_sy(punct);
    }
    vnet* view = NewVNet_vn(FileTemplateView_vn, newstr_ut(word));
    view->AttachRealNet(nullptr, net);
    cur.view = view;
    readnetbody(net);
    // The caller owns the view it gets, which may be incomplete when the read stopped early. A
    // view left without a net is freed and none is returned.
    if (view->rlnet) return view;
    FreeVNet_vn(view, true);
    return nullptr;
}

vnode* ReadVisualNodeBlock_bn(bnet* net, bnode* node, bool innodeblock) {
    statescope scope;
    // The rest of `cur` is kept, because a view's sub-block needs the enclosing view from it; a
    // block inside a node sets the view itself.
    cur.level = NODE_HEADER;
    const inposn_sy start = getinposn_sy(nullptr);
    char word[WORD_LEN + 1];
    const int punct = parseworddelim_sy(word, WORD_LEN);
    // Stored before the header is judged, so the view's semicolon message can name the block even
    // when no visual node results.
    lastnodeheader = word;
    vnode* vnd = innodeblock ? vnodeinnodeblock(net, node, word, punct) : vnodeinviewblock(word, punct);
    // The reason was reported or left pending, and the block skipped, by the function that gave
    // none.
    if (!vnd) return nullptr;
    cur.vnd = vnd;
    cur.node = vnd->real;
    if (punct != '{') {
        ParseError_bn(ERROR_SY(viewmodelreport::VNodeMissingOpenBrace), contextname(), nodename(),
                      ParseLine_bn());
        skipstructure_sy('{', '}', true);
        // Inside a node block the new visual node stays with its default values, already attached
        // and noted for this visit. In a view's sub-block it is removed again, so the caller has
        // nothing to insert.
        if (innodeblock) return vnd;
        destroyvnode(vnd);
        return nullptr;
    }
    readnodebody(start);
    return vnd;
}

vnlink* ReadVisualLinkBlock_bn(int32_t number) {
    // The visual node in `cur` stays that of the enclosing block, since messages about a link name
    // its node.
    statescope scope;
    cur.level = LINK_LEVEL;
    const std::string kind = linkkind(number);
    const inposn_sy start = getinposn_sy(nullptr);
    if (parsepunct_sy() != '{') {
        ParseError_bn(ERROR_SY(viewmodelreport::LinkMissingOpenBrace), kind.c_str(), nodename(),
                      ParseLine_bn());
        skipstatement_sy();
        return nullptr;
    }
    linkread read;
    for (;;) {
        if (atinend_sy()) {
            ParseError_bn(ERROR_SY(viewmodelreport::LinkUnclosed), kind.c_str(), nodename(),
                          static_cast<long>(inlinenum_sy(&start)));
            return nullptr;
        }
        // A link cut short by a stop or the end of the input gives none. The record is built after
        // the closing brace, so there is no half-made link to free.
        if (!settle()) return nullptr;
        char word[WORD_LEN + 1];
        const int punct = parseworddelim_sy(word, WORD_LEN);
        if (!word[0]) {
            if (punct == '}') break;
            if (punct > 0)
                ParseError_bn(ERROR_SY(viewmodelreport::LinkStrayPunct), punct, kind.c_str(),
                              nodename(), ParseLine_bn());
            else if (!atinend_sy())
                advancechar_sy();
            continue;
        }
        // The word is checked before the equals sign, so an unknown word is reported as such
        // whatever follows it.
        if (!islinkword(word)) {
            unknownfield_sy(word, false, kind.c_str(), nodename());
        } else if (punct != '=') {
            ParseError_bn(ERROR_SY(viewmodelreport::LinkMissingEquals), word, kind.c_str(),
                          nodename(), ParseLine_bn());
            if (punct > 0) ungetchar_sy(punct);
            skipstatement_sy();
        } else {
            linkstatement(word, &read);
        }
        endstatement();
        if (ParseStopped_bn()) return nullptr;
        const int c = parsepunct_sy();
        if (c != ';') {
            ParseError_bn(ERROR_SY(viewmodelreport::LinkStatementMissingSemicolon), word,
                          kind.c_str(), nodename(), ParseLine_bn());
            if (c > 0) ungetchar_sy(c);
        }
    }
    return buildlink(read);
}

// Reads `font { shape = FAMILY; size = N; }` with the items in any order, or none at all. On
// failure the description may already be partly changed, so callers should pass a copy, as
// readfont does.
bool ReadFontValue_bn(fontspec_fc* spec) {
    char word[WORD_LEN + 1];
    int punct = parseworddelim_sy(word, WORD_LEN);
    const bool opened = punct == '{';
    bool good = std::strcmp(word, "font") == 0 && opened;
    while (good) {
        if (atinend_sy()) break;
        punct = parseworddelim_sy(word, WORD_LEN);
        if (!word[0] && punct == '}') return true;
        if (punct != '=') {
            good = false;
        } else if (std::strcmp(word, "shape") == 0) {
            char family[WORD_LEN + 1];
            parseword_sy(family, WORD_LEN);
            if (valueread()) SetFontFamily_fc(spec, family);
        } else if (std::strcmp(word, "size") == 0) {
            readint(&spec->size);
        } else {
            good = false;
        }
        // An item is good when its value was read and a semicolon follows. The first bad one ends
        // the loop and the value as a whole is refused.
        good = good && valueread() && parsepunct_sy() == ';';
    }
    // The precise parse error is reported first, then the general message about the font.
    if (parseerrpending()) ReportVisualParseError_bn();
    ParseError_bn(ERROR_SY(viewmodelreport::FontIllegal), keyword(), contextname(), objectname(),
                  ParseLine_bn());
    skiprest(opened, punct);
    return false;
}

void ReadPrinterSetting_bn(PrinterSetting* setting, bool nameread) {
    char word[WORD_LEN + 1];
    int punct = 0;
    bool good = true;
    // When the caller has not read it, the word PrinterSetting is expected here with no
    // punctuation after it. A further word and an opening brace must follow in both cases; that
    // word is checked for presence but not kept.
    if (!nameread) {
        punct = parseworddelim_sy(word, WORD_LEN);
        good = std::strcmp(word, "PrinterSetting") == 0 && punct <= 0;
    }
    bool opened = false;
    if (good) {
        punct = parseworddelim_sy(word, WORD_LEN);
        opened = punct == '{';
        good = word[0] && opened;
    }
    while (good) {
        if (atinend_sy()) {
            good = false;
            break;
        }
        punct = parseworddelim_sy(word, WORD_LEN);
        // The closing brace is the one good way out; the other exits reach the report below.
        if (!word[0] && punct == '}') return;
        // The order is left, top, right, bottom. The four are stored together after the read
        // succeeded, so a bad margin leaves the old ones. Items read before a later error do stay
        // changed.
        int32_t margins[4] = {setting->leftmargin, setting->topmargin, setting->rightmargin, setting->bottommargin};
        if (punct != '=') {
            good = false;
        } else if (std::strcmp(word, "margins") == 0) {
            parseint4_sy(margins);
            if (valueread()) {
                setting->leftmargin = margins[0];
                setting->topmargin = margins[1];
                setting->rightmargin = margins[2];
                setting->bottommargin = margins[3];
            }
        } else if (std::strcmp(word, "landscape") == 0) {
            readbool(&setting->landscape);
        } else if (std::strcmp(word, "magnify") == 0) {
            readreal(&setting->magnify);
        } else {
            good = false;
        }
        good = good && valueread() && parsepunct_sy() == ';';
    }
    if (parseerrpending()) ReportVisualParseError_bn();
    ParseError_bn(ERROR_SY(viewmodelreport::PrinterSettingIllegal), contextname(), objectname(),
                  ParseLine_bn());
    skiprest(opened, punct);
}

// Builds the end of the message, such as " in `KEYWORD` statement of visual net 'NAME'". At the
// header and link levels the keyword part is left out. Without a pending parse error it does
// nothing, so callers may call it freely.
void ReportVisualParseError_bn() {
    if (!parseerrpending()) return;
    std::string context = " in";
    if (cur.level == NET_STATEMENT)
        context += std::string(" `") + netkeyword() + "` statement of";
    else if (cur.level == NODE_STATEMENT)
        context += std::string(" `") + nodekeyword() + "` statement of";
    context += std::string(" ") + contextname() + " '";
    std::string name = objectname();
    // A longer name keeps its first 17 characters and gets three dots, 20 in all. The whole
    // context is cut to 84 afterwards.
    if (name.size() > OBJECT_NAME_LEN) name = name.substr(0, OBJECT_NAME_LEN - 3) + "...";
    context += name + "'";
    if (context.size() > CONTEXT_LEN) context.resize(CONTEXT_LEN);
    reportparseerr_sy(context.c_str());
}

// Must run with `start` true before the first visual block is read, as the statement loops call
// through these tables without testing for an empty entry.
void InitVisualParseModule_vn(bool start) {
    if (!start) return;
    // The position of a reader must match its keyword in VNetFieldNames_bn. A keyword whose value
    // is not read still needs its entry, which warns and skips; leaving it out would shift the
    // readers after it onto the wrong keywords.
    static const VisualFieldReader_bn net[NUM_VNET_FILE_FIELDS] = {
        netcannotparse,  readrealnet,     netcannotparse,     readdispname,       readdispform,
        readdefdispform, readnodelabeling, readmaxentries,    readnodefont,       readlinkfont,
        readhidelinks,   readlinkjoin,    readshowstrength,   netcannotparse,     netcannotparse,
        netcannotparse,  netcannotparse,  netcannotparse,     netcannotparse,     netcannotparse,
        netcannotparse,  netcannotparse,  netcannotparse,     readwindowposn,     readscrollposn,
        readcommentshowing, readcommentposn, readresolution,  readmagnification,  readdrawingbounds,
        readshowpagebreaks, readusegrid,  readgridspace,
    };
    // Matches VNodeFieldNames_bn in the same way. Moving readheight would also break the test of
    // slot 7 at the end of readnodebody.
    static const VisualFieldReader_bn node[NUM_VNODE_FILE_FIELDS] = {
        readcenter, readsize, nodecannotparse, readnodedispform, readnodefontvalue,
        readnodemaxentries, readhidden, readheight, nodecannotparse, nodecannotparse,
    };
    std::copy(std::begin(net), std::end(net), VNetFieldReaders_bn);
    std::copy(std::begin(node), std::end(node), VNodeFieldReaders_bn);
}
