// The reports listed for each automation member: one row for every member of the type
// library and none for a member it lacks, and refusals the members really answer found
// among their rows' reports.
#include "Win_Face/COMFace/MemberReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Bn/env/TarvekReports.h"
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
            if (std::string(f.name) == row.member && f.access == row.access) return true;
    }
    return false;
}

TEST(MemberReportsTest, EveryMemberOfTheLibraryHasOneRowAndEveryRowAMember) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    for (const pf::ClassInfo& c : library.classes) {
        const pf::InterfaceInfo* i = library.interfaceNamed(c.interfaceName);
        ASSERT_NE(i, nullptr) << c.name;
        for (const pf::MemberInfo& f : i->functions)
            EXPECT_NE(AutomationMemberReportsOf_fc(c.name, f.name, f.access), nullptr) << c.name << "." << f.name;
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

// A member that takes a name answers no name (the empty argument, a null text) and the empty
// name with the reports its row lists: each member of the library is called with each of its
// text arguments left empty and then "", the others given plain values.
TEST_F(MemberRefusalsTest, AMemberThatRefusesAnEmptyNameListsThatReport) {
    const pf::TypeLibrary& library = TarvekTypeLibrary_fc();
    const int32_t names[] = {tarvekreport::NullName.num, tarvekreport::EmptyName.num};
    int32_t nets = 0;
    for (const pf::ClassInfo& c : library.classes) {
        const pf::InterfaceInfo* i = library.interfaceNamed(c.interfaceName);
        for (const pf::MemberInfo& f : i->functions) {
            for (size_t k = 0; k < f.params.size(); ++k) {
                if (f.params[k].type.kind != pf::Kind::Text) continue;
                for (pf::Value empty : {pf::Value(), pf::Value::utf8("")}) {
                    std::vector<pf::Value> args;
                    for (const pf::ParamInfo& p : f.params)
                        args.push_back(p.type.kind == pf::Kind::Text ? pf::Value::utf8("x") : pf::Value::int32(0));
                    args[k] = empty;
                    pf::ObjectRef net = newnet(("Names" + std::to_string(++nets)).c_str());
                    pf::ObjectRef object = std::string(c.name) == "Application" ? app
                                           : std::string(c.name) == "BNet"      ? net
                                           : std::string(c.name) == "BNode"     ? newnode(net, "A", 2)
                                                                                : pf::ObjectRef();
                    if (!object) continue;
                    const uint32_t answered = code(object, f.name, f.access, args);
                    const MemberReports_fc* row = AutomationMemberReportsOf_fc(c.name, f.name, f.access);
                    for (int32_t number : names) {
                        if (answered != report(number)) continue;
                        EXPECT_TRUE(std::any_of(row->reports.begin(), row->reports.end(),
                                                [&](const ReportDef* r) { return r->num == number; }))
                            << c.name << "." << f.name << " answers " << number << " but does not list it";
                    }
                }
            }
        }
    }
}

}  // namespace
