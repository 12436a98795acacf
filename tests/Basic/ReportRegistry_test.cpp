#include "Basic/ReportRegistry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Basic/BasicReports.h"
#include "Bn/api/ApiReports.h"
#include "Bn/edit/EditReports.h"
#include "Bn/evidence/FindingReports.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/foreign/DSCReports.h"
#include "Bn/io/foreign/DXPressReports.h"
#include "Bn/io/foreign/ForeignReports.h"
#include "Bn/io/foreign/HuginReports.h"
#include "NetModel/ModelReports.h"
#include "Face/FaceReports.h"
#include "Bn/equations/MiscReports.h"
#include "NetModel/expr/ExprReports.h"
#include "Net_Edit/NetEditReports.h"
#include "ViewModel/ViewModelReports.h"
#include "Bn/env/TarvekReports.h"
#include "App/AppReports.h"
#include "Win_Face/COMFace/ComReports.h"
#include "Win_Face/FC_Misc/FCMiscReports.h"
#include "Win_Face/WinFaceReports.h"

namespace {

// Every area's table: a new table joins this list (the architecture check refuses a table
// of the tree that is missing here).
const ReportArea* const registry[] = {
    &apireport::area,
    &appreport::area,
    &basicreport::area,
    &comreport::area,
    &dscreport::area,
    &dxpreport::area,
    &exprreport::area,
    &editreport::area,
    &facereport::area,
    &fcmiscreport::area,
    &findingreport::area,
    &foreignreport::area,
    &huginreport::area,
    &inferencereport::area,
    &miscreport::area,
    &modelreport::area,
    &neteditreport::area,
    &netfilereport::area,
    &tarvekreport::area,
    &viewmodelreport::area,
    &winfacereport::area,
};

// The numbers the system itself gives two texts: each may serve two entries.
const std::map<int32_t, const char*> twotextnumbers = {
    // A net file's table read from the channel names the statement, the block and the line
    // in an error; read through a parser object it is a warning the parser places.
    {-1039, "a table's open parentheses past its depth, from the channel and from a parser"},
    {-1040, "a table's unexpected punctuation, from the channel and from a parser"},
    {-1042, "a table's faulty probabilities, from the channel and from a parser"},
    {-1043, "a table's too few probabilities, from the channel and from a parser"},
    {-1048, "a table's too few close parentheses, from the channel and from a parser"},
    {-1049, "a table's too few entries, from the channel and from a parser"},
    {-1050, "a table's missing comma, from the channel and from a parser"},
    {-1051, "a table's too many close parentheses, from the channel and from a parser"},
    {-1052, "a table's extra close parenthesis, from the channel and from a parser"},
    // The channel's parser writes the context and the line into the text; a parser object
    // adds them to a shorter text itself.
    {-1061, "a list's missing open parenthesis, from the channel and from a parser"},
    {-1062, "a list's missing close parenthesis, from the channel and from a parser"},
    {-1063, "a list of too many elements, from the channel and from a parser"},
    {-1064, "a list of too few elements, from the channel and from a parser"},
    {-1065, "a list's missing comma, from the channel and from a parser"},
    {-1066, "an empty string in a list, from the channel and from a parser"},
    {-1067, "an illegal punctuation in a list, from the channel and from a parser"},
    {-1084, "a net file's delays: too few vectors, and no open parenthesis"},
    {-1087, "a net file's position of the wrong dimension, and a table's unknown escape name from the channel and "
            "from a parser"},
    {-1088, "a table's unknown state name, from the channel and from a parser"},
    {-1089, "a table's too many items, from the channel and from a parser"},
    {-1091, "a table of a node with a parent without states, from the channel and from a parser"},
    {-1092, "a table of a node without states, from the channel and from a parser"},
    {-1094, "the memory for a table, from the channel and from a parser"},
    {-1180, "a Hugin block: its end missing (notice), a stray punctuation in it (warning)"},
    {-1421, "the node checks: a defining node without fields, and a count below its minimum"},
    {-1462, "a function table missing: discrete or continuous, each named or unnamed"},
    {-1463, "a function table's negative state, named and unnamed"},
    {-1464, "a function table's state past the highest, named and unnamed"},
    {-1482, "the elimination order's faults, each completing the sentence about the order"},
    {-2019, "the text editor's failed read, and the node dialog's continuous copy without levels"},
    {-2145, "a link reversal's warning: probabilities undefined, function values undefined, no table"},
    {-2165, "a paste: a clipboard row too short, and too few rows"},
    {-2184, "the text editor's failed write, and the node dialog's discrete node without states"},
    {-2332, "sensitivity to a node with an infinite level: error-based, and real-valued"},
    {-2397, "the number prompt's empty answer, and the clique report's memory"},
    {-2491, "inconsistent findings, and a reversed table of impossible conditions"},
    {-4033, "the XML refusal, and the user fields' missing '{'"},
    {-5106, "a state out of bounds, and a state of a node that has none"},
    {-5114, "a call entered inside another, and a NULL name"},
    {-5505, "a node kind to disconnect links, and the adversary kind"},
};

std::string where(const ReportArea& area, const ReportEntry& entry) {
    return std::string(area.table) + " " + entry.name + " (" + std::to_string(entry.def->num) + ")";
}

std::string blocktext(const ReportBlock& block) {
    return std::to_string(block.low) + ".." + std::to_string(block.high);
}

// The faults of a set of tables, one line each.
std::vector<std::string> registryfaults(const std::vector<const ReportArea*>& areas) {
    std::vector<std::string> faults;
    std::map<int32_t, std::string> firstuse;
    for (const ReportArea* area : areas) {
        for (size_t i = 0; i < area->numblocks; ++i) {
            const ReportBlock& block = area->blocks[i];
            if (block.low > block.high)
                faults.push_back(std::string(area->table) + " declares the empty block " + blocktext(block));
            if (block.low <= GeneralReportBlock_sy.high && GeneralReportBlock_sy.low <= block.high)
                faults.push_back(std::string(area->table) + " claims " + blocktext(block) +
                                 " of the general block");
        }
        for (size_t i = 0; i < area->numentries; ++i) {
            const ReportEntry& entry = area->entries[i];
            const int32_t num = entry.def->num;
            bool owned = GeneralReportBlock_sy.holds(num);
            for (size_t b = 0; b < area->numblocks; ++b) owned = owned || area->blocks[b].holds(num);
            if (!owned) faults.push_back(where(*area, entry) + " lies outside its area's blocks");
            auto [first, isnew] = firstuse.emplace(num, where(*area, entry));
            if (!isnew && !twotextnumbers.count(num))
                faults.push_back(where(*area, entry) + " takes the number of " + first->second);
        }
    }
    for (size_t a = 0; a < areas.size(); ++a)
        for (size_t b = a + 1; b < areas.size(); ++b)
            for (size_t i = 0; i < areas[a]->numblocks; ++i)
                for (size_t j = 0; j < areas[b]->numblocks; ++j) {
                    const ReportBlock& x = areas[a]->blocks[i];
                    const ReportBlock& y = areas[b]->blocks[j];
                    if (x.low <= y.high && y.low <= x.high)
                        faults.push_back(std::string(areas[a]->table) + "'s block " + blocktext(x) + " overlaps " +
                                         areas[b]->table + "'s " + blocktext(y));
                }
    return faults;
}

TEST(ReportRegistryTest, EveryTableKeepsToItsBlocksAndNoNumberServesTwoReports) {
    const std::vector<std::string> faults =
        registryfaults(std::vector<const ReportArea*>(std::begin(registry), std::end(registry)));
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The foundation writes the numbers of the errors that say findings are inconsistent, since
// their entries lie above it: each must be its entry's.
TEST(ReportRegistryTest, InconsistentFindingsNumbersAreTheirEntries) {
#define INCONSISTENT_FINDINGS(number, entry) EXPECT_EQ(number, entry.num) << #entry;
#include "Basic/InconsistentFindings.def"
#undef INCONSISTENT_FINDINGS
}

// Small tables that break each rule, to see that each is named.
constexpr ReportDef badtoken{-4005, ERROR_SEV, "bad token"};
constexpr ReportDef sametoken{-4005, WARNING_SEV, "bad token again"};
constexpr ReportDef stray{-4300, ERROR_SEV, "outside"};
constexpr ReportDef general{-2000, ERROR_SEV, "general"};
constexpr ReportDef twotexts{-1180, NOTICE_SEV, "one of two"};
constexpr ReportBlock firstblocks[] = {{-4010, -4000}, {-1180, -1180}};
constexpr ReportBlock secondblocks[] = {{-4020, -4008}, {-2100, -2000}};
constexpr ReportEntry firstentries[] = {{"BadToken", &badtoken}, {"General", &general}, {"TwoTexts", &twotexts}};
constexpr ReportEntry secondentries[] = {{"SameToken", &sametoken}, {"Stray", &stray}, {"TwoTexts", &twotexts}};
constexpr ReportArea first{"First.def", firstblocks, 2, firstentries, 3};
constexpr ReportArea second{"Second.def", secondblocks, 2, secondentries, 3};

TEST(ReportRegistryTest, EachBrokenRuleIsNamed) {
    const std::vector<std::string> faults = registryfaults({&first, &second});
    const std::vector<std::string> expected = {
        "Second.def claims -2100..-2000 of the general block",
        "Second.def SameToken (-4005) lies outside its area's blocks",
        "Second.def SameToken (-4005) takes the number of First.def BadToken (-4005)",
        "Second.def Stray (-4300) lies outside its area's blocks",
        "Second.def TwoTexts (-1180) lies outside its area's blocks",
        "First.def's block -4010..-4000 overlaps Second.def's -4020..-4008",
    };
    EXPECT_EQ(faults, expected);
}

}  // namespace
