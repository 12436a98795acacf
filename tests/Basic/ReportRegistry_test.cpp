/*
 * Checks that report tables can live side by side: each entry's number lies in a block of its own
 * table or in the general block, and no number is taken twice unless it is listed as shared. One
 * function turns the faults of the tables it is given into text. It runs over the real registry,
 * where it must find nothing, and over two small tables built to break the rules, where the exact
 * list is expected. A separate test compares the numbers in a .def file with their entries.
 */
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
#define SHARED_REPORT_NUMBER(num, why) {num, why},
#include "Basic/SharedReportNumbers.def"
#undef SHARED_REPORT_NUMBER
};

// Gives text such as "First.def BadToken (-4005)", which serves both in the faults and as the
// record of a number's first user. entry.def must not be null.
std::string where(const ReportArea& area, const ReportEntry& entry) {
    return std::string(area.table) + " " + entry.name + " (" + std::to_string(entry.def->num) + ")";
}

std::string blocktext(const ReportBlock& block) {
    return std::to_string(block.low) + ".." + std::to_string(block.high);
}

// The faults of a set of tables, one line each.
std::vector<std::string> registryfaults(const std::vector<const ReportArea*>& areas) {
    std::vector<std::string> faults;
    // Shared by all the tables of one call, so a number repeated within a table is found as well
    // as one repeated across two.
    std::map<int32_t, std::string> firstuse;
    for (const ReportArea* area : areas) {
        for (size_t i = 0; i < area->numblocks; ++i) {
            const ReportBlock& block = area->blocks[i];
            // With negative numbers low is the one further from zero: {-4010, -4000} is a block,
            // {-4000, -4010} an empty one.
            if (block.low > block.high)
                faults.push_back(std::string(area->table) + " declares the empty block " + blocktext(block));
            if (block.low <= GeneralReportBlock_sy.high && GeneralReportBlock_sy.low <= block.high)
                faults.push_back(std::string(area->table) + " claims " + blocktext(block) +
                                 " of the general block");
        }
        for (size_t i = 0; i < area->numentries; ++i) {
            const ReportEntry& entry = area->entries[i];
            const int32_t num = entry.def->num;
            // Any table may use a number of the general block, though none may claim part of it as
            // its own.
            bool owned = GeneralReportBlock_sy.holds(num);
            for (size_t b = 0; b < area->numblocks; ++b) owned = owned || area->blocks[b].holds(num);
            if (!owned) faults.push_back(where(*area, entry) + " lies outside its area's blocks");
            // emplace leaves an existing key alone, so first stays at the earliest user and a
            // third use is reported against the first, not the second.
            auto [first, isnew] = firstuse.emplace(num, where(*area, entry));
            if (!isnew && !twotextnumbers.count(num))
                faults.push_back(where(*area, entry) + " takes the number of " + first->second);
        }
    }
    // Starting b at a + 1 visits each pair of tables once, so an overlap gives one line rather
    // than two. Blocks of the same table are not compared.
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
    // ADD_FAILURE does not stop the test, so one run lists every fault.
    for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

// The foundation writes the numbers of the errors that say findings are inconsistent, since
// their entries lie above it: each must be its entry's.
TEST(ReportRegistryTest, InconsistentFindingsNumbersAreTheirEntries) {
// Each line of the .def file becomes one comparison, and #entry prints the entry's name when the
// numbers differ.
#define INCONSISTENT_FINDINGS(number, entry) EXPECT_EQ(number, entry.num) << #entry;
#include "Basic/InconsistentFindings.def"
#undef INCONSISTENT_FINDINGS
}

// Small tables that break each rule, to see that each is named.
constexpr ReportDef badtoken{-4005, ERROR_SEV, "bad token"};
// Earns two faults: it repeats badtoken's number, and -4005 lies above -4008, the end of
// Second.def's nearer block.
constexpr ReportDef sametoken{-4005, WARNING_SEV, "bad token again"};
constexpr ReportDef stray{-4300, ERROR_SEV, "outside"};
constexpr ReportDef general{-2000, ERROR_SEV, "general"};
// Stands in both tables with no clash expected, so -1180 has to be among the shared numbers.
constexpr ReportDef twotexts{-1180, NOTICE_SEV, "one of two"};
constexpr ReportBlock firstblocks[] = {{-4010, -4000}, {-1180, -1180}};
// The first block meets First.def's in -4010..-4008; the second reaches into the general block.
constexpr ReportBlock secondblocks[] = {{-4020, -4008}, {-2100, -2000}};
constexpr ReportEntry firstentries[] = {{"BadToken", &badtoken}, {"General", &general}, {"TwoTexts", &twotexts}};
constexpr ReportEntry secondentries[] = {{"SameToken", &sametoken}, {"Stray", &stray}, {"TwoTexts", &twotexts}};
constexpr ReportArea first{"First.def", firstblocks, 2, firstentries, 3};
constexpr ReportArea second{"Second.def", secondblocks, 2, secondentries, 3};

TEST(ReportRegistryTest, EachBrokenRuleIsNamed) {
    const std::vector<std::string> faults = registryfaults({&first, &second});
    // The order is part of the check: table by table, blocks before entries, an entry's missing
    // block before its clash, and overlaps between tables last.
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
