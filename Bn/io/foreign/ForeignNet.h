// Reading nets written by other programs: the common entry that makes the net and its view
// and picks the reader by file type, the conventions every reader shares (a parser over a
// memory or file source, names made legal with the text as read kept as the title, the cap
// on state counts read from files), the Ergo reader and the XML refusal. A reader only adds
// to the net it is given: whatever a damaged file held before the damage stays in the net.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Basic/Parser.h"
#include "Basic/ReportRegistry.h"

class insource;
struct bnet;
struct bnode;
struct rept;
struct vnet;

// The context of the parser's messages (what is read, of which object, which field), put
// back when a block ends however it ends.
class ForeignParserContext_bn {
  public:
    explicit ForeignParserContext_bn(parser* p)
        : p_(p), what_(p->what), objname_(p->objname), fieldname_(p->fieldname) {}
    ~ForeignParserContext_bn() {
        p_->what = what_;
        p_->objname = objname_;
        p_->fieldname = fieldname_;
    }
    ForeignParserContext_bn(const ForeignParserContext_bn&) = delete;
    ForeignParserContext_bn& operator=(const ForeignParserContext_bn&) = delete;

  private:
    parser* p_;
    const char* what_;
    const char* objname_;
    const char* fieldname_;
};

// ---- The common entry ----

// Reads the file of `type` (XML_FILETYPE .. ERGO_FILETYPE) into a new net named from the
// file, with one view when views exist, and no window: the caller opens the windows it
// wants, as for a text net. NULL only when the file can't be opened; every other problem
// leaves a net with what was read, and its messages.
bnet* ReadForeignNet_bn(const char* path, int32_t type);

// Every file is read into memory whole and parsed there, whatever its size: parsing from
// the open file costs several times as much. The file is parsed where it lies only when it
// holds a NUL byte or can't be had in memory. Test hook: a file of at least this many
// bytes is parsed from the open file, so that tests can check both sources give one net.
extern int64_t ForeignMemSourceLimit_bn;

// Moves every node of the view so that the nodes' bounds start at (40, 40), scaled by
// `factor` about that corner; `flip` turns the picture upside down. Nothing without a view.
void RescaleViewPositions_bn(vnet* view, bnet* net, double factor, bool flip);

// ---- Readers of this module ----

rept* ReadErgoNet_bn(insource* source, bnet* net, vnet* view);
// Gives XmlRefused: XML nets are recognised but not read.
rept* RefuseXmlNet_bn(insource* source, bnet* net, vnet* view);

// ---- Conventions the readers share ----

// At the start of a read: passes a UTF-8 byte-order mark, which editors put before the
// text. An empty file and a UTF-16 one (by its mark) are reported as what they are, with
// false: there is nothing for a reader to read.
bool StartForeignText_bn(parser* p);

// The view shows the nodes read as belief bars (nothing without a view).
void ShowForeignNodesAsBars_bn(vnet* view);

// A state count read from a file within 1 .. MAX_READ_STATES_bn; otherwise an error through
// the parser, TooManyStates naming the limit for a count above it, IllegalNumber for one below 1, and false.
bool CheckStateCount_bn(parser* p, int64_t count, const char* text);
// A new discrete nature node of two states named uniquely from the legal form of `text`;
// the text becomes its title when the name differs from it, shortened to
// FOREIGN_NAME_LEN_bn characters.
bnode* NewForeignNode_bn(bnet* net, const char* text, int32_t x, int32_t y);
// Gives the node `count` states named from `texts` (legal and distinct; the texts become
// the titles where a name differs); all empty or no texts: unnamed states.
void SetForeignStates_bn(bnode* node, char* const* texts, int32_t count);
// Places the node's centre in the view (nothing without a view); the sums of file
// positions and offsets are made in 64 bits and kept within the drawing coordinates.
void PlaceForeignNode_bn(bnode* node, vnet* view, int64_t x, int64_t y);
// The node's place in the view is taken away (nothing without a view): a node the file
// gives no position is laid out with the others that have none once the net is read.
void UnplaceForeignNode_bn(const bnode* node, vnet* view);
// The same for each node of the net that the list holds, at the end of a read: a node
// made earlier stood at the place it was made, and may have been sized there since.
void UnplaceForeignNodes_bn(const bnet* net, vnet* view, const std::vector<const bnode*>& nodes);
// The halt poll of a long read, once per block: through the read's wait, with the share of
// the file read so far. True once the user asked to halt; the reader then stops, keeps
// what it read and reports that the user halted.
bool ForeignReadHalted_bn(parser* p);
// After a halt: the reader's own error `halted` ("user halted reading"), flagged as the
// user's abort, kept as the parser's worst. Made with the abort state set aside (it stays
// set), since a report made while it is set is thrown instead. Nothing when no halt was asked.
void ReportForeignHalt_bn(parser* p, const ReportDef& halted);
// The end of input, or a NUL byte, which ends a text in memory and so ends a file too.
bool ForeignAtEnd_bn(parser* p);
// Whether the next significant character is one of `punct` (left unread); a quote starts a
// word, not punctuation.
bool NextIsPunct_bn(parser* p, const char* punct);
// The next word of at most `maxchars` characters into `word`; an empty one when one of
// `punct` or the end comes first.
void ReadForeignWord_bn(parser* p, const char* punct, char* word, int32_t maxchars);

// The nodes of one read, by the file's own text of each name. Two texts may make one legal
// name (`Resp_Rate` and `Resp.Rate`, or two long names equal in their first 30
// characters), the second node then named uniquely: a name in the file is the node made
// from that same text, never the node its legal form happens to name. Held by node name,
// so a node freed during the read is not found.
class ForeignNodeNames_bn {
  public:
    // A node made by NewForeignNode_bn from `text`, known by that text from now on; a text
    // made into a node a second time keeps naming the first.
    bnode* make(bnet* net, const char* text, int32_t x, int32_t y);
    // Whether a node was made from exactly this text.
    bool made(const char* text) const;
    // The node made from `text`. A text no node was made from names the node of its legal
    // form, as a file that refers to a node by that form expects; NULL when none.
    bnode* find(const char* text, const bnet* net) const;

  private:
    std::unordered_map<std::string, std::string> names_;  // text read -> node name
};

// Names are kept as titles up to this many characters.
constexpr int32_t FOREIGN_NAME_LEN_bn = 255;
// The next word whole, however long: a name is known by all of it, so two long names that
// agree in their first characters stay two. Empty when one of `punct` or the end comes first.
std::string ReadForeignName_bn(parser* p, const char* punct);
// The node declared with `text` at the parser's place (ForeignNodeNames_bn::make), with a
// notice when the name is longer than a title keeps.
bnode* MakeForeignNode_bn(parser* p, ForeignNodeNames_bn& names, bnet* net, const std::string& text,
                          int32_t x, int32_t y);
