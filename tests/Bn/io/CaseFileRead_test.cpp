// Reading case files: lines to values under every separator and the damaged lines, the
// value modes with their questions and the notice cap, the header with added nodes and
// repeated columns, the kind and version check, and the index against a plain scan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/SpecialVals.h"
#include "Bn/evidence/Case.h"
#include "Bn/io/CaseFileIndex.h"
#include "Bn/io/CaseFileRead.h"
#include "support/CaseFiles.h"

namespace {

constexpr double U = UNDEF_DBL;

class CaseFileReadTest : public CaseFileFixture {
  protected:
    // The case file `name` with `text`, open and read up to its first case.
    inchanrec_sy* Open(const std::string& name, const std::string& text) {
        WriteWholeFile(Path(name), text);
        filespec* fs = Spec(name);
        inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, nullptr);
        EXPECT_NE(chan, nullptr);
        return chan;
    }

    // Reads the header and the next `lines` case lines of the file; the last line's
    // result, and its case in `entries` by column.
    struct LineRead {
        // One result for each line read, refused lines included.
        std::vector<int32_t> results;
        std::vector<std::pair<intstate, double>> entries;
        // The id and count start at -1, a number the line reader refuses in either column, so a
        // value that was never filled in cannot pass for one read from the file.
        int64_t id = -1;
        double count = -1;
    };
    LineRead ReadLines(const std::string& text, int32_t mode, int lines = 1) {
        LineRead read;
        inchanrec_sy* chan = Open("lines.cas", text);
        if (!chan) return read;
        // The header must be read first: it fills the column list and the two special column
        // numbers that every following line is read against. DONT_ADD_NEW keeps unknown names from
        // becoming nodes.
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, DONT_ADD_NEW, nullptr);
        Case icase;
        // One case, made from the columns just read, serves all the lines. Each line overwrites
        // what the one before it left, so only the last line's entries, id and count reach the
        // caller.
        InitCase_bn(&icase, &columns, false);
        for (int k = 0; k < lines; ++k)
            read.results.push_back(
                ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &read.id, &read.count, mode));
        // The entries are copied out before the case's array is released below.
        for (int32_t i = 0; i < icase.num(); ++i)
            read.entries.emplace_back(icase.entries[i].state, icase.entries[i].value);
        FreeCaseValueArray_bn(&icase);
        // The list belongs to the fixture and is filled again by the next call, so it is emptied
        // here.
        columns.freearray();
        return read;
    }

    bndlist columns;
    int32_t idcolumn = -1, countcolumn = -1;
};

using Entries = std::vector<std::pair<intstate, double>>;

struct LineCase {
    const char* text;  // the file after the header
    std::vector<int32_t> results;
    // Left empty when the entries are not to be compared, as for refused lines.
    Entries entries;   // of the last line: IDnum, NumCases, A, B, R, V, X
    std::vector<int32_t> reports;
};

TEST_F(CaseFileReadTest, LinesToValues) {
    const std::string header = "IDnum\tNumCases\tA\tB\tR\tV\tX\n";
    // Each pair is a state and a real value, with -3 and U where there is none. The named states
    // yes and High give 0 and 1 without a value. R keeps 2.5 beside its state 1, V takes 1.0000001
    // for its state 1 but keeps the value as written, and X has no states, so 7 comes with -3.
    const Entries full = {{-3, U}, {-3, U}, {0, U}, {1, U}, {1, 2.5}, {1, 1.0000001}, {-3, 7}};
    // Repeated tabs or blanks count as one separator, while two commas enclose an empty field, so
    // "3,1,,,,," still has seven fields. Eight fields give -2087 and fewer than seven give -2088,
    // and both refuse the line. A likelihood in brackets counts as one field and leaves its entry
    // without state or value. A bad ID or count refuses the line, but a bad value such as 2.5x is
    // only reported: the result stays 0.
    const LineCase cases[] = {
        {"3\t1\tyes\tHigh\t2.5\t1.0000001\t7\n", {0}, full, {}},
        {"3   1 yes  High\t 2.5 1.0000001 7", {0}, full, {}},
        {"3,1 , yes,High ,2.5,1.0000001,7\r\n", {0}, full, {}},
        {"3\t\t1\tyes\t\tHigh\t2.5\t1.0000001\t7\n", {0}, full, {}},
        {"3,1,,,,,\n", {0}, {{-3, U}, {-3, U}, {-3, U}, {-3, U}, {-3, U}, {-3, U}, {-3, U}}, {}},
        {"3 1 * ? (0.1 0.9) ~(0) <1 >2\n", {-1}, {}, {-2087}},
        {"3 1 * \"Very high\" (0.1 0.9) ~(0) <1\n", {0}, {{-3, U}, {-3, U}, {-3, U}, {2, U}, {-3, U}, {-3, U}, {-3, U}}, {}},
        {"3 1 YES high 1 0 -1e3 // the rest of the line\n", {0},
         {{-3, U}, {-3, U}, {0, U}, {1, U}, {1, 1}, {0, 0}, {-3, -1000}}, {}},
        {"3 1 no #2 0 1.5 0\n", {0}, {{-3, U}, {-3, U}, {1, U}, {2, U}, {0, 0}, {-3, 1.5}, {-3, 0}}, {}},
        // A likelihood or a quote left open ends with its line: the next case still reads.
        {"3 1 (0.2 0.8 High 2.5 1 7\n4 1 yes High 2.5 1.0000001 7\n", {-1, 0}, full, {-2088}},
        {"3 1 \"yes High 2.5 1 7\n4 1 yes High 2.5 1.0000001 7\n", {-1, 0}, full, {-2084, -2088}},
        {"3 1 yes High 2.5\n", {-1}, {}, {-2088}},
        {"3 1 yes High 2.5 1 7 8\n", {-1}, {}, {-2087}},
        {"x 1 yes High 2.5 1 7\n", {-1}, {}, {-2185}},
        {"-3 1 yes High 2.5 1 7\n", {-1}, {}, {-2185}},
        {"99999999999999999999 1 yes High 2.5 1 7\n", {-1}, {}, {-2185}},
        {"3 x yes High 2.5 1 7\n", {-1}, {}, {-2083}},
        {"3 -1 yes High 2.5 1 7\n", {-1}, {}, {-2083}},
        {"3 INFINITY yes High 2.5 1 7\n", {-1}, {}, {-2083}},
        {"3 @undef yes High 2.5 1 7\n", {-1}, {}, {-2083}},
        {"3 1 yes High 2.5x 1 7\n", {0}, {}, {-2085}},
        {"", {NO_MORE_CASES}, {}, {}},
        {"\n// only a comment\n", {NO_MORE_CASES}, {}, {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.text);
        LineRead read;
        const std::vector<int32_t> reports = ReportsOf([&] {
            // The number of expected results decides how many lines are read. With two, the first
            // is damaged and the second must come out whole, which shows that the damage did not
            // run on past its line.
            read = ReadLines(header + c.text, 1, static_cast<int>(c.results.size()));
        });
        EXPECT_EQ(read.results, c.results);
        EXPECT_EQ(reports, c.reports);
        if (!c.entries.empty()) {
            ASSERT_EQ(read.entries.size(), c.entries.size());
            // Columns 0 and 1 are passed over because the ID and the count come back through their
            // own variables, checked below.
            for (size_t i = 2; i < c.entries.size(); ++i) {
                EXPECT_EQ(read.entries[i].first, c.entries[i].first) << "column " << i;
                EXPECT_EQ(read.entries[i].second, c.entries[i].second) << "column " << i;
            }
        }
        // Every row whose last line is accepted has 3 or 4 as its ID and 1 as its count. After a
        // refused line neither is looked at.
        if (c.results.back() == 0) {
            EXPECT_GE(read.id, 3);
            EXPECT_EQ(read.count, 1);
        }
    }
    EXPECT_NE(std::string(LastText()).find("for 'R' in case 3 on line 2 of file '"), std::string::npos) << LastText();
}

struct ModeCase {
    const char* node;
    const char* field;
    int32_t mode;
    std::vector<DisplayAnswer_fc> answers;
    int32_t result;
    intstate state;       // of the node's entry
    int32_t numstates;    // of the node afterwards
    std::vector<int32_t> reports;
};

TEST_F(CaseFileReadTest, ValueModesForUnknownAndOutOfRangeValues) {
    using A = DisplayAnswer_fc;
    // Mode 0 returns -3 with a notice, mode 1 reports the value and leaves it out but accepts the
    // line, mode 3 asks, and mode 4 extends the node unasked. A no in mode 3 ends as mode 0 does.
    // Extending A by "maybe" gives state 2 of 3, and "#5" takes C from three states to six. An
    // illegal name, a negative number or a huge one is never added. R gains no state: 12 falls
    // into its last state and -4 into its first.
    const ModeCase cases[] = {
        {"A", "maybe", 0, {}, -3, -3, 2, {-2453}},
        {"A", "maybe", 1, {}, 0, -3, 2, {-2084}},
        {"A", "maybe", 3, {A::Yes}, 0, 2, 3, {-2452}},
        {"A", "maybe", 3, {A::No}, -3, -3, 2, {-2453}},
        {"A", "maybe", 4, {}, 0, 2, 3, {-2452}},
        {"A", "two words", 4, {}, 0, -3, 2, {-2084}},
        {"C", "#5", 4, {}, 0, 5, 6, {-2452}},
        {"C", "4", 4, {}, 0, 4, 5, {-2452}},
        {"C", "#5000000", 4, {}, 0, -3, 3, {-2084}},
        {"C", "#-1", 4, {}, 0, -3, 3, {-2084}},
        {"C", "#9", 1, {}, 0, -3, 3, {-2084}},
        {"R", "12", 0, {}, -3, -3, 3, {-2456}},
        {"R", "12", 1, {}, 0, -3, 3, {-2086}},
        {"R", "12", 3, {A::Yes}, 0, 2, 3, {-2454}},
        {"R", "-4", 3, {A::No}, -3, -3, 3, {-2456}},
        {"R", "-4", 4, {}, 0, 0, 3, {-2454}},
    };
    ShowMessages(true);
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.node << " '" << c.field << "' mode " << c.mode);
        // Modes 3 and 4 change the node itself. On a net kept from the row before, "maybe" would
        // already be a state of A and nothing would be reported.
        ReloadNet();
        display.Reset();
        for (DisplayAnswer_fc answer : c.answers) display.ScriptAnswers({answer});
        LineRead read;
        const std::vector<int32_t> reports = ReportsOf([&] {
            // The file has a single column, hence the single entry checked below. The quotes keep
            // "two words" together as one field.
            read = ReadLines(std::string(c.node) + "\n\"" + c.field + "\"\n", c.mode);
        });
        EXPECT_EQ(read.results, std::vector<int32_t>{c.result});
        ASSERT_EQ(read.entries.size(), 1u);
        EXPECT_EQ(read.entries[0].first, c.state);
        EXPECT_EQ(Node(c.node)->var.numstates, c.numstates);
        EXPECT_EQ(reports, c.reports);
    }
    // The net still stands as the last row left it, so that row must remain R with -4 in mode 4:
    // taking the value in moved the lower end of R's range down to -4.
    double low = 0, high = 0;
    Node("R")->var.ValueRange(&low, &high);
    EXPECT_EQ(low, -4);
}

TEST_F(CaseFileReadTest, SkippedValueNoticesStopAtHalfTheCapAndAreCounted) {
    // Half of 20 is 10, so of the thirty skipped values below the first ten are reported. The rest
    // are silent but still raise numgenerated.
    env->maxmessages = 20;
    std::string text = "A\n";
    for (int k = 0; k < 30; ++k) text += "maybe\n";
    std::vector<int32_t> reports = ReportsOf([&] { ReadLines(text, 0, 30); });
    EXPECT_EQ(reports, std::vector<int32_t>(10, -2453));
    EXPECT_GE(env->numgenerated, 30);
}

TEST_F(CaseFileReadTest, TheHeaderAddsLegalNamesOnlyAndWarnsOfRepeats) {
    // Ten names must give ten columns, since fields are matched to columns by position. Age(years)
    // and 9lives cannot be node names and leave null entries, while both A columns point to the
    // same node. The first IDnum and NumCases keep their roles although CaseNum and a second
    // NumCases follow.
    inchanrec_sy* chan = Open("header.cas", "Age(years) Weight IDnum NumCases A 9lives A Height CaseNum NumCases\n");
    std::string unknown;
    std::vector<int32_t> reports = ReportsOf([&] {
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, ALWAYS_ADD_NEW, &unknown);
    });
    EXPECT_EQ(reports, (std::vector<int32_t>{-2277, -2274, -2275}));
    EXPECT_EQ(unknown, "Age(years), Weight, Height");
    EXPECT_EQ(idcolumn, 2);
    EXPECT_EQ(countcolumn, 3);
    ASSERT_EQ(columns.count, 10);
    EXPECT_EQ(columns.items[0], nullptr);
    EXPECT_EQ(columns.items[1], Node("Weight"));
    EXPECT_EQ(columns.items[4], Node("A"));
    EXPECT_EQ(columns.items[5], nullptr);
    EXPECT_EQ(columns.items[6], Node("A"));
    EXPECT_EQ(columns.items[7], Node("Height"));
    // Weight and Height are the two nodes added.
    EXPECT_EQ(net->nodes.count, 8);
    // The same list takes the next header, so it is released in between.
    columns.freearray();

    // Asked: a yes adds, a no leaves the column empty.
    ShowMessages(true);
    display.ScriptAnswers({DisplayAnswer_fc::Yes, DisplayAnswer_fc::No});
    chan = Open("asked.cas", "P Q\n");
    ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, QUERY_ADD_NEW, nullptr);
    EXPECT_NE(Node("P"), nullptr);
    EXPECT_EQ(Node("Q"), nullptr);
    EXPECT_EQ(columns.items[1], nullptr);
    columns.freearray();
}

TEST_F(CaseFileReadTest, KindAndVersionAreDetectedAfreshForEachFile) {
    // Open expects a channel every time, so none of these reports keeps the file from being
    // opened.
    std::vector<int32_t> reports = ReportsOf([&] { Open("v2.cas", "// ~->[CASE-2]->~\nA\nyes\n"); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2082});
    EXPECT_NE(std::string(LastText()).find("a new version of file format (2)"), std::string::npos);
    // This file carries no mark and must follow the one of version 2: a version left over in the
    // global filevers_ut would show up here as 2 instead of 1.
    reports = ReportsOf([&] { Open("plain.cas", "A\nyes\n"); });
    EXPECT_EQ(reports, std::vector<int32_t>{});
    EXPECT_EQ(filevers_ut, 1);
    reports = ReportsOf([&] { Open("net.cas", "// ~->[DNET-1]->~\nA\nyes\n"); });
    EXPECT_EQ(reports, std::vector<int32_t>{-2081});
    reports = ReportsOf([&] { Open("bad.cas", "// ~->[CASE-x]->~\nA\nyes\n"); });
    EXPECT_EQ(reports, (std::vector<int32_t>{-2041, -2450}));
}

// Line starts and first-field IDs of the non-blank, non-comment lines after the first.
void ScanPlainly(const std::string& text, std::vector<int64_t>* positions, std::vector<int64_t>* ids) {
    size_t start = 0;
    bool header = true;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 2, "//") != 0) {
            if (!header) {
                // The position is that of the first character that is not blank, so an indented
                // line counts from its ID and not from its margin.
                positions->push_back(static_cast<int64_t>(start + first));
                // The conversion stops at the first character that is no digit, so "1000,no" gives
                // 1000.
                ids->push_back(std::stoll(line.substr(first)));
            }
            header = false;
        }
        // A "\r\n" pair is stepped over as one line end. When the last line has no end, start
        // passes the size of the text and the loop stops.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

TEST_F(CaseFileReadTest, TheIndexAgreesWithAPlainScan) {
    std::string text = "// cases\n\nIDnum\tA\r\n";
    // The lines mix tabs with commas and both kinds of line end, and the blanks added after every
    // seventh case indent whatever follows. After case 1000 come a blank line and a note, then "
    // 1007", whose position must be that of its 1.
    for (int k = 0; k < 70; ++k) {
        text += std::to_string(1000 + 7 * k) + (k % 3 ? "\tyes\n" : ",no\r\n");
        if (k % 10 == 0) text += "   \n// note\n";
        if (k % 7 == 0) text += "  ";
    }
    std::vector<int64_t> positions, ids;
    ScanPlainly(text, &positions, &ids);
    inchanrec_sy* chan = Open("index.cas", text);
    casefileindex* index = NewCaseFileIndex_bn(Path("index.cas").c_str());
    ReadIndexHeader_bn(index, chan, net, DONT_ADD_NEW, nullptr);
    ASSERT_TRUE(IndexCases_bn(index, chan));
    EXPECT_EQ(index->numcases, 70);
    EXPECT_EQ(index->positions, positions);
    EXPECT_EQ(index->ids, ids);

    // A halt leaves the cases uncounted.
    display.ScriptHalt(3);
    ShowMessages(true);
    // The same index and channel go round again after a full pass. The 70 cases counted before
    // must not survive the halted one.
    ReadIndexHeader_bn(index, chan, net, DONT_ADD_NEW, nullptr);
    EXPECT_FALSE(IndexCases_bn(index, chan));
    EXPECT_FALSE(index->indexed());
    // The first call releases what the index holds, the second the index itself.
    FreeCaseFileIndex_bn(index);
    freemem_ut(index);
}

}  // namespace
