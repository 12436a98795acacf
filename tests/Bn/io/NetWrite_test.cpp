// Writing text net files: the exact text of small nets, what is left out against the
// templates and definitions, table translation that leaves the net unchanged, size
// adjustments, disk errors, and write-read-write round trips of the fixtures and real nets.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/inference/Compile.h"
#include "NetModel/FieldTables.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/Net.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/NetWrite.h"
#include "NetModel/Node.h"
#include "Bn/api/NodeApi.h"
#include "Bn/api/NodeEqnApi.h"
#include "NetModel/NodeQueries.h"
#include "Bn/api/Setters.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

namespace {

// The first line marks the format and a blank line follows. NetFile puts it in front of inputs,
// and tests of whole files expect it in front of the output.
const char* const HEADER = "// ~->[DNET-1]->~\n\n";

// The written text without its creation comment line, which holds the clock and the user.
std::string MaskComment(const std::string& text) {
    const size_t start = text.find("// File created by ");
    if (start == std::string::npos) return text;
    // The line break itself is not cut out, so the masked comment still ends its line and the text
    // after it stays byte for byte.
    const size_t end = text.find('\n', start);
    return text.substr(0, start) + "// File created" + text.substr(end);
}

// Nets are read from strings or files, written to a temporary folder and read back as text. Each
// net passed through Keep belongs to the fixture, so a test may stop at a failed assertion without
// freeing anything.
class NetWriteTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        for (bnet* net : nets_) {
            // Freeing takes two steps: the first call releases what the net holds, the second the
            // net's own block. It happens before the base class tears down the environment that
            // the nets were made in.
            FreeBNet_bn(net);
            freemem_ut(net);
        }
        StartedEnvFixture::TearDown();
    }

    // A null net passes through unregistered, so a failed read reaches the test's own null check
    // and TearDown never meets a null entry.
    bnet* Keep(bnet* net) {
        if (net) nets_.push_back(net);
        return net;
    }

    // The channel reads from the caller's string, which outlives it because the channel is closed
    // before this returns.
    bnet* ReadText(const std::string& text) {
        inchanrec_sy* chan = openinchan_sy(text.c_str(), nullptr, FROM_STRING);
        bnet* net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        return Keep(net);
    }

    // Binary mode leaves the line ends as they are in the file, which matters for a fixture such
    // as crlf.dne. The path also goes to the reader as the net's file name.
    bnet* ReadFile(const std::string& path) {
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        EXPECT_NE(chan, nullptr) << path;
        bnet* net = ReadNetText_bn(chan, path.c_str());
        closeinchan_sy(&chan);
        return Keep(net);
    }

    // Answers null on success and a report otherwise. The filespec gets a heap copy of the path
    // and is freed here, while the report stays readable: a test below still checks its text
    // afterwards.
    rept* WriteTo(bnet* net, const std::string& path) {
        filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
        rept* result = WriteNetText_bn(net, file);
        freefilespec_ut(file);
        return result;
    }

    // The net's file text, creation comment masked.
    std::string Written(bnet* net) {
        // Each call overwrites the same out.dne. That does no harm, because the text is read into
        // a string before the next write.
        const std::string path = dir_.file("out.dne");
        EXPECT_EQ(WriteTo(net, path), nullptr);
        return MaskComment(ReadWholeFile(path));
    }

    // Counts the reports gathered in the environment so far. To tell whether one step reported
    // something, compare the counts before and after it.
    int32_t ErrorCount() const { return env->rootgroup->nummembers; }

    TempDir dir_;
    std::vector<bnet*> nets_;
};

// The body of a file of one net block holding `nodes`.
std::string NetFile(const std::string& nodes) {
    return std::string(HEADER) + "bnet N {\n" + nodes + "};\n";
}

// Written text after the net's own lines, up to the closing "};".
std::string NodeBlocks(const std::string& written) {
    // The marker works because autoupdate is the last of the net's own lines in these nets. The
    // closing "};" of the net stays in the answer, so expected texts end with it. Without the
    // marker the whole text comes back, and a failing comparison then shows everything.
    const size_t start = written.find("autoupdate = TRUE;\n");
    if (start == std::string::npos) return written;
    return written.substr(start + std::strlen("autoupdate = TRUE;\n"));
}

TEST_F(NetWriteTest, EmptyNetWritesHeaderBlockAndAutoupdate) {
    // The input states no autoupdate, yet the line is written with the value TRUE, which
    // NodeBlocks relies on.
    bnet* net = ReadText("// ~->[DNET-1]->~\nbnet Empty {\n};\n");
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(Written(net), std::string(HEADER) + "// File created\n\nbnet Empty {\nautoupdate = TRUE;\n};\n");
}

TEST_F(NetWriteTest, HeaderNamesProgramVersionAndTime) {
    bnet* net = ReadText(NetFile(""));
    ASSERT_NE(net, nullptr);
    const std::string path = dir_.file("header.dne");
    ASSERT_EQ(WriteTo(net, path), nullptr);
    // Read directly and not through Written, which would mask the very line under test.
    const std::string text = ReadWholeFile(path);
    // "%x at %X" in the C locale: 12/31/26 at 23:59:59.
    const std::regex header(
        "// ~->\\[DNET-1\\]->~\n\n// File created by [^\n]* using Tarvek 2\\.06 on "
        "\\d\\d/\\d\\d/\\d\\d at \\d\\d:\\d\\d:\\d\\d\\.\n\nbnet N \\{\n[^]*");
    EXPECT_TRUE(std::regex_match(text, header)) << text;
}

// The header names the process's user, as the system knows it.
TEST_F(NetWriteTest, HeaderNamesTheLoginUser) {
    // The name is looked up for the effective user id. A process may run under an id without an
    // account entry, as in some containers, and then there is nothing to compare with.
    const passwd* user = getpwuid(geteuid());
    if (!user || !user->pw_name || !*user->pw_name) GTEST_SKIP() << "this user has no login name";
    bnet* net = ReadText(NetFile(""));
    ASSERT_NE(net, nullptr);
    const std::string path = dir_.file("user.dne");
    ASSERT_EQ(WriteTo(net, path), nullptr);
    EXPECT_NE(ReadWholeFile(path).find(std::string("// File created by ") + user->pw_name + " using "),
              std::string::npos);
}

// One row of the table below. NetFile wraps the input into a net; the expected text leaves out the
// net's closing line, which the test appends.
struct NodeCase {
    const char* name;
    const char* input;     // node blocks of the file read
    const char* expected;  // node blocks as written
};

// What a node block writes: required fields always, others only when not the template's.
const NodeCase NODE_CASES[] = {
    {"template node keeps its required fields",
     "node A {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};",
     "\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tnumstates = 2;\n\tparents = ();\n\t};\n"},
    {"state names replace the state count",
     "node A {kind = NATURE; discrete = TRUE; states = (lo, hi); parents = ();};",
     "\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tstates = (lo, hi);\n\tparents = ();\n\t};\n"},
    {"constant node is ASSUME",
     "node A {kind = CONSTANT; discrete = FALSE; parents = (); value = 2.5;};",
     "\nnode A {\n\tkind = ASSUME;\n\tdiscrete = FALSE;\n\tparents = ();\n\tvalue = 2.5;\n\t};\n"},
    {"texts quoted with escapes",
     "node A {kind = NATURE; discrete = TRUE; numstates = 2; parents = (); title = \"say \\\"hi\\\"\\n\";};",
     "\nnode A {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tnumstates = 2;\n\tparents = ();\n"
     "\ttitle = \"say \\\"hi\\\"\\n\";\n\t};\n"},
};

// The output is not always the input's wording: a node read as CONSTANT is written as ASSUME, and
// numstates is left out once state names imply the count.
TEST_F(NetWriteTest, NodeBlocksWriteWhatDiffersFromTheTemplate) {
    for (const NodeCase& c : NODE_CASES) {
        SCOPED_TRACE(c.name);
        bnet* net = ReadText(NetFile(c.input));
        ASSERT_NE(net, nullptr);
        // Comparing the complete blocks also catches a field that is written though it equals the
        // template's.
        EXPECT_EQ(NodeBlocks(Written(net)), std::string(c.expected) + "};\n");
    }
}

TEST_F(NetWriteTest, FunctionTableReplacesProbs) {
    bnet* net = ReadText(NetFile(
        "node P {kind = NATURE; discrete = TRUE; states = (pa, pb); parents = (); probs = (0.5, 0.5);};"
        "node C {kind = NATURE; discrete = TRUE; states = (cx, cy); parents = (P); functable = (cy, cx);};"));
    ASSERT_NE(net, nullptr);
    const std::string text = Written(net);
    // The root node P comes earlier and rightly has probs, so the search for the word must start
    // at C's block.
    const std::string c = text.substr(text.find("node C"));
    EXPECT_NE(c.find("functable = "), std::string::npos) << c;
    EXPECT_EQ(c.find("probs"), std::string::npos) << c;
}

TEST_F(NetWriteTest, DefinitionsWriteWhatTheyStateAndInheritorsWhatDiffers) {
    // X takes its title from D and so must not repeat it, while Y has another title and must state
    // it. Both state their parents, even though the list is empty; D states none, and none is
    // written for it.
    bnet* net = ReadText(NetFile(
        "define node D {kind = NATURE; discrete = TRUE; states = (da, db); title = \"T\";};"
        "node X (D) {parents = (); comment = \"own\";};"
        "node Y (D) {parents = (); title = \"other\";};"));
    ASSERT_NE(net, nullptr);
    const std::string blocks = NodeBlocks(Written(net));
    EXPECT_EQ(blocks,
              "\ndefine node D {\n\tkind = NATURE;\n\tdiscrete = TRUE;\n\tstates = (da, db);\n\ttitle = \"T\";\n\t};\n"
              "\nnode X (D) {\n\tparents = ();\n\tcomment = \"own\";\n\t};\n"
              "\nnode Y (D) {\n\tparents = ();\n\ttitle = \"other\";\n\t};\n};\n");
}

// A copy of every table of the node, to compare bit for bit.
std::vector<unsigned char> TableBytes(const bnode* node) {
    // Raw bytes are compared because float equality is too lenient for zeros of different sign and
    // fails for a NaN against itself. An absent table adds nothing, so a table that appears or
    // vanishes changes the length.
    std::vector<unsigned char> bytes;
    auto add = [&](const void* p, size_t n) {
        if (!p) return;
        const auto* b = static_cast<const unsigned char*>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    const rel& r = node->rel;
    // Function tables hold one cell for each combination of parent states, while the probability
    // table carries its own size.
    const size_t configs = static_cast<size_t>(r.NumParentConfigs());
    add(r.probs.table, sizeof(float) * static_cast<size_t>(r.probs.size));
    add(&r.probs.factor, sizeof r.probs.factor);
    add(r.realfunctable, sizeof(float) * configs);
    add(r.functable, sizeof(intstate) * configs);
    return bytes;
}

TEST_F(NetWriteTest, WritingTranslatesTablesWithoutChangingThem) {
    bnet* net = ReadText(NetFile(
        "node P {kind = NATURE; discrete = TRUE; states = (pa, pb, pc); parents = (); probs = (0.2, 0.3, 0.5);};"
        "node C {kind = NATURE; discrete = TRUE; states = (cx, cy); parents = (P);"
        " probs = ((0.5, 0.5), (0.5, 0.5), (0.5, 0.5));};"
        "node U {kind = UTILITY; discrete = FALSE; parents = (P); functable = (1, 2, 3);};"));
    ASSERT_NE(net, nullptr);
    bnode* c = FindNodeNamed_bn("C", net);
    bnode* u = FindNodeNamed_bn("U", net);
    // The cells are overwritten directly below, so both tables must really be there.
    ASSERT_TRUE(c && u && c->rel.probs.table && u->rel.realfunctable);
    // Row a all zero, row b an impossible marker already, row c scaled by the factor.
    float* cells = c->rel.probs.table;
    // The table runs row by row, two cells for each state of P. These are the rows of pa, pb and
    // pc in turn.
    cells[0] = cells[1] = 0.0f;
    cells[2] = cells[3] = IMPOSS_FLT;
    cells[4] = 0.125f;
    cells[5] = 0.375f;
    // With this factor the third row stands for 0.125 * 2 = 0.25 and 0.375 * 2 = 0.75, which are
    // the numbers the file must show.
    c->rel.probs.factor = 2.0;
    // A utility this close to zero is expected to be written as @imposs as well.
    u->rel.realfunctable[1] = 1e-32f;
    // Taken after the cells are set and before writing, so a difference can only come from the
    // writer.
    const std::vector<unsigned char> before = TableBytes(c), ubefore = TableBytes(u);

    const std::string text = Written(net);
    // The file shows translated values, but the net in memory must come out bit for bit as it went
    // in, factor included.
    EXPECT_EQ(TableBytes(c), before);
    EXPECT_EQ(TableBytes(u), ubefore);
    // Cut off before U, whose own @imposs would otherwise be counted with those of C.
    const std::string cblock = text.substr(text.find("node C"), text.find("node U") - text.find("node C"));
    size_t imposs = 0;
    for (size_t at = cblock.find("@imposs"); at != std::string::npos; at = cblock.find("@imposs", at + 1))
        ++imposs;
    // Two cells from the all-zero row and two from the row already marked make four.
    EXPECT_EQ(imposs, 4u) << cblock;
    // The raw cells 0.125 and 0.375 do not contain these texts, so finding them shows that the
    // factor was applied.
    EXPECT_NE(cblock.find("0.25"), std::string::npos) << cblock;
    EXPECT_NE(cblock.find("0.75"), std::string::npos) << cblock;
    EXPECT_NE(text.substr(text.find("node U")).find("@imposs"), std::string::npos);
}

TEST_F(NetWriteTest, ManyNodesLeaveOutWhenchanged) {
    std::string nodes;
    // 600 nodes lie above the limit of 500, beyond which the nodes' change times are left out.
    for (int i = 0; i < 600; ++i)
        nodes += "node N" + std::to_string(i) +
                 " {kind = NATURE; discrete = TRUE; numstates = 2; parents = (); whenchanged = 1234;};\n";
    bnet* net = ReadText(NetFile(nodes));
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->nodes.count, 600);
    // Shows that the time was read into the net, so that its absence below is the writer's doing
    // and not the reader's.
    EXPECT_EQ(FindNodeNamed_bn("N7", net)->whenchanged, 1234);
    EXPECT_EQ(Written(net).find("whenchanged"), std::string::npos);
}

TEST_F(NetWriteTest, LargeTablesAreCompactWithoutComments) {
    // 17 two-state parents: a CPT of 262,144 entries.
    std::string nodes, parents;
    // 17 two-state parents give 2^17 = 131,072 parent combinations, and with two states of C that
    // makes 262,144 cells.
    for (int i = 0; i < 17; ++i) {
        nodes += "node P" + std::to_string(i) + " {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};\n";
        parents += (i ? ", P" : "P") + std::to_string(i);
    }
    nodes += "node C {kind = NATURE; discrete = TRUE; numstates = 2; parents = (" + parents + ");};\n";
    bnet* net = ReadText(NetFile(nodes));
    ASSERT_NE(net, nullptr);
    bnode* c = FindNodeNamed_bn("C", net);
    // The table is built in memory to spare a huge input text. The nodes, parents and C itself,
    // must be set first, since they determine the size that is allocated.
    c->rel.probs.SetPotNodes(c->preds_self);
    c->rel.probs.AllocPotTable();
    ASSERT_TRUE(c->rel.probs.table);
    // Even cells are the first state and odd ones the second, so each row adds up to 1.
    for (int i = 0; i < c->rel.probs.size; ++i) c->rel.probs.table[i] = i % 2 ? 0.75f : 0.25f;
    const std::string text = Written(net);
    const std::string block = text.substr(text.find("node C"));
    // C is the last node, so this covers its whole block up to the end of the file.
    EXPECT_EQ(block.find("//"), std::string::npos);
    // Both checks are needed: ".25" would also be found inside "0.25", and the next check shows
    // that the leading zero is dropped.
    EXPECT_NE(block.find(".25"), std::string::npos);
    EXPECT_EQ(block.find("0.25"), std::string::npos);
}

TEST_F(NetWriteTest, DeeplyNestedTablesWriteAndReadBack) {
    // 90 one-state parents: the table nests 91 levels deep.
    std::string nodes, parents;
    // One-state parents add a nesting level each without adding cells: 90 levels for the parents
    // and one for C's states, around just two numbers.
    for (int i = 0; i < 90; ++i) {
        nodes += "node P" + std::to_string(i) + " {kind = NATURE; discrete = TRUE; numstates = 1; parents = ();};\n";
        parents += (i ? ", P" : "P") + std::to_string(i);
    }
    nodes += "node C {kind = NATURE; discrete = TRUE; states = (cx, cy); parents = (" + parents + ");};\n";
    bnet* net = ReadText(NetFile(nodes));
    ASSERT_NE(net, nullptr);
    bnode* c = FindNodeNamed_bn("C", net);
    c->rel.probs.SetPotNodes(c->preds_self);
    c->rel.probs.AllocPotTable();
    // The product of ninety ones and C's two states.
    ASSERT_EQ(c->rel.probs.size, 2);
    c->rel.probs.table[0] = 0.25f;
    c->rel.probs.table[1] = 0.75f;
    const std::string text = Written(net);
    bnet* again = ReadText(text);
    ASSERT_NE(again, nullptr);
    const bnode* c2 = FindNodeNamed_bn("C", again);
    ASSERT_TRUE(c2 && c2->rel.probs.table);
    // Exact comparison is safe because 0.25 and 0.75 have exact binary values and short decimal
    // ones.
    EXPECT_EQ(c2->rel.probs.table[0], 0.25f);
    EXPECT_EQ(c2->rel.probs.table[1], 0.75f);
}

TEST_F(NetWriteTest, FullDiskGivesDiskErrorNamingTheFile) {
    bnet* net = ReadText(NetFile("node A {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};"));
    ASSERT_NE(net, nullptr);
    // This Linux device can be opened, but writing to it fails for lack of space. The test thus
    // reaches the disk error and not the open error checked in the next test.
    rept* report = WriteTo(net, "/dev/full");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2470);
    EXPECT_STREQ(report->text,
                 "disk error writing to file '/dev/full' (is disk full or write protected?)");
}

TEST_F(NetWriteTest, UnopenableFileGivesOpenError) {
    bnet* net = ReadText(NetFile(""));
    ASSERT_NE(net, nullptr);
    // The folders in this path do not exist, and since the writer does not create them, opening
    // the file fails.
    rept* report = WriteTo(net, dir_.file("no/such/folder/x.dne"));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -2250);
}

// Names of a node list, empty entries as "NULL"; an undefined list (count -1) as {"-"}.
std::vector<std::string> Names(const bndlist& list) {
    if (list.count < 0) return {"-"};
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i)
        names.push_back(list.items[i] ? list.items[i]->var.name : "NULL");
    return names;
}

// Float cells equal within the seven significant digits the writer prints, near-round
// endings rounded away; special values (undefined, impossible) only to themselves.
bool NearCells(const float* a, const float* b, int64_t n) {
    // Also covers two absent tables. If only one is absent, the next line makes them differ.
    if (a == b) return true;
    if (!a || !b) return false;
    for (int64_t i = 0; i < n; ++i) {
        // Equal bits pass before the special values are looked at, so a marker matches itself
        // here, and one that gets further has met something else.
        if (std::memcmp(&a[i], &b[i], sizeof(float)) == 0) continue;
        if (!std::isfinite(a[i]) || !std::isfinite(b[i]) || a[i] == UNDEF_FLT || b[i] == UNDEF_FLT ||
            a[i] == IMPOSS_FLT || b[i] == IMPOSS_FLT)
            return false;
        // The tolerance is relative to the larger value. Near 0.3333333 it is about 1.7e-6, so
        // 0.333334 still passes while 0.33334 does not.
        if (std::fabs(a[i] - b[i]) > 5e-6 * std::max(std::fabs(a[i]), std::fabs(b[i]))) {
            ADD_FAILURE() << "cell " << i << ": " << a[i] << " and " << b[i];
            return false;
        }
    }
    return true;
}

// A null name and an empty one count as the same.
bool SameName(const char* a, const char* b) { return std::string(a ? a : "") == (b ? b : ""); }

// The node's CPT as it is printed: current, and scaled by its factor.
std::vector<float> PrintedProbs(const bnode* node) {
    // The const is cast away because bringing the CPT up to date may change how it is stored; it
    // is done before the table is looked at.
    const_cast<bnode*>(node)->rel.MakeProbsCurrent();
    const Potential& cpt = node->rel.probs;
    std::vector<float> cells;
    if (!cpt.table) return cells;
    // Markers are codes and not amounts, so the factor must leave them alone. Other cells are
    // scaled, so that a cell 0.125 with factor 2 equals a cell 0.25 with factor 1.
    for (int32_t i = 0; i < cpt.size; ++i)
        cells.push_back(cpt.table[i] == UNDEF_FLT || cpt.table[i] == IMPOSS_FLT
                            ? cpt.table[i]
                            : static_cast<float>(cpt.table[i] * cpt.factor));
    return cells;
}

// A field compared within the printed precision where it holds floats, else by the field
// table's equality.
bool SameField(const bnode* a, const bnode* b, int f) {
    const int64_t configs = a->rel.NumParentConfigs();
    const int32_t n = a->var.numstates;
    switch (f) {
        case PROBS_FIELD: {
            const std::vector<float> pa = PrintedProbs(a), pb = PrintedProbs(b);
            // The sizes are compared first, because NearCells gets a single length and would read
            // past the end of a shorter table.
            return pa.size() == pb.size() && NearCells(pa.data(), pb.data(), static_cast<int64_t>(pa.size()));
        }
        case FUNCTABLE_FIELD:
            // The field covers two tables, of which a node may have either. Reals went through
            // decimal text and get a tolerance; states are whole numbers and must match exactly.
            return NearCells(a->rel.realfunctable, b->rel.realfunctable, configs) &&
                   (a->rel.functable == b->rel.functable ||
                    (a->rel.functable && b->rel.functable &&
                     std::memcmp(a->rel.functable, b->rel.functable, sizeof(intstate) * configs) == 0));
        case NUMCASES_FIELD: return NearCells(a->rel.experience, b->rel.experience, configs);
        // An empty name reads back as no name.
        case AUTHOR_FIELD: return SameName(a->author, b->author);
        case WHOCHANGED_FIELD: return SameName(a->whochanged, b->whochanged);
        case LIKELIHOOD_FIELD: return NearCells(a->finding.likelihood, b->finding.likelihood, n);
        case BELIEF_FIELD: return NearCells(a->belief, b->belief, n);
        // The remaining fields are compared by the function that the field table holds under this
        // field number.
        default: return equalbnode[f](a, b);
    }
}

// Write, read, write: the same text, and the read net equals the written one field by
// field, by the field tables' own equality; lists of nodes by their names, since the nodes
// belong to different nets.
class RoundTripTest : public NetWriteTest {
  protected:
    // The two comparisons complement each other. Equal texts show that writing is stable, but a
    // field left out both times would go unnoticed there; comparing the nets finds it.
    void ExpectRoundTrip(bnet* net) {
        ASSERT_NE(net, nullptr);
        const std::string first = Written(net);
        // Counted just before reading back, so reports from earlier steps are not held against the
        // written file.
        const int32_t reports = ErrorCount();
        bnet* again = ReadText(first);
        ASSERT_NE(again, nullptr) << first;
        EXPECT_EQ(ErrorCount(), reports) << "the written file reads with messages";
        // The first text is a string of its own, so writing again over the same path does not
        // touch it.
        ExpectSameText(Written(again), first);
        ExpectSameNet(net, again);
    }

    // Equal texts; else the first difference in its lines (whole texts are too long).
    static void ExpectSameText(const std::string& again, const std::string& first) {
        if (again == first) return;
        size_t at = 0;
        while (at < again.size() && at < first.size() && again[at] == first[at]) ++at;
        // Goes back to the start of the line with the difference, or to the start of the text if
        // it is in the first line. This position is never beyond the common part, so it is valid
        // in both texts.
        const size_t from = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at);
        ADD_FAILURE() << "written again differs at byte " << at << ":\n  first: "
                      << first.substr(from, at - from + 60) << "\n  again: " << again.substr(from, at - from + 60);
    }

    static void ExpectSameNet(const bnet* a, const bnet* b) {
        EXPECT_STREQ(a->name, b->name);
        // These fields have no need of a tolerance; names and node lists, which do need special
        // treatment, follow separately.
        for (int f : {NET_NUMDIMENSIONS_FIELD, NET_AUTOUPDATE_FIELD, NET_TITLE_FIELD,
                      NET_COMMENT_FIELD, NET_WHENCHANGED_FIELD, NET_LOCKED_FIELD})
            EXPECT_TRUE(equalbnet[f](a, b)) << NetFieldNames_bn[f];
        EXPECT_TRUE(SameName(a->author, b->author));
        EXPECT_TRUE(SameName(a->whochanged, b->whochanged));
        EXPECT_EQ(Names(a->elimorder), Names(b->elimorder));
        EXPECT_TRUE(a->fields.EqualUserFields_bn(b->fields)) << "net user fields";
        // Definitions and stubs are compared with their change times whatever the size of the net.
        ExpectSameNodes(a->definenodes, b->definenodes, false);
        ExpectSameNodes(a->stubs, b->stubs, false);
        // Nets of more than 500 nodes are written without the nodes' change times.
        ExpectSameNodes(a->nodes, b->nodes, a->nodes.count > 500);
    }

    static void ExpectSameNodes(const bndlist& a, const bndlist& b, bool nowhen) {
        // Must stop on a difference: equal name lists also mean equal lengths, which the loop
        // needs to index both lists.
        ASSERT_EQ(Names(a), Names(b));
        for (int32_t i = 0; i < a.count; ++i) ExpectSameNode(a.items[i], b.items[i], nowhen);
    }

    static void ExpectSameNode(const bnode* a, const bnode* b, bool nowhen) {
        SCOPED_TRACE(a->var.name);
        // For a definition this tells, field by field, how far the field was stated. It stays null
        // for other nodes, and then no field is skipped on this ground.
        const int32_t* stated = a->isdef && a->define ? a->define->fields : nullptr;
        for (int f = 1; f < NUM_NODE_READERS_bn; ++f) {
            // Units are written for the reader to skip; user data never goes to the file.
            if (f == UNITS_FIELD || f == USERDATA_FIELD || f == PARENTS_FIELD) continue;
            if (f == WHENCHANGED_FIELD && nowhen) continue;
            // A stub is written with a reduced set of fields, so the rest may differ after reading
            // back.
            if (a->IsStub() && !FieldPresent_bn(StubFieldFlags_bn, f)) continue;
            // A definition carries only what it states; beliefs go out only while valid.
            if (stated && stated[f] < FIELD_READ) continue;
            // Without valid beliefs there is nothing in the file to compare with.
            if (f == BELIEF_FIELD && !a->beliefvalid) continue;
            if (f == PROBS_FIELD && a->rel.functable) continue;  // the function table stands for it
            EXPECT_TRUE(SameField(a, b, f)) << NodeFieldNames_bn[f];
        }
        // The parents skipped in the loop are compared here by name, as the two nodes point into
        // different nets.
        EXPECT_EQ(Names(a->preds), Names(b->preds));
        EXPECT_EQ(Names(a->definenodes), Names(b->definenodes));
        EXPECT_TRUE(a->fields.EqualUserFields_bn(b->fields)) << "node user fields";
    }
};

// Every field kind the reader and writer share.
const char* const ALL_FIELDS = R"(// ~->[DNET-1]->~
bnet All {
numdimensions = 1;
title = "A \"quoted\" title";
comment = "two\nlines";
author = "me";
whenchanged = 4102444800;
define node D {kind = NATURE; discrete = TRUE; states = (lo, hi); title = "from D";};
node Ext {kind = NATURE; discrete = TRUE; states = (p, q); parents = (); probs = (0.25, 0.75); evidence = q;};
node A (D) {parents = (); probs = (0.5, 0.5);};
node L {kind = NATURE; discrete = TRUE; states = (s0, s1, s2); levels = (1, 2.5, 4);
  statetitles = ("one", "", "three"); parents = (A);
  probs = ((0.2, 0.3, 0.5), (@imposs, @imposs, @imposs)); numcases = (3, 7);
  likelihood = (1, 0.5, 0.25); comment = "levels"; locked = TRUE;};
node R {kind = NATURE; discrete = FALSE; measure = RATIO; levels = (0, 1, 10); parents = (L);
  equation = "R (L) = L * 2"; position = (3);};
node T {kind = DECISION; discrete = TRUE; numstates = 2; parents = (A); delays = ((1)); persist = (2);};
node W {kind = NATURE; discrete = TRUE; numstates = 2; parents = (A); probs = ((0.5, 0.5), (@undef, @undef));
  belief = (0.25, 0.75);};
node U {kind = UTILITY; discrete = FALSE; parents = (A); functable = (1.5, @undef);};
param Q {discrete = TRUE; states = (q0, q1);};
node V {kind = NATURE; discrete = TRUE; numstates = 2; parents = (Q); probs = ((0.5, 0.5), (0.25, 0.75));};
ElimOrder = (Ext, A, L, R, T);
};
)";

TEST_F(RoundTripTest, EveryFieldKind) {
    bnet* net = ReadText(ALL_FIELDS);
    // The text itself must read without a message; otherwise the round trip would start from a net
    // that had already lost something.
    ASSERT_EQ(ErrorCount(), 0);
    ExpectRoundTrip(net);
}

// A net made through the programming interface: texts with quotes, tabs and newlines,
// state titles, experience, function tables of states and of reals, an equation,
// each kind of finding, user fields holding zero bytes, an elimination order and the
// beliefs of the compiled net.
TEST_F(RoundTripTest, NetMadeThroughTheInterface) {
    bnet* net = Keep(NewBNet_bn(nullptr, newstr_ut("Api"), env));
    SetNetTitle_bn(net, "Say \"when\"\nand wait");
    SetNetComment_bn(net, "tab\there");
    // The length is passed along because the data contain a zero byte: counted as a C string,
    // "a\0b" would end after one byte instead of three.
    SetNetUserField_bn(net, "owner", "a\0b", 3, 0);

    bnode* a = NewNode_bn("A", 2, net);
    SetNodeStateName_bn(a, 0, "lo");
    SetNodeStateName_bn(a, 1, "hi");
    SetNodeStateTitle_bn(a, 1, "High \"one\"");
    const float pa[] = {0.25f, 0.75f};
    // A has no parents, so there is no parent combination to name.
    SetNodeProbs_bn(a, nullptr, pa);
    SetNodeTitle_bn(a, "first\nnode");

    bnode* b = NewNode_bn("B", 3, net);
    // Linked before the probabilities are set, because those are given row by row for the parent's
    // states.
    AddLink_bn(a, b);
    // Each is a combination for a single parent, here the first and second state of A. They serve
    // B, F and U alike, which have A as their only parent.
    const intstate lo[] = {0}, hi[] = {1};
    const float pb[] = {0.2f, 0.3f, 0.5f}, pb2[] = {0.125f, 0.375f, 0.5f};
    SetNodeProbs_bn(b, lo, pb);
    SetNodeProbs_bn(b, hi, pb2);
    SetNodeExperience_bn(b, lo, 3);
    SetNodeExperience_bn(b, hi, 7.5);
    SetNodeComment_bn(b, "note");
    SetNodeUserField_bn(b, "raw", "x\0\0y", 4, 0);

    bnode* f = NewNode_bn("F", 2, net);
    AddLink_bn(a, f);
    // F is a function of A with the states swapped: lo gives state 1 and hi gives state 0.
    SetNodeFuncState_bn(f, lo, 1);
    SetNodeFuncState_bn(f, hi, 0);

    bnode* c = NewNode_bn("C", 0, net);
    SetNodeKind_bn(c, CONSTANT_NODE);
    EnterNodeValue_bn(c, 2.5);

    bnode* e = NewNode_bn("E", 0, net);
    SetNodeKind_bn(e, CONSTANT_NODE);
    AddLink_bn(c, e);
    // The equation names C as its argument, so the link from C is made first.
    SetNodeEquation_bn(e, "E (C) = C * 2 + 1");

    bnode* g = NewNode_bn("G", 2, net);
    AddLink_bn(b, g);
    const float pg[] = {0.5f, 0.5f};
    // Three rows, one for each state of B; the address of s serves as a combination of one parent.
    for (intstate s : {0, 1, 2}) SetNodeProbs_bn(g, &s, pg);

    bnode* u = NewNode_bn("U", 0, net);
    SetNodeKind_bn(u, UTILITY_NODE);
    AddLink_bn(a, u);
    SetNodeFuncReal_bn(u, lo, -2);
    SetNodeFuncReal_bn(u, hi, 0.5);

    bndlist order;
    for (bnode* node : {a, b, f, g}) order.add(node);
    SetNetElimOrder_bn(net, &order);
    // The list's array is freed straight after the call, and the order must still turn up in the
    // file written later.
    order.freearray();
    // The text of the first report is looked up only when the check fails, so an empty group is no
    // problem.
    ASSERT_EQ(ErrorCount(), 0) << env->rootgroup->members[0]->text;

    rept* compiled = CompileJunctionTree_bn(net, false, true, false);
    ASSERT_EQ(compiled, nullptr) << compiled->text;
    // The three findings can hold together: F in state 1 forces A to lo, and under lo the states
    // of B other than 0 still have probability 0.8.
    EnterFindingNot_bn(b, 0);
    const float likely[] = {0.5f, 1};
    EnterNodeLikelihood_bn(g, likely);
    EnterFinding_bn(f, 1);
    rept* update = UpdateBeliefs_bn(net, false, false, true);
    // Having nothing left to update is as good as a successful update.
    ASSERT_TRUE(update == nullptr || update == noaction_sy);
    // Beliefs go to the file only while they are valid, so they are computed for the four nodes
    // before writing.
    for (bnode* node : {a, b, f, g}) ASSERT_NE(ComputeNodeBeliefs_bn(node), nullptr);
    ASSERT_EQ(ErrorCount(), 0) << env->rootgroup->members[0]->text;

    const std::string text = Written(net);
    // Looked for by name because the round trip alone could pass without them: beliefs that are
    // not valid, for one, are skipped in the comparison.
    for (const char* field : {"belief = ", "likelihood = ", "evidence = ", "value = 2.5", "user U1",
                              "functable = ", "numcases = ", "equation = ", "ElimOrder = "})
        EXPECT_NE(text.find(field), std::string::npos) << field << "\n" << text;
    ExpectRoundTrip(net);
}

TEST_F(RoundTripTest, Fixtures) {
    const std::string fixtures = std::string(TARVEK_FIXTURES_DIR) + "/netfiles/";
    for (const char* name : {"states.dne", "findings.dne", "passes.dne", "required.dne", "define.dne",
                             "twonets.dne", "crlf.dne"}) {
        SCOPED_TRACE(name);
        // A fatal failure inside the helper leaves only the helper, so the remaining fixtures are
        // still tried.
        ExpectRoundTrip(ReadFile(fixtures + name));
    }
}

// Every net of the shared folder reads without a report, and its written file reads back
// into the same net.
TEST_F(RoundTripTest, SharedNets) {
    int32_t nets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TARVEK_NETS_DIR)) {
        if (entry.path().extension() != ".dne") continue;
        SCOPED_TRACE(entry.path().string());
        // Reports pile up in the environment, so they are cleared to charge each file only with
        // its own.
        env->rootgroup->clearmembers();
        bnet* net = ReadFile(entry.path().string());
        ASSERT_NE(net, nullptr);
        EXPECT_GT(net->nodes.count, 0);
        // Each report is shown as a failure of its own, with number and text, which says more than
        // a wrong count.
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            ADD_FAILURE() << env->rootgroup->members[i]->number << " " << env->rootgroup->members[i]->text;
        ExpectRoundTrip(net);
        ++nets;
    }
    // Guards against a folder that is nearly empty, where the loop would otherwise pass without
    // testing anything.
    EXPECT_GE(nets, 5);
}

// A node that takes its parents from a definition whose `parents` statement waits for a
// later node: the count implied by its delays or view must not make the slots anew, empty.
// What is written reads back the same.
TEST_F(NetWriteTest, InheritedParentsSurviveTheSlotsOthersImplyAndTheRoundTrip) {
    // X comes after the definition that names it, and A has no parents statement of its own. Its
    // delays list has one entry and so implies one parent, the same slot that D's statement is to
    // fill.
    const std::string text = NetFile("define node D {parents = (X);};\nnode X {};\n"
                                     "node A (D) {delays = ((1)); visual V1 {center = (80, 114);};};\n");
    bnet* first = ReadText(text);
    ASSERT_NE(first, nullptr);
    bnet* again = ReadText(Written(first));
    ASSERT_NE(again, nullptr);
    // The same checks run on the net as first read and on the one read back from its written text.
    for (bnet* net : {first, again}) {
        const bnode* a = FindNodeNamed_bn("A", net);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->preds.count, 1);
        const bnode* x = FindNodeNamed_bn("X", net);
        // The link has to hold in both directions: X in A's parent slot, and A as the one child of
        // X.
        EXPECT_EQ(a->preds.items[0], x);
        ASSERT_EQ(x->succs.count, 1);
        EXPECT_EQ(x->succs.items[0], a);
    }
}

}  // namespace
