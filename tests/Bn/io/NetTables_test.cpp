// Table and list readers: tables in their nested forms read over hand-made nodes, one table
// of malformed tables giving each table message (through the channel and through a parser
// object), probability vectors, node-name lists and parent state texts.

#include "Bn/io/NetTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/core/ConditionText.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "Bn/edit/NetNodes.h"
#include "Bn/io/NetRead.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "support/StartedEnvFixture.h"
#include "support/HandNodes.h"
#include "support/TempDir.h"

namespace {

using Nodes = HandNodes;

// The readers take much of their context from globals, so this fixture sets the punctuation table,
// the comma strictness and the parse state before a test and puts them back afterwards. Tests
// share one small model: A and B have two states each, and C has three states and the parents A
// and B. A table of C therefore has 2 * 2 = 4 configurations, which makes 4 values, or 12 when
// each entry is a vector over C's states. Messages collect in env->rootgroup, where Numbers and
// TextOf look them up.
class NetTablesTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        // punct_ has no initializer, so it must be cleared before the marks go in; otherwise stray
        // bytes would count as punctuation. The loop below ends at the string's NUL, so entry 0
        // stays unmarked.
        memset(punct_, 0, sizeof punct_);
        for (const char* p = "(){}=,;:|\""; *p; ++p)
            punct_[static_cast<unsigned char>(*p)] = 1;
        // The global is pointed into this object's own array, so the old pointer has to be kept
        // and put back before the fixture is destroyed.
        oldpunct_ = punctchars_sy;
        punctchars_sy = punct_;
        // Kept because a test may lower the strictness for itself, and the value must not leak
        // into the tests that run after it.
        oldstrictness_ = liststrictness_sy;
        A = nodes_.Make("A", {"a0", "a1"});
        B = nodes_.Make("B", {"b0", "b1"});
        C = nodes_.Make("C", {"c0", "c1", "c2"});
        // The order of parents fixes the table layout: A is the outer level, and B changes faster.
        nodes_.Parents(C, {A, B});
        // The channel reader's messages name a node, a field and a line. The field comes from
        // curfield, so a test on another field sets it before reading.
        ParseState_bn_.nodeparsing = C;
        ParseState_bn_.context = PARSE_NODE_BODY;
        ParseState_bn_.curfield = PROBS_FIELD;
    }
    // The parse state is reset because it points at C, and punctchars_sy is restored because it
    // points into this fixture. Both happen before the base class tears down.
    void TearDown() override {
        clearparseerr_sy();
        ParseState_bn_ = ParseState_bn();
        punctchars_sy = oldpunct_;
        liststrictness_sy = oldstrictness_;
        StartedEnvFixture::TearDown();
    }

    // Reads a table from text; the channel's rest (from the next significant character)
    // goes to *rest.
    template <typename T>
    std::vector<T> Read(const char* text, TypeCode dtype, bool vectors, bnode* node, bool probs,
                        std::string* rest = nullptr, bool flat = false) {
        // Old messages and any pending parse error are dropped first, so after a call Numbers()
        // speaks of this read alone.
        env->rootgroup->clearmembers();
        clearparseerr_sy();
        inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
        // A table that is still null after the call is how a refused read is recognised. An
        // accepted one comes back as a newly allocated block that is freed below.
        void* table = nullptr;
        ReadNodeTable_bn(&table, dtype, vectors, node, node->var.states, node->var.numstates, probs,
                         flat);
        // skipspace_sy takes no channel and works on the current one, so this has to come before
        // the close. The remaining text is copied for the same reason: the cursor belongs to the
        // channel.
        if (rest) {
            skipspace_sy();
            *rest = chan->cursor;
        }
        closeinchan_sy(&chan);
        std::vector<T> values;
        if (!table) return values;
        // The number of values is the product of the parents' state counts, times the node's own
        // count for vectors. For C that is 3 * 2 * 2 = 12, or 4 without vectors; for A, which has
        // no parents, a table without vectors has 1.
        int64_t count = vectors ? node->var.numstates : 1;
        for (int32_t p = 0; p < node->preds.count; ++p)
            count *= node->preds.items[p]->var.numstates;
        // The block is untyped, so T must be the C++ type that dtype stands for, such as float
        // with FLOAT_TYPE. A mismatch would compile and copy the wrong bytes.
        values.assign(static_cast<T*>(table), static_cast<T*>(table) + count);
        freemem_ut(table);
        return values;
    }
    // Shorthand for the commonest case: a `probs` table of C, whose rows are also checked as
    // probabilities.
    std::vector<float> Probs(const char* text) {
        return Read<float>(text, FLOAT_TYPE, true, C, true);
    }

    // The same through a parser object over the text.
    bool Parse(const char* text, TypeCode dtype, bool vectors, bnode* node, bool probs) {
        // Only the success of the read is returned, not the values; the messages stay in the root
        // group for the test to examine. They are cleared here, so those of an earlier channel
        // read are gone afterwards.
        env->rootgroup->clearmembers();
        charclass_sy* classes = newcharclass_sy();
        // The parser object gets its punctuation from a class table of its own rather than from
        // punctchars_sy, so the characters have to be set here too.
        setcharclass_sy("(){}=,;:|", PUNCT_CLASS, classes);
        const parsersyntax syntax = {classes, nullptr, '/', '/', 2, '('};
        void* table = nullptr;
        {
            // The parser refers to syntax, which refers to classes. The inner block ends the
            // parser's life before the class table is freed.
            memparser source(&syntax, text);
            ParseNodeTable_bn(&source, &table, dtype, vectors, node, node->var.states,
                              node->var.numstates, probs, false);
        }
        freemem_ut(classes);
        // The outcome is noted before the block is freed.
        const bool read = table != nullptr;
        freemem_ut(table);
        return read;
    }

    // Gives the numbers in the order the messages were added. Comparing the result with a
    // one-element vector therefore checks both which message came and that no other came with it.
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            numbers.push_back(env->rootgroup->members[i]->number);
        return numbers;
    }
    // Returns the text of the first message with this number, or an empty text if there is none,
    // so a search for words in it then fails as it should.
    std::string TextOf(int32_t number) const {
        for (int32_t i = 0; i < env->rootgroup->nummembers; ++i)
            if (env->rootgroup->members[i]->number == number)
                return env->rootgroup->members[i]->text;
        return "";
    }

    Nodes nodes_;
    bnode *A = nullptr, *B = nullptr, *C = nullptr;

  private:
    // One entry for each value of an unsigned char, which is why the index is cast to that type
    // when the marks are set.
    char punct_[256];
    char* oldpunct_ = nullptr;
    int32_t oldstrictness_ = 2;
};

// With three levels of parentheses the outer one runs over A, the next over B and the innermost
// over C's states. The rows come out as (a0,b0), (a0,b1), (a1,b0), (a1,b1). The comment and line
// break in the middle of the text must not disturb the count.
TEST_F(NetTablesTest, FullNestingReadsTheConfigurationsLastParentFastest) {
    std::string rest;
    const std::vector<float> probs = Read<float>("(((0.1, 0.2, 0.7), (0.2, 0.3, 0.5)), ((0.3, 0.3, "
                                                 "0.4), // comment\n (0.5, 0.25, 0.25))); rest",
                                                 FLOAT_TYPE, true, C, true, &rest);
    const std::vector<float> expected = {0.1f, 0.2f, 0.7f, 0.2f, 0.3f,  0.5f,
                                         0.3f, 0.3f, 0.4f, 0.5f, 0.25f, 0.25f};
    EXPECT_EQ(probs, expected);
    // The reader consumes the table's closing parenthesis and leaves the semicolon to its caller.
    EXPECT_EQ(rest, "; rest");
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(NetTablesTest, AnEntryAboveTheLastLevelFillsTheParentsItCovers) {
    // One vector per state of A stands for both states of B.
    const std::vector<float> probs = Probs("((0.1, 0.2, 0.7), (0.3, 0.3, 0.4));");
    // The vector for a0 lands in rows 0 and 1, and the vector for a1 in rows 2 and 3.
    const std::vector<float> expected = {0.1f, 0.2f, 0.7f, 0.1f, 0.2f, 0.7f,
                                         0.3f, 0.3f, 0.4f, 0.3f, 0.3f, 0.4f};
    EXPECT_EQ(probs, expected);
    // A single number without parentheses fills the whole table.
    ParseState_bn_.curfield = NUMCASES_FIELD;
    // C has four configurations and one value for each, so the single 5 appears four times.
    EXPECT_EQ(Read<float>("5;", FLOAT_TYPE, false, C, false), std::vector<float>(4, 5.0f));
    // A table without parents is a single value, with or without parentheses.
    EXPECT_EQ(Read<float>("(7);", FLOAT_TYPE, false, A, false), std::vector<float>{7.0f});
    EXPECT_EQ(Read<float>("7;", FLOAT_TYPE, false, A, false), std::vector<float>{7.0f});
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(NetTablesTest, ProbabilityRowsAreCheckedAndRepaired) {
    // The first row has two numbers for three states. They add up to 1, so it is the count alone
    // that gets the table refused.
    EXPECT_TRUE(Probs("(((0.5, 0.5), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));").empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1043});
    // Here the count is right but 0.3 + 0.3 + 0.3 = 0.9, too far from 1 to pass as rounding.
    EXPECT_TRUE(Probs("(((0.3, 0.3, 0.3), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));").empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1042});
    // A row that misses 1 by rounding is divided out and kept.
    const std::vector<float> rounded =
        Probs("(((0.99, 0.005, 0.00499), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));");
    ASSERT_EQ(rounded.size(), 12u);
    // As written the row sums to 0.99999, which is 1e-5 short. The tolerance of 1e-6 is tighter
    // than that gap, so the check passes only if the row was really rescaled.
    EXPECT_NEAR(rounded[0] + rounded[1] + rounded[2], 1.0, 1e-6);
    EXPECT_TRUE(Numbers().empty());
    // A row of zeros is an impossible condition, accepted.
    EXPECT_EQ(Probs("(((0, 0, 0), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));").size(), 12u);
    EXPECT_TRUE(Numbers().empty());
}

// A number longer than a message's quote is read whole, as its first 40 characters are
// another number; one that is refused is quoted visibly cut, never as a number the file does
// not hold. From text and through a parser alike.
TEST_F(NetTablesTest, LongNumbersAreReadWhole) {
    // Forty-five zeros push whatever follows them past the 40 characters that a quote would hold.
    const std::string zeros(45, '0');
    // The text under test goes into the first row and the other three rows are valid, so a message
    // can only be about that first row.
    const auto table = [](const std::string& first) {
        return "(((" + first + "), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));";
    };
    // Whole, it is 5 and the row is refused; cut, it was 0.5 and the row sum 1.
    const std::string aboveone = table("0.5" + zeros + "e1, 0.25, 0.25");
    EXPECT_TRUE(Probs(aboveone.c_str()).empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1042});
    EXPECT_FALSE(Parse(aboveone.c_str(), FLOAT_TYPE, true, C, true));

    // Trailing zeros do not change the value, and 0.25 is exact in binary, so the result can be
    // compared for equality.
    const std::vector<float> quarter = Probs(table("0.25" + zeros + ", 0.5, 0.25").c_str());
    ASSERT_EQ(quarter.size(), 12u);
    EXPECT_EQ(quarter[0], 0.25f);

    const std::string huge = "1" + std::string(400, '0');  // past the range of doubles too
    // The three dots count towards the quote's length: PARSE_ERR_TEXT_LEN - 3 digits and the dots
    // fill it, and the quotation marks come on top.
    const std::string quote = "'" + huge.substr(0, PARSE_ERR_TEXT_LEN - 3) + "...'";
    EXPECT_TRUE(Probs(table(huge + ", 0, 0").c_str()).empty());
    // The channel's message number is left open here; what matters is that there is exactly one
    // message and that it holds the cut quote.
    ASSERT_EQ(Numbers().size(), 1u);
    EXPECT_NE(TextOf(Numbers()[0]).find(quote), std::string::npos) << TextOf(Numbers()[0]);
    EXPECT_FALSE(Parse(table(huge + ", 0, 0").c_str(), FLOAT_TYPE, true, C, true));
    // The parser object reports the same refusal under its own number, -4002, with the number cut
    // in the same way.
    EXPECT_NE(TextOf(-4002).find(quote), std::string::npos) << TextOf(-4002);
}

TEST_F(NetTablesTest, StateAndSpecialEntries) {
    // A `functable` entry may be a state or a number. The type asked for decides how it is stored,
    // so the same kinds of entry are read below as integers, shorts, floats and doubles.
    ParseState_bn_.curfield = FUNCTABLE_FIELD;
    // "#7" is kept as given even beyond the node's states; names are matched exactly.
    EXPECT_EQ(Read<int32_t>("((#7, c1), (@undef, @imposs));", INT_TYPE, false, C, false),
              (std::vector<int32_t>{7, 1, UNDEF_STATE, IMPOSS_STATE}));
    // The short form goes through the same name and "#" lookups, with results stored in 16 bits.
    EXPECT_EQ(Read<int16_t>("((c2, #0), (c0, c0));", SHORT_TYPE, false, C, false),
              (std::vector<int16_t>{2, 0, 0, 0}));
    const std::vector<float> reals =
        Read<float>("((@undef, 1.5), (@imposs, -2));", FLOAT_TYPE, false, C, false);
    // The size is asserted first because the lines below index into the vector, and a refused
    // table would give an empty one.
    ASSERT_EQ(reals.size(), 4u);
    // The escape words become the special value of the element type: UNDEF_FLT here, UNDEF_DBL for
    // doubles, and UNDEF_STATE for the integer table above.
    EXPECT_EQ(reals[0], UNDEF_FLT);
    EXPECT_EQ(reals[2], IMPOSS_FLT);
    EXPECT_EQ(reals[3], -2.0f);
    const std::vector<double> doubles =
        Read<double>("((@undef, 1.5), (@imposs, .25));", DOUBLE_TYPE, false, C, false);
    ASSERT_EQ(doubles.size(), 4u);
    EXPECT_EQ(doubles[0], UNDEF_DBL);
    EXPECT_EQ(doubles[2], IMPOSS_DBL);
    // A number may begin with its decimal point.
    EXPECT_EQ(doubles[3], 0.25);
    EXPECT_TRUE(Numbers().empty());
}

// The comma is left out between two inner lists, not between two numbers. Under the strictness in
// force at the start this is refused with -1050, while strictness 1 takes the same text as if the
// comma were there.
TEST_F(NetTablesTest, MissingCommaDependsOnTheCommaSetting) {
    ParseState_bn_.curfield = FUNCTABLE_FIELD;
    EXPECT_TRUE(Read<float>("((1, 2) (3, 4));", FLOAT_TYPE, false, C, false).empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1050});
    // TearDown puts the old strictness back, so the change lasts for this test alone.
    liststrictness_sy = 1;
    EXPECT_EQ(Read<float>("((1, 2) (3, 4));", FLOAT_TYPE, false, C, false),
              (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(Numbers().empty());
}

// Each malformed table gives one message and no table; through a parser object the same
// input gives the parser's text.
struct Malformed {
    const char* text;
    // Goes into curfield, so it chooses the word between the backquotes in the channel's message.
    // It also tells the test whether to read vectors or single values.
    int field;
    bool vectors;
    // The same number is expected from both readers; only the wording differs.
    int32_t number;
    const char* channeltext; // the message's text after the reader's prefix
    const char* parsertext;  // the start of the parser warning's text
};

// The bracketed condition names the configuration the reader had reached. "((1, 2), (3;" stops
// after its third value, so the message says [A=a1,B=b0]; "((1, 2), (3, 4);" has all its values
// and lacks only a parenthesis, so it says [A=a1,B=b1]. The depth allowed is 2 for single values,
// one level per parent, and 3 for vectors. The text for -1042 begins in mid-message because the
// words before it are not fixed here.
const Malformed MALFORMED[] = {
    {"((((0.1, 0.2, 0.7))));", PROBS_FIELD, true, -1039,
     "too many open parenthesis (are 4, but should be 3) within `probs` statement for [A=a0,B=b0] "
     "of node 'C', line 1",
     "too many open parenthesis (are 4, but should be 3) within table of node C"},
    {"((=1, 2), (3, 4));", FUNCTABLE_FIELD, false, -1040,
     "unexpected punctuation '=' in `functable` statement for [A=a0,B=b0] of node 'C', line 1",
     "unexpected punctuation = in table entry [A=a0,B=b0] of node C"},
    {"(((0.3, 0.3, 0.3), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));", PROBS_FIELD, true, -1042,
     " in `probs` statement for [A=a0,B=b0] of node 'C', line 1",
     " in table entry [A=a0,B=b0] of node C"},
    {"(((0.5, 0.5), (1, 0, 0)), ((1, 0, 0), (1, 0, 0)));", PROBS_FIELD, true, -1043,
     "too few probabilities in `probs` statement for [A=a0,B=b0] of node 'C', line 1\nIf this net "
     "is from Pelzan web "
     "library prior to 98-04-01, you should redownload it",
     "too few probabilities in table entry [A=a0,B=b0] of node C\nIf this net"},
    {"((1, 2), (3, 4);", FUNCTABLE_FIELD, false, -1048,
     "only 1 close parenthesis (but should be 2) within `functable` statement for [A=a1,B=b1] of "
     "node 'C', line 1",
     "only 1 close parenthesis (but should be 2) within table entry [A=a1,B=b1] of node C"},
    {"((1, 2), (3;", FUNCTABLE_FIELD, false, -1049,
     "not enough entries in `functable` statement for [A=a1,B=b0] of node 'C', line 1",
     "not enough elements in table entry [A=a1,B=b0] of node C"},
    {"((1, 2) x (3, 4));", FUNCTABLE_FIELD, false, -1050,
     "missing comma (,) in `functable` statement for [A=a0,B=b1] of node 'C', line 1",
     "missing comma (,) in table entry [A=a0,B=b1] of node C"},
    {"((1, 2)), (3, 4));", FUNCTABLE_FIELD, false, -1051,
     "too many close parenthesis (should be 1) within `functable` statement for [A=a0,B=b1] of "
     "node 'C', line 1",
     "too many close parenthesis (should be 1) within table entry [A=a0,B=b1] of node C"},
    {"((1, 2), (3, 4)));", FUNCTABLE_FIELD, false, -1052,
     "extra close parenthesis at end of `functable` statement for node 'C', line 1",
     "extra close parenthesis at end of table entry [A=a1,B=b1] of node C"},
    {"((1, @nan), (3, 4));", FUNCTABLE_FIELD, false, -1087,
     "unknown escape name '@nan' in `functable` statement for [A=a0,B=b1] of node 'C', line 1",
     "unknown escape name '@nan' in table entry [A=a0,B=b1] of node C"},
    {"((c0, C1), (c0, c0));", FUNCTABLE_FIELD, false, -1088,
     "unknown state name 'C1' in `functable` statement for [A=a0,B=b1] of node 'C', line 1",
     "unknown state name 'C1' in table entry [A=a0,B=b1] of node C"},
    {"((1, 2 3), (3, 4));", FUNCTABLE_FIELD, false, -1089,
     "too many items in list, or missing ')', within `functable` statement for [A=a0,B=b1] of node "
     "'C', line 1",
     "too many items in list, or missing ')', within table entry [A=a0,B=b1] of node C"},
};

TEST_F(NetTablesTest, MalformedTablesGiveOneMessageEach) {
    for (const Malformed& m : MALFORMED) {
        SCOPED_TRACE(m.text);
        ParseState_bn_.curfield = m.field;
        // A state name is looked up against the node's states when the table is read as integers,
        // so the one case about an unknown name uses INT_TYPE.
        const bool states = m.number == -1088;
        const TypeCode dtype = states ? INT_TYPE : FLOAT_TYPE;
        const bool vectors = m.field == PROBS_FIELD;
        std::string rest;
        if (states)
            EXPECT_TRUE(Read<int32_t>(m.text, dtype, vectors, C, vectors, &rest).empty());
        else
            EXPECT_TRUE(Read<float>(m.text, dtype, vectors, C, vectors, &rest).empty());
        // Exact equality with one number: a reader that carried on after the first fault and
        // reported a second would fail here.
        EXPECT_EQ(Numbers(), std::vector<int32_t>{m.number});
        const std::string text = TextOf(m.number);
        // For -1042 only the tail of the message is listed, so it is searched for; the other texts
        // have to match in full.
        if (m.number == -1042)
            EXPECT_NE(text.find(m.channeltext), std::string::npos) << text;
        else
            EXPECT_EQ(text, m.channeltext);
        EXPECT_EQ(rest.substr(0, 1), ";"); // the statement is skipped to its end

        // Parse clears the root group first, so the text fetched next is the parser's and not the
        // one the channel left under the same number.
        EXPECT_FALSE(Parse(m.text, dtype, vectors, C, vectors));
        const std::string warning = TextOf(m.number);
        // Only a part is looked for, since the parser's warning can have more text around it.
        EXPECT_NE(warning.find(m.parsertext), std::string::npos) << warning;
    }
}

// Three tables are refused because of the nodes and not because of their text: a parent without
// discrete states, a node that is itself not discrete, and a table too large to allocate. Each is
// tried through the channel and through a parser object.
TEST_F(NetTablesTest, TablesThatCantExist) {
    // X has no states and no levels, so it cannot index a table.
    bnode* X = nodes_.Make("X", {});
    bnode* D = nodes_.Make("D", {"d0", "d1"});
    nodes_.Parents(D, {X});
    EXPECT_TRUE(Read<float>("((1, 0), (0, 1));", FLOAT_TYPE, true, D, true).empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1091});
    EXPECT_EQ(TextOf(-1091), "node 'D' has a `probs` statement, but it shouldn't because it has a "
                             "parent ('X') which is not a "
                             "discrete or discretized variable, line 1");
    EXPECT_FALSE(Parse("((1, 0), (0, 1));", FLOAT_TYPE, true, D, true));
    EXPECT_NE(TextOf(-1091).find("can't have a table for node D because it has a parent (X)"),
              std::string::npos);

    // The fault is now in the node itself rather than in a parent, and it has its own number,
    // -1092.
    EXPECT_TRUE(Read<float>("(1, 0);", FLOAT_TYPE, true, X, true).empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1092});
    EXPECT_FALSE(Parse("(1, 0);", FLOAT_TYPE, true, X, true));
    EXPECT_NE(TextOf(-1092).find("can't have a table for node X because it is not a discrete"),
              std::string::npos);

    // Sizes are counted in 64 bits before anything is allocated.
    std::vector<bnode*> many;
    // Twelve parents of seven states give 7^12 = 13,841,287,201 configurations. Counted in 32 bits
    // this would wrap to 956,385,313, a plausible positive size, and the block would be far too
    // small for the table.
    for (int i = 0; i < 12; ++i)
        many.push_back(nodes_.Make("P", {"p0", "p1", "p2", "p3", "p4", "p5", "p6"}));
    bnode* Big = nodes_.Make("Big", {"x", "y"});
    nodes_.Parents(Big, many);
    // The text is as short as can be, so the size of the table is the only thing that can take
    // much memory.
    EXPECT_TRUE(Read<float>("5;", FLOAT_TYPE, true, Big, true).empty());
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1094});
    EXPECT_NE(TextOf(-1094).find("to read table of node 'Big'"), std::string::npos)
        << TextOf(-1094);
    EXPECT_FALSE(Parse("5;", FLOAT_TYPE, true, Big, true));
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1094});
    EXPECT_NE(TextOf(-1094).find("not enough memory to read table of node Big ("),
              std::string::npos)
        << TextOf(-1094);
}

// What the table printer writes in the file form reads back as the same table: with
// comments (the last row carries the ";" before its comment), without, compact and FLAT.
TEST_F(NetTablesTest, PrintedTablesReadBack) {
    // The fractions are sums of powers of two, so they are exact both as floats and in short
    // decimal form. The rows sum to exactly 1, which leaves the reader nothing to rescale.
    const std::vector<float> probs = {0.125f, 0.375f, 0.5f, 1,       0,       0,
                                      0.25f,  0.25f,  0.5f, 0.0625f, 0.4375f, 0.5f};
    // One value for each of C's four configurations, with an undefined one among them, so that the
    // special value has to survive printing and reading as well.
    const std::vector<float> cases = {5, UNDEF_FLT, 12.5f, 0};
    for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(form);
        // Form 0 prints comments, 2 is compact and 3 is flat; form 1 has none of these. The flat
        // setting must also be passed to the reader, as it is in the call below.
        const bool comments = form == 0, compact = form == 2, flat = form == 3;
        for (const bool vectors : {true, false}) {
            const std::vector<float>& table = vectors ? probs : cases;
            // The printer and outstr_sy write to the current output channel, so the previous one
            // is remembered and put back after the close.
            outchanrec_sy* saved = outchan_sy;
            outchanrec_sy* chan = openoutchan_sy(TO_GROWSTRING);
            PrintNodeTable_bn(table.data(), FLOAT_TYPE, vectors, C, 7, flat, comments, true, false,
                              compact, "\t");
            outstr_sy(";\n");
            char* text = nullptr;
            // Closing the growing string hands its text over through the last argument; the test
            // then owns it and frees it at the end of the round.
            closeoutchan_sy(&chan, &text);
            outchan_sy = saved;
            ParseState_bn_.curfield = vectors ? PROBS_FIELD : NUMCASES_FIELD;
            const std::vector<float> back =
                Read<float>(text, FLOAT_TYPE, vectors, C, vectors, nullptr, flat);
            // Comparing bytes instead of values demands the same bits, for the special value too.
            EXPECT_EQ(memcmp(back.data(), table.data(), table.size() * sizeof(float)), 0) << text;
            EXPECT_EQ(back.size(), table.size()) << text;
            EXPECT_TRUE(Numbers().empty()) << text;
            freemem_ut(text);
        }
    }
}

// A table's numbers are converted straight from the characters at hand where they are short
// enough to be exact: each must come out as the general conversion gives it, bit for bit,
// on both sides of where the short way ends (2^53, 16 digits, 19 digits summed at once,
// leading zeros beyond them, ten to the 22nd), around runs of eight digits taken at once,
// for the words it leaves to the general one, and for words within a few doubles of a point
// halfway between two floats, where a double off by one would round to the other float.
TEST_F(NetTablesTest, NumbersFromAFileReadAsTheGeneralConversion) {
    // Many words come in pairs around a limit. 9007199254740992 is 2^53 and 9007199254740993 can
    // no longer be held by a double; 1e22 is the last power of ten that is exact as a double, and
    // 1e23 is not. Those of 7, 8 and 9 digits surround the runs of eight.
    std::vector<std::string> words = {
        "0.1", "0.955500007", "9.99701006e-05", "0.200000003", "1", "0.0", "0e5", "1E+5",
        "9007199254740992", "9007199254740993", "123456789012345678", "0.30000000000000004",
        "1e22", "1e23", "1e-22", "1.5e-23", "4.4e-22", "0.0000000000000000000001234", "3.4028234e38",
        "7.038531e-26", "2.5e-3", "-0.5", "12345.6789e-4", "0.9999999999999999",
        "12345678", "123456789", "1234567.8", "0.12345678", "0.123456789", "12345678e-3",
        "1234567890123456789", "12345678901234567890", "0.0000000000000000001", "0.00000000000000000012",
        "00000000000000000001", "000000000000000000000000000012.5", "9007199254740991.0000",
    };
    // Steps by a constant factor so that all magnitudes from 1e-6 to 1e6 are covered evenly, about
    // 88 floats, each of them printed in three forms.
    for (float f = 1e-6f; f < 1e6f; f *= 1.37f) {
        // The sum and its half need only one bit more than a float has, so the midpoint is exact
        // as a double.
        const double halfway = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2 * f))) / 2;
        // Printing rounds the midpoint, so a word lands a little above or below it or right on it.
        // The forms give 16 and 15 significant digits, and a fixed form with leading zeros for
        // small values and more than 19 digits for large ones.
        for (const char* form : {"%.15e", "%.14e", "%.16f"}) {
            char word[64];
            std::snprintf(word, sizeof word, form, halfway);
            words.push_back(word);
        }
    }
    words.push_back("7");  // a one-digit entry that closes the list
    std::vector<std::string> names;
    for (size_t i = 0; i < words.size(); ++i) names.push_back("s" + std::to_string(i));
    // The pointers are taken in a second loop, once the list of names is complete. Taken while it
    // was still growing, they could be left dangling when the vector moves its strings.
    std::vector<const char*> states;
    for (const std::string& name : names) states.push_back(name.c_str());
    // A node without parents and with one state per word needs just one vector, so a single row
    // carries every word as an entry.
    bnode* wide = nodes_.Make("W", states);
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    // The other tables are read from strings; this one goes through a real file, as the numbers of
    // a saved net do.
    TempDir dir;
    WriteWholeFile(dir.file("row"), text + ");\n");
    env->rootgroup->clearmembers();
    clearparseerr_sy();
    inchanrec_sy* chan = openinchan_sy(dir.file("row").c_str(), "rb", FROM_FILE);
    ASSERT_NE(chan, nullptr);
    void* table = nullptr;
    // The last but one argument turns the probability check off: these numbers do not sum to 1,
    // and a repair would change the very bits being compared.
    ReadNodeTable_bn(&table, FLOAT_TYPE, true, wide, wide->var.states, wide->var.numstates, false, false);
    closeinchan_sy(&chan);
    // Asserted, as the loop below reads from the table.
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(Numbers().empty());
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]);
        // wordtofloat_sy is the reference: the test does not state the right value itself but asks
        // that both ways agree.
        const float general = wordtofloat_sy(words[i].c_str());
        // Bytes are compared, so even 0.0 and -0.0 would count as different.
        EXPECT_EQ(memcmp(&static_cast<float*>(table)[i], &general, sizeof general), 0)
            << static_cast<float*>(table)[i] << " against " << general;
    }
    freemem_ut(table);
}

// ---- Probability vectors ----

class ProbVectorTest : public NetTablesTest {
  protected:
    // Reads one vector of C from text. A terminator of 0 means that the list ends at its closing
    // parenthesis; the opening one is not part of the text, as the caller of the reader has
    // already passed it.
    int32_t Vector(const char* text, char terminator, std::vector<float>* row) {
        clearparseerr_sy();
        inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
        // The row starts at -99, a value in none of the texts, so an entry that the reader leaves
        // untouched shows up in the comparison.
        row->assign(3, -99.0f);
        const int32_t flags = ReadProbVector_bn(row->data(), C, terminator);
        closeinchan_sy(&chan);
        return flags;
    }
};

TEST_F(ProbVectorTest, CountsAndFills) {
    std::vector<float> row;
    EXPECT_EQ(Vector("0.2, 0.3, 0.5)", 0, &row), 0);
    EXPECT_EQ(row, (std::vector<float>{0.2f, 0.3f, 0.5f}));
    // The mask keeps the count flags alone, since the result can carry other bits beside them.
    EXPECT_EQ(Vector("1, 0)", 0, &row) & 0xF000, PROB_TOO_FEW);
    // The state without a number becomes undefined instead of keeping the -99 it was preset with.
    EXPECT_EQ(row[2], UNDEF_FLT);
    // These four numbers do sum to 1, yet C has three states: the surplus is reported by count and
    // not by sum.
    EXPECT_EQ(Vector("0.2, 0.3, 0.4, 0.1)", 0, &row) & 0xF000, PROB_TOO_MANY);
    // An escape word stands for the whole vector when there is a terminator: an impossible
    // condition, which the repair makes a row of zeros.
    EXPECT_EQ(Vector("@imposs;", ';', &row) & 0xF000, PROB_TOO_FEW);
    EXPECT_EQ(row, (std::vector<float>{0, 0, 0}));
}

// The same vectors through a parser object give the same rows and flags; an unknown escape
// word is the channel's error -1090 and the parser's warning -1095: a number has one severity.
struct VectorCase {
    const char* text;
    // 0 where the list ends at ")", otherwise the character that ends it.
    char terminator;
    int32_t flags;          // the count flags (0xF000) of the result
    std::vector<float> row; // the row after repair
    bool unknownescape;     // the escape word is reported
};

// An empty item keeps its place: "0.5, , 0.5)" raises no count flag, and its middle entry is
// undefined. Surplus numbers are dropped, so the row with four keeps its first three. An unknown
// escape word counts as too few and leaves the row undefined, whereas @imposs gives zeros.
const VectorCase VECTORS[] = {
    {"0.2, 0.3, 0.5)", 0, 0, {0.2f, 0.3f, 0.5f}, false},
    {"0.5, 0.5, 0) rest", 0, 0, {0.5f, 0.5f, 0}, false},
    {"0.2, 0.3, 0.5; rest", ';', 0, {0.2f, 0.3f, 0.5f}, false},
    {"0.2, 0.3, 0.5, 0.1)", 0, PROB_TOO_MANY, {0.2f, 0.3f, 0.5f}, false},
    {"0.5, , 0.5)", 0, 0, {0.5f, UNDEF_FLT, 0.5f}, false},
    {"1, 0)", 0, PROB_TOO_FEW, {1, 0, UNDEF_FLT}, false},
    {"@imposs;", ';', PROB_TOO_FEW, {0, 0, 0}, false},
    {"@nan;", ';', PROB_TOO_FEW, {UNDEF_FLT, UNDEF_FLT, UNDEF_FLT}, true},
};

class ParseProbVectorTest : public NetTablesTest {
  protected:
    // The counterpart of the channel helper for a parser object. It also returns what the parser
    // has not consumed, so that the stopping point can be checked.
    int32_t Vector(const char* text, char terminator, std::vector<float>* row, std::string* rest) {
        env->rootgroup->clearmembers();
        charclass_sy* classes = newcharclass_sy();
        setcharclass_sy("(){}=,;:|", PUNCT_CLASS, classes);
        const parsersyntax syntax = {classes, nullptr, '/', '/', 2, '('};
        row->assign(3, -99.0f);
        int32_t flags = 0;
        {
            // The rest has to be drained inside this block, while the parser exists; the class
            // table it uses is freed after it.
            memparser source(&syntax, text);
            flags = ParseProbVector_bn(&source, row->data(), C, terminator);
            rest->clear();
            // The character is held as an int so that the end mark can be told apart from real
            // characters.
            for (int c = source.nextchar(); c != source.endchar(); c = source.nextchar())
                rest->push_back(static_cast<char>(c));
        }
        freemem_ut(classes);
        return flags;
    }
};

TEST_F(ParseProbVectorTest, ChannelAndParserReadAlike) {
    for (const VectorCase& v : VECTORS) {
        SCOPED_TRACE(v.text);
        std::vector<float> row;
        std::string rest;
        EXPECT_EQ(Vector(v.text, v.terminator, &row, &rest) & 0xF000, v.flags);
        EXPECT_EQ(row, v.row);
        // An empty vector is expected where there is no escape word to report, so an unwanted
        // message fails the case as well.
        EXPECT_EQ(Numbers(), v.unknownescape ? std::vector<int32_t>{-1095} : std::vector<int32_t>{});
        if (v.unknownescape) {
            EXPECT_NE(TextOf(-1095).find("unknown escape name '@nan'"), std::string::npos)
                << TextOf(-1095);
        }
        // Stops at the end of the list, leaving it to the caller.
        EXPECT_TRUE(rest.empty() || rest[0] == ')' || rest[0] == v.terminator) << rest;

        // The parser's messages are removed before the same text goes through the channel;
        // otherwise -1095 would still be there beside -1090.
        env->rootgroup->clearmembers();
        clearparseerr_sy();
        inchanrec_sy* chan = openinchan_sy(v.text, nullptr, FROM_STRING);
        row.assign(3, -99.0f);
        EXPECT_EQ(ReadProbVector_bn(row.data(), C, v.terminator) & 0xF000, v.flags);
        closeinchan_sy(&chan);
        EXPECT_EQ(row, v.row);
        EXPECT_EQ(Numbers(), v.unknownescape ? std::vector<int32_t>{-1090} : std::vector<int32_t>{});
        if (v.unknownescape) {
            EXPECT_EQ(TextOf(-1090), "unknown escape name '@nan'");
        }
    }
    // A word that is no number is the parser's report, or the channel's pending parse error
    // (which a table reader reports with its context).
    std::vector<float> row;
    std::string rest;
    Vector("0.2, abc, 0.5)", 0, &row, &rest);
    // The parser object reports the bad word at once, as a message of its own.
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-4002});
    env->rootgroup->clearmembers();
    clearparseerr_sy();
    inchanrec_sy* chan = openinchan_sy("0.2, abc, 0.5)", nullptr, FROM_STRING);
    ReadProbVector_bn(row.data(), C, 0);
    closeinchan_sy(&chan);
    // The channel reader adds no message here. It only leaves abortstate_ut negative, and a caller
    // that ignored this would take the row for a good one.
    EXPECT_TRUE(Numbers().empty());
    EXPECT_LT(abortstate_ut, 0);
    // The pending error is global, so it is cleared before it can affect a later read.
    clearparseerr_sy();
}

TEST_F(ProbVectorTest, AnEmptyItemIsUndefinedNotLeftAsItWas) {
    std::vector<float> row;
    const int32_t flags = Vector("0.5, , 0.5)", 0, &row);
    EXPECT_EQ(row[0], 0.5f);
    EXPECT_EQ(row[1], UNDEF_FLT);
    // The count flags for this text are 0, as VECTORS shows, so the bit that is set lies outside
    // 0xF000: an undefined entry is still reported to the caller.
    EXPECT_NE(flags, 0);
}

// ---- Node-name lists ----

class NameListTest : public NetTablesTest {
  protected:
    // Reads a name list against a set that holds only A and B. The parse status is copied out
    // before it is cleared, so it can be checked after the call.
    std::vector<bnode*> List(const char* text, int mode, int32_t* status) {
        clearparseerr_sy();
        inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
        bndlist known;
        known.add(A);
        known.add(B);
        bndlist list;
        ReadNodeNameList_bn(&list, 0, mode, &known, nullptr, nullptr);
        closeinchan_sy(&chan);
        *status = abortstate_ut;
        clearparseerr_sy();
        // The pointers are copied before the arrays are released. Only the lists' arrays are
        // freed; the nodes are still used by the tests.
        std::vector<bnode*> nodes(list.items, list.items + list.count);
        list.freearray();
        known.freearray();
        return nodes;
    }
};

// The mode decides what an unknown name does. Mode 0 drops it, mode 1 puts a null in its place,
// mode 2 does the same but raises an error, and mode 3 raises the error and gives an empty list.
TEST_F(NameListTest, UnknownNamesByMode) {
    int32_t status = 0;
    EXPECT_EQ(List("(A, X, B)", 0, &status), (std::vector<bnode*>{A, B}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(List("(A, X, B)", 1, &status), (std::vector<bnode*>{A, nullptr, B}));
    EXPECT_EQ(status, 0);
    // B is a known name, yet its place is null: after the error in mode 2 the later names are not
    // resolved, though they still have places in the list.
    EXPECT_EQ(List("(A, X, B)", 2, &status), (std::vector<bnode*>{A, nullptr, nullptr}));
    EXPECT_EQ(status, PE_UNDEFINED_NODE);
    // List has cleared the parse error by now, so the name is kept apart from it and can still be
    // asked for.
    EXPECT_STREQ(LastUnknownNodeName_bn(), "X");
    EXPECT_TRUE(List("(A, Y, B)", 3, &status).empty());
    EXPECT_EQ(status, PE_UNDEFINED_NODE);
    EXPECT_STREQ(LastUnknownNodeName_bn(), "Y");
}

// A list needs both parentheses and commas between its names. Most of these cases check only the
// status, not what was collected before the fault. An empty pair of parentheses is a valid list
// without names.
TEST_F(NameListTest, MalformedLists) {
    int32_t status = 0;
    EXPECT_TRUE(List("A, B)", 0, &status).empty());
    EXPECT_EQ(status, PE_ILLEGAL_PUNCT);
    List("(A, B", 0, &status);
    EXPECT_EQ(status, PE_MISSING_CLOSE_PAREN);
    List("(A B)", 0, &status);
    EXPECT_EQ(status, PE_MISSING_COMMA);
    List("(A; B)", 0, &status);
    EXPECT_EQ(status, PE_ILLEGAL_PUNCT);
    EXPECT_EQ(List("()", 0, &status), std::vector<bnode*>{});
    EXPECT_EQ(status, 0);
}

// A read net names its records in its name table. Searched through the net's own lists a
// name resolves as a search of the lists in the order given would: a name the table holds
// twice by the list that comes first, and a list left out is not searched.
TEST_F(NameListTest, ANetsOwnListsResolveInTheirOrder) {
    const char* text =
        "// ~->[DNET-1]->~\nbnet N {\n"
        "define node D { kind = NATURE; discrete = TRUE; states = (d0, d1); parents = (); };\n"
        "param P { discrete = TRUE; states = (p0, p1); };\n"
        "node A (D) { parents = (); };\n"
        "};\n";
    inchanrec_sy* chan = openinchan_sy(text, nullptr, FROM_STRING);
    bnet* net = ReadNetText_bn(chan, nullptr);
    closeinchan_sy(&chan);
    ASSERT_NE(net, nullptr);
    // The three counts show where each record went: the node to nodes, P to stubs and D to
    // definenodes. They are asserted because the first item of each list is taken below.
    ASSERT_EQ(net->nodes.count, 1);
    ASSERT_EQ(net->stubs.count, 1);
    ASSERT_EQ(net->definenodes.count, 1);
    bnode* a = net->nodes.items[0];
    bnode* p = net->stubs.items[0];
    bnode* d = net->definenodes.items[0];
    bndlist twins;
    // A second record with the name A is put among the stubs, so the name table holds that name
    // twice and the order of the lists has to decide.
    twins.add(NewStubNode_bn(newstr_ut("A")));
    AddNodesToNet_bn(nullptr, &twins, net, 0, 0, 0, false, nullptr);
    bnode* twin = net->stubs.items[1];

    // Uses mode 1, so a name that is not found leaves a null in its own position and the result
    // lines up with the names asked for.
    auto resolve = [](const char* names, const bndlist* first, const bndlist* second,
                      const bndlist* third) {
        inchanrec_sy* in = openinchan_sy(names, nullptr, FROM_STRING);
        bndlist list;
        ReadNodeNameList_bn(&list, 0, 1, first, second, third);
        closeinchan_sy(&in);
        std::vector<bnode*> found(list.items, list.items + list.count);
        list.freearray();
        return found;
    };
    using V = std::vector<bnode*>;
    EXPECT_EQ(resolve("(A, P, D, Z)", &net->nodes, &net->stubs, &net->definenodes),
              (V{a, p, d, nullptr}));
    // With the stubs first, A is the twin instead of the node.
    EXPECT_EQ(resolve("(A, P, D)", &net->stubs, &net->definenodes, &net->nodes), (V{twin, p, d}));
    // The lower-case a finds nothing, as case matters, and D is not found because its list was not
    // passed, although the net holds it.
    EXPECT_EQ(resolve("(a, D, P)", &net->nodes, &net->stubs, nullptr), (V{nullptr, nullptr, p}));
    clearparseerr_sy();
    // FreeBNet_bn releases what the net holds; the net's own block is freed separately, and after
    // it.
    FreeBNet_bn(net);
    freemem_ut(net);
}

// ---- Parent state texts ----

TEST_F(NetTablesTest, ParentStatesFromText) {
    // One entry per parent of C, in the order A, B.
    intstate states[2] = {-1, -1};
    env->rootgroup->clearmembers();
    // When the array given is large enough it is filled and returned itself, so there is nothing
    // to free. The "*" stands for every state of its parent.
    EXPECT_EQ(ParseParentStates_bn("a1, *", C->preds, C, states, 2), states);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], EVERY_STATE);
    EXPECT_TRUE(Numbers().empty());

    // Too few states give a null result and a message. With a node the number is -2551, and
    // without one, further down, it is -2552; too many states give -2554 and -2555 in the same
    // way.
    EXPECT_EQ(ParseParentStates_bn("a1", C->preds, C, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2551});
    env->rootgroup->clearmembers();
    EXPECT_EQ(ParseParentStates_bn("a1, b0, c", C->preds, C, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2554});
    EXPECT_NE(TextOf(-2554).find("so state 'c' is extra"), std::string::npos);
    env->rootgroup->clearmembers();
    EXPECT_EQ(ParseParentStates_bn("a1, nope", C->preds, nullptr, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2550});
    env->rootgroup->clearmembers();
    // An empty first item is a fault of its own, distinct from an unknown name and from a wrong
    // count.
    EXPECT_EQ(ParseParentStates_bn(", b0", C->preds, nullptr, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2553});
    // Without a node the counts are said without naming one.
    env->rootgroup->clearmembers();
    EXPECT_EQ(ParseParentStates_bn("a1", C->preds, nullptr, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2552});
    EXPECT_EQ(TextOf(-2552), "not enough states were given (2 needed, but only 1 given)");
    env->rootgroup->clearmembers();
    // A null text is treated like one that names no states: the message says 0 given.
    EXPECT_EQ(ParseParentStates_bn(nullptr, C->preds, nullptr, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2552});
    EXPECT_EQ(TextOf(-2552), "not enough states were given (2 needed, but only 0 given)");
    env->rootgroup->clearmembers();
    EXPECT_EQ(ParseParentStates_bn("a1, b0, c", C->preds, nullptr, states, 2), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-2555});
    EXPECT_EQ(TextOf(-2555), "too many states were given (only 2 required, so state 'c' is extra)");
    // A short array gives a new one.
    env->rootgroup->clearmembers();
    // The length passed is 1 although two states are needed. The result is then a new array, which
    // the caller has to free; comparing the returned pointer with the one passed tells the two
    // cases apart.
    intstate* grown = ParseParentStates_bn("a0, b1", C->preds, C, states, 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, states);
    EXPECT_EQ(grown[1], 1);
    freemem_ut(grown);
}

// ---- Texts of states and conditions in the readers' messages ----

struct ConditionCase {
    // May be null; the text then uses the word Var and the bare state number.
    bnode* node;
    intstate state;
    const char* text;
};

TEST_F(NetTablesTest, NodeConditionTexts) {
    // Two-state nodes with yes/no or true/off names print as a sign and the node's name. Upper
    // mixes capitals and two different word pairs, and is still recognised.
    bnode* Flag = nodes_.Make("Flag", {"yes", "no"});
    bnode* Upper = nodes_.Make("Upper", {"TRUE", "Off"});
    bnode* Plain = nodes_.Make("Plain", {});
    // A state count without names, so the state can only be printed as a number.
    Plain->var.numstates = 3;
    bnode* Dose = nodes_.Levels("Dose", DISCRETE, {1.5, 2, 1e6});
    // Six levels bound five intervals. An infinite end is left out of the text, giving "Temp<0"
    // and "10<Temp". The repeated 5 makes an interval with equal ends, state 2, and the one after
    // it has a strict lower bound, "5<Temp<10", so that 5 is not claimed twice.
    bnode* Temp = nodes_.Levels("Temp", CONTINUOUS, {NEG_INFINITY_DBL, 0, 5, 5, 10, INFINITY_DBL});
    bnode* Any = nodes_.Levels("Any", CONTINUOUS, {NEG_INFINITY_DBL, INFINITY_DBL});
    const std::vector<ConditionCase> cases = {
        {C, 1, "C=c1"},
        {C, UNDEF_STATE, "C=@undef"},
        {C, IMPOSS_STATE, "C=@imposs"},
        {Flag, 0, "+Flag"},
        {Flag, 1, "-Flag"},
        {Upper, 0, "+Upper"},
        {Upper, 1, "-Upper"},
        {Plain, 2, "Plain=2"},
        {Dose, 0, "Dose=1.5"},
        {Dose, 2, "Dose=1e+06"},
        {Temp, 0, "Temp<0"},
        {Temp, 1, "0<=Temp<5"},
        {Temp, 2, "5<=Temp<5"},
        {Temp, 3, "5<Temp<10"},
        {Temp, 4, "10<Temp"},
        {Any, 0, "Any=any-value"},
        {nullptr, 2, "Var=2"},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.text);
        CharBuf text;
        // The buffer already holds a bracket, which shows that the printer appends and does not
        // overwrite.
        text.append("[");
        PrintNodeCondition_bn(c.node, c.state, &text);
        EXPECT_STREQ(text.c_str(), (std::string("[") + c.text).c_str());
    }
    // A state beyond the node's is an internal error and adds nothing.
    ExpectInternalErrors(1);
    CharBuf text;
    // C has the states 0 to 2, so 3 is the first one outside.
    PrintNodeCondition_bn(C, 3, &text);
    EXPECT_STREQ(text.c_str(), "");
}

struct LabelLenCase {
    bnode* node;
    // The limit and the length are counted in bytes, not letters, as the two-byte letters of Wide
    // show.
    int32_t limit;
    int32_t length;
};

TEST_F(NetTablesTest, LongestCleanStateLabel) {
    bnode* Named = nodes_.Make("Named", {"low_one", "high"});
    bnode* Titled = nodes_.Make("Titled", {"a", "b"});
    // Titles take precedence over names here: the first state's title is longer than either name.
    // The second is null, so a state without a title has to be handled too.
    char* titles[] = {const_cast<char*>("Low\t\tone"), nullptr};
    Titled->var.statetitles = titles;
    bnode* Plain = nodes_.Make("Plain", {});
    // Thirteen states without names are labelled by number, and the longest label belongs to the
    // last, number 12.
    Plain->var.numstates = 13;
    bnode* Empty = nodes_.Make("Empty", {});
    bnode* Wide = nodes_.Make("Wide", {"\xC3\xA9\xC3\xA9\xC3\xA9"}); // three two-byte letters
    bnode* Temp = nodes_.Levels("Temp", CONTINUOUS, {NEG_INFINITY_DBL, 0, INFINITY_DBL});
    // Ten characters beyond the highest limit allowed, so the result shows the limit at work and
    // not the length of the name.
    const std::string longname(90, 'n');
    bnode* Long = nodes_.Make("Long", {longname.c_str()});
    const std::vector<LabelLenCase> cases = {
        {Named, 16, 7},  // "low one"
        {Named, 3, 3},
        {Named, 0, 0},
        {Titled, 16, 7}, // "Low one": a run of tabs is one space
        {Plain, 80, 7},  // "State12"
        {Empty, 80, 0},
        {nullptr, 80, 0},
        {Wide, 80, 6},
        {Wide, 3, 2},    // never half a letter
        {Temp, 80, 4},   // the short interval words: "< 0", ">= 0"
        {Long, 80, 80},
    };
    for (const LabelLenCase& c : cases) {
        SCOPED_TRACE(c.node ? c.node->var.name : "no node");
        SCOPED_TRACE(c.limit);
        EXPECT_EQ(MaxStateLabelCleanLen_bn(c.node, c.limit), c.length);
    }
    // A limit above 80 is an internal error, and 80 holds.
    ExpectInternalErrors(1);
    // The limit of 90 would let the whole name through; the result of 80 shows that the limit
    // itself was reduced.
    EXPECT_EQ(MaxStateLabelCleanLen_bn(Long, 90), 80);
}

} // namespace
