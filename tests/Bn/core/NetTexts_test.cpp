// Value and table texts: state numbers and labels, level and interval texts, clean labels,
// titles and name lists, value conditions, and node tables in the file form (with and
// without comments, compact) and the report form (padded and tab separated).

#include "Bn/core/NetTexts.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Memory.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Node.h"
#include "support/StartedEnvFixture.h"
#include "support/HandNodes.h"

namespace {

using Nodes = HandNodes;

// The helpers turn each printed text into a std::string, so a result outlives the local buffer it
// was written in and can be compared by value.
class NetTextsTest : public StartedEnvFixture {
  protected:
    // PrintOptions_bn is global and one test switches its state names off, so it goes back to its
    // default values after each test; otherwise that setting would leak into the next one.
    void TearDown() override {
        PrintOptions_bn = PrintOptionsRec_bn();
        StartedEnvFixture::TearDown();
    }

    std::string Label(intstate state, const bnode* node) {
        char buffer[STATE_LABEL_BUF_bn];
        return StateLabel_bn(state, node, buffer);
    }
    // The limit counts characters of the label, and the buffer has to hold them plus the
    // terminator, so no more than 80 may be passed.
    std::string Clean(intstate state, const bnode* node, int32_t limit) {
        char buffer[81];
        return StateLabelClean_bn(state, node, buffer, limit);
    }
    // A null result means that the state has no level text. It is turned into "(null)" because a
    // std::string can't be built from a null pointer.
    std::string Level(intstate state, const bnode* node) {
        char buffer[STATE_LABEL_BUF_bn];
        const char* text = StateLevelText_bn(state, node, LongIntervalWords_bn, buffer);
        return text ? text : "(null)";
    }

    // Runs the table printer on a string channel and returns what it wrote. PrintNodeTable_bn is
    // given no channel, so the global outchan_sy is saved before the string channel is opened and
    // put back once it is closed.
    template <typename T>
    std::string Table(const std::vector<T>& table, TypeCode dtype, bool vectors, const bnode* node,
                      int32_t width, bool comments, bool filemode, bool tabs, bool compact) {
        outchanrec_sy* saved = outchan_sy;
        outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
        PrintNodeTable_bn(table.data(), dtype, vectors, node, width, false, comments, filemode,
                          tabs, compact, "");
        // Closing the channel hands the text over through this pointer. It is copied into the
        // result before being freed, and a null one counts as empty text.
        char* text = nullptr;
        closeoutchan_sy(&chan, &text);
        outchan_sy = saved;
        std::string result = text ? text : "";
        freemem_ut(text);
        return result;
    }

    Nodes nodes_;
};

// Both results are read after both calls, so a buffer shared inside the function would show up as
// "#31" twice.
TEST_F(NetTextsTest, StateNumbersNeverShareABuffer) {
    char one[STATE_NUM_BUF_bn], two[STATE_NUM_BUF_bn];
    const char* a = StateNumText_bn(25, nullptr, one);
    const char* b = StateNumText_bn(31, nullptr, two);
    EXPECT_STREQ(a, "#25");
    EXPECT_STREQ(b, "#31");
    EXPECT_STREQ(StateNumText_bn(IMPOSS_STATE, nullptr, one), "@imposs");
    EXPECT_STREQ(StateNumText_bn(UNDEF_STATE, nullptr, one), "@undef");
    char* names[] = {const_cast<char*>("lo"), const_cast<char*>("hi")};
    EXPECT_STREQ(StateNumText_bn(1, names, one), "hi");
    // With the option off, a state that has a name is still written by number: state 1 was "hi" a
    // line ago and is "#1" now.
    PrintOptions_bn.statenames = false;
    EXPECT_STREQ(StateNumText_bn(1, names, one), "#1");
    // -7 is neither a state number nor one of the special values; the internal error has to be
    // announced before the call that raises it.
    ExpectInternalErrors(1);
    EXPECT_STREQ(StateNumText_bn(-7, nullptr, one), "@error");
}

TEST_F(NetTextsTest, LabelsFallBackFromTitlesToNumbers) {
    // No name array but 13 states: 12 is then the last valid state, and its label has to be made
    // from the number.
    bnode* plain = nodes_.Make("P", {});
    plain->var.states = nullptr;
    plain->var.numstates = 13;
    EXPECT_EQ(Label(12, plain), "State12");
    EXPECT_EQ(Label(3, plain), "state3");
    EXPECT_EQ(Label(IMPOSS_STATE, plain), "x");
    EXPECT_EQ(Label(UNDEF_STATE, plain), " ");
    bnode* named = nodes_.Make("N", {"low_one", "high"});
    // State 0 has a title and state 1 has none, so with these titles in place state 1 falls back
    // to its name, "high".
    char* titles[] = {const_cast<char*>("Low\tone"), nullptr};
    EXPECT_EQ(Label(0, named), "low_one");
    // Cleaning turns the underscore of a name into a blank, and further down the tab of a title as
    // well; the limit then cuts, so "Low one" at 3 is "Low".
    EXPECT_EQ(Clean(0, named, 16), "low one");
    named->var.statetitles = titles;
    EXPECT_EQ(Label(0, named), "Low\tone");
    EXPECT_EQ(Label(1, named), "high");
    EXPECT_EQ(Clean(0, named, 16), "Low one");
    EXPECT_EQ(Clean(0, named, 3), "Low");
    char name[81];
    // The last argument chooses between the name as it stands (true) and the cleaned label
    // (false), which here comes from the title.
    EXPECT_STREQ(StateNameOrLabel_bn(0, named, name, 16, true), "low_one");
    EXPECT_STREQ(StateNameOrLabel_bn(0, named, name, 16, false), "Low one");
    // "Low\tone" has 7 characters against 4 in "high"; the tab counts as one.
    EXPECT_EQ(MaxStateLabelLen_bn(named), 7);
    ExpectInternalErrors(1);
    EXPECT_EQ(Label(2, named), "error");
}

TEST_F(NetTextsTest, LevelAndIntervalTexts) {
    // Three levels bound two intervals, and state i runs from level i to level i + 1. An infinite
    // end is put into words in the level text and becomes a comparison sign in the clean label.
    bnode* c = nodes_.Levels("C", CONTINUOUS, {0, 10, INFINITY_DBL});
    EXPECT_EQ(Level(0, c), "0 to 10");
    EXPECT_EQ(Label(0, c), "0 to 10");
    EXPECT_EQ(Level(1, c), "More than 10");
    EXPECT_EQ(Clean(1, c, 16), ">= 10");
    bnode* below = nodes_.Levels("B", CONTINUOUS, {NEG_INFINITY_DBL, 2.5, INFINITY_DBL});
    EXPECT_EQ(Level(0, below), "Less than 2.5");
    EXPECT_EQ(Clean(0, below, 16), "< 2.5");
    bnode* any = nodes_.Levels("Y", CONTINUOUS, {NEG_INFINITY_DBL, INFINITY_DBL});
    EXPECT_EQ(Level(0, any), "Any Value");
    // Close ends get digits until they differ.
    bnode* close = nodes_.Levels("K", CONTINUOUS, {0.1234, 0.1235});
    EXPECT_EQ(Level(0, close), "0.1234 to 0.1235");
    // Levels may fall as well as rise; the smaller end is still written first.
    bnode* reversed = nodes_.Levels("R", CONTINUOUS, {10, 0});
    EXPECT_EQ(Level(0, reversed), "0 to 10");
    // A discrete node has one level per state. 1.23456 is shortened to three digits, while the
    // whole number 1234567 keeps all of its own. An undefined level and a state below 0 both give
    // no text.
    bnode* discrete = nodes_.Levels("D", DISCRETE, {1.23456, 1234567, UNDEF_DBL});
    EXPECT_EQ(Level(0, discrete), "1.23");
    EXPECT_EQ(Level(1, discrete), "1234567");
    EXPECT_EQ(Level(2, discrete), "(null)");
    EXPECT_EQ(Level(-1, discrete), "(null)");
}

TEST_F(NetTextsTest, TitlesNameListsAndConditions) {
    bnode* a = nodes_.Make("Alpha", {"a0", "a1"});
    bnode* b = nodes_.Make("Beta", {"b0", "b1"});
    bnode* c = nodes_.Make("Gamma", {"c0", "c1"});
    char buffer[64];
    // Leading blanks go and the tab becomes a blank. With a limit of 10 the three dots are counted
    // in: "A long " is 7 characters, plus 3.
    a->title = const_cast<char*>("  A long\ttitle here");
    EXPECT_STREQ(PrintNodeTitle_bn(a, buffer, 40), "A long title here");
    EXPECT_STREQ(PrintNodeTitle_bn(a, buffer, 10), "A long ...");
    a->title = nullptr;
    EXPECT_STREQ(PrintNodeTitle_bn(b, buffer, 40), "Beta");

    bndlist list;
    list.add(a);
    list.add(b);
    list.add(c);
    // Names are dropped whole from the end until the rest and its dots fit. The full list has 18
    // characters; at 16, "Alpha, Beta..." fits with 14, and at 10, "Alpha..." with 8. Below 3 the
    // dots themselves are cut.
    const struct {
        int32_t maxlen;
        const char* text;
    } cases[] = {{40, "Alpha, Beta, Gamma"},
                 {16, "Alpha, Beta..."},
                 {10, "Alpha..."},
                 {3, "..."},
                 {2, ".."},
                 {0, ""}};
    for (const auto& t : cases) {
        char* end = PrintNodeListNames_bn(list, buffer, ", ", t.maxlen);
        EXPECT_STREQ(buffer, t.text) << t.maxlen;
        // The returned pointer stands on the terminator, so a caller can go on writing from there.
        EXPECT_EQ(end, buffer + strlen(t.text));
    }
    CharBuf names;
    list.append_names(&names, " ");
    EXPECT_STREQ(names.c_str(), "Alpha Beta Gamma");
    names.clear();
    list.append_names(&names, nullptr);
    EXPECT_STREQ(names.c_str(), "AlphaBetaGamma");
    list.freearray();

    nodes_.Parents(c, {a, b});
    // The values follow the order of the parents, with the node's own value last: Alpha 1.5, Beta
    // 2, Gamma 3.25.
    const double values[] = {1.5, 2, 3.25};
    CharBuf out;
    PrintParentConditions_bn(values, c, &out);
    EXPECT_STREQ(out.c_str(), "Alpha=1.5,Beta=2");
    out.clear();
    PrintValueCondition_bn(values, c, false, &out);
    EXPECT_STREQ(out.c_str(), "Gamma=3.25|Alpha=1.5,Beta=2");
    out.clear();
    // With the flag set the last parent is left out and the node's own value moves up to its
    // place, so Gamma reads the second value, 2, and the third is not used.
    PrintValueCondition_bn(values, c, true, &out);
    EXPECT_STREQ(out.c_str(), "Gamma=2|Alpha=1.5");
}

// Adds a two-state node X with the two-state parent A. The table has a row for each state of A and
// a column for each state of X, so 0.4 belongs to a1 and lo.
class TableTextTest : public NetTextsTest {
  protected:
    void SetUp() override {
        NetTextsTest::SetUp();
        A = nodes_.Make("A", {"a0", "a1"});
        X = nodes_.Make("X", {"lo", "hi"});
        nodes_.Parents(X, {A});
    }
    bnode* A = nullptr;
    bnode* X = nullptr;
    const std::vector<float> probs = {0.2f, 0.8f, 0.4f, 0.6f};
};

// The closing semicolon has to stand before the last row's comment, since after the slashes it
// would be part of the comment. The texts are compared whole, so the padding counts too.
TEST_F(TableTextTest, FileFormWithComments) {
    EXPECT_EQ(Table(probs, FLOAT_TYPE, true, X, 7, true, true, false, false),
              "// lo          hi             // A\n"
              " ((0.2,        0.8),          // a0\n"
              "  (0.4,        0.6));         // a1");
}

TEST_F(TableTextTest, FileFormWithoutCommentsAndCompact) {
    // The compact form drops the blanks and the zero before the decimal point, but keeps the line
    // break between rows.
    EXPECT_EQ(Table(probs, FLOAT_TYPE, true, X, 7, false, true, false, false),
              "((0.2, 0.8),\n(0.4, 0.6))");
    EXPECT_EQ(Table(probs, FLOAT_TYPE, true, X, 7, false, true, false, true),
              "((.2,.8),\n(.4,.6))");
    // Without vectors the entries of the last parent share a line.
    bnode* B = nodes_.Make("B", {"b0", "b1"});
    bnode* Y = nodes_.Make("Y", {"y0", "y1"});
    nodes_.Parents(Y, {A, B});
    // One number for each configuration of A and B, with B changing fastest: the first two entries
    // belong to a0, the last two to a1. Special values are written as words.
    const std::vector<float> reals = {1, UNDEF_FLT, IMPOSS_FLT, -0.5f};
    EXPECT_EQ(Table(reals, FLOAT_TYPE, false, Y, 7, false, true, false, false),
              "((1, @undef),\n(@imposs, -0.5))");
    EXPECT_EQ(Table(reals, FLOAT_TYPE, false, Y, 7, false, true, false, true),
              "((1,@undef),\n(@imposs,-.5))");
}

TEST_F(TableTextTest, StatesBeyondTheNodeStayReadable) {
    // The table holds a state number of X for each state of A, and the file form writes it as the
    // state's name.
    const std::vector<int16_t> shorts = {0, UNDEF_STATE};
    EXPECT_EQ(Table(shorts, SHORT_TYPE, false, X, 10, false, true, false, false), "(lo, @undef)");
    // "#7" reads back as the state it was read as; the fault is still reported.
    const std::vector<int32_t> states = {1, 7};
    ExpectInternalErrors(1);
    EXPECT_EQ(Table(states, INT_TYPE, false, X, 10, false, true, false, false), "(hi, #7)");
}

TEST_F(TableTextTest, ReportFormPaddedAndTabbed) {
    EXPECT_EQ(Table(probs, FLOAT_TYPE, true, X, 7, true, false, true, false),
              "X:\nlo\thi\tA\n0.2\t0.8\ta0\n0.4\t0.6\ta1\n");
    EXPECT_EQ(
        Table(probs, FLOAT_TYPE, true, X, 7, true, false, false, false),
        "X:\nlo          hi          A\n0.2         0.8         a0\n0.4         0.6         a1\n");
    // Without comments the report has neither headings nor a parent column. Undefined becomes a
    // blank and impossible an "x", unlike the words of the file form.
    const std::vector<float> reals = {UNDEF_FLT, IMPOSS_FLT};
    EXPECT_EQ(Table(reals, FLOAT_TYPE, false, X, 7, false, false, true, false), " \nx\n");
    // A table of states needs one value column, headed by the node's own name, before the parent's
    // column.
    const std::vector<int32_t> states = {1, IMPOSS_STATE};
    EXPECT_EQ(Table(states, INT_TYPE, false, X, 10, true, false, true, false),
              "X\tA\nhi\ta0\nx\ta1\n");
}

} // namespace
