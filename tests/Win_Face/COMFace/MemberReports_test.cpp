// The reports listed for each automation member: one row for every member of the type
// library and none for a member it lacks, and refusals the members really answer found
// among their rows' reports.
#include "Win_Face/COMFace/MemberReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Win_Face/COMFace/TypeLib.h"
#include "support/ComMembersFixture.h"

namespace pf = platform;
using pf::Get;
using pf::Method;
using pf::Put;

namespace {

bool libraryHas(const MemberReports_fc& row) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    for (const pf::ClassInfo& c : library.classes) {
        if (std::string(c.name) != row.className) continue;
        const pf::InterfaceInfo* i = library.interfaceNamed(c.interfaceName);
        if (!i) continue;
        for (const pf::MemberInfo& f : i->functions)
            if (!f.restricted && std::string(f.name) == row.member && f.access == row.access) return true;
    }
    return false;
}

TEST(MemberReportsTest, EveryMemberOfTheLibraryHasOneRowAndEveryRowAMember) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    for (const pf::ClassInfo& c : library.classes) {
        const pf::InterfaceInfo* i = library.interfaceNamed(c.interfaceName);
        ASSERT_NE(i, nullptr) << c.name;
        for (const pf::MemberInfo& f : i->functions) {
            if (f.restricted) continue;
            EXPECT_NE(AutomationMemberReportsOf_fc(c.name, f.name, f.access), nullptr) << c.name << "." << f.name;
        }
    }
    for (const MemberReports_fc& row : AutomationMemberReports_fc()) {
        EXPECT_TRUE(libraryHas(row)) << row.className << "." << row.member;
        EXPECT_EQ(AutomationMemberReportsOf_fc(row.className, row.member, row.access), &row)
            << row.className << "." << row.member << " has two rows";
    }
}

class MemberRefusalsTest : public ComMembersFixture {};

// A refusal of each kind a row is made of: the object's arguments converted by automation,
// the programming interface's shared checks and an entry point's own.
TEST_F(MemberRefusalsTest, WhatAMemberAnswersIsAmongItsRowsReports) {
    pf::ObjectRef net = newnet("Refusals");
    pf::ObjectRef node = newnode(net, "A", 2);
    pf::ObjectRef nodes = get(net, "Nodes").object;
    const struct Case {
        pf::ObjectRef object;
        const char* className;
        const char* member;
        uint8_t access;
        std::vector<pf::Value> args;
        int32_t number;
    } cases[] = {
        {app, "Application", "CaseFileDelimChar", Put, {pf::Value::utf8("x")}, -5574},
        {net, "BNet", "NewNode", Method, {pf::Value::utf8("B"), pf::Value::int32(-1), pf::Value::int32(0)}, -5513},
        {node, "BNode", "EnterFinding", Method, {pf::Value::utf8("nosuch")}, -5301},
        {node, "BNode", "Kind", Put, {pf::Value::int32(4)}, -5505},
        {node, "BNode", "GetStateNumber", Method, {pf::Value::utf8("")}, -5142},
        {node, "BNode", "FadeCPTable", Method, {pf::Value::real8(2)}, -5516},
        // A flag that must be 0 or 1 is refused given 10, not taken as true.
        {node, "BNode", "EquationToTable", Method, {pf::Value::int32(10), pf::Value::int32(10), pf::Value::int32(0)},
         -5573},
        {nodes, "BNodes", "Add", Method, {pf::Value::objectOf(node)}, -5347},
        {nodes, "BNodes", "Item", Get, {pf::Value::int32(5)}, -5212},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code(c.object, c.member, c.access, c.args), report(c.number)) << c.member;
        const MemberReports_fc* row = AutomationMemberReportsOf_fc(c.className, c.member, c.access);
        ASSERT_NE(row, nullptr) << c.member;
        EXPECT_TRUE(std::any_of(row->reports.begin(), row->reports.end(),
                                [&](const ReportDef* report) { return report->num == c.number; }))
            << c.className << "." << c.member << " does not list " << c.number;
    }
}

}  // namespace
