/*
 * Runs the net and node argument checks at the four checking levels and compares both the answer
 * and the report. Faults that leave nothing usable, such as null or a deleted record, are refused
 * at every level and reported from QuickCheck up; a link environment is refused only from
 * QuickCheck up, and only where the caller does not accept it. Placeholder nodes depend on the
 * caller too, either through an argument or through the name of the API function in progress.
 */
#include "Bn/env/NetChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "support/ApiFixture.h"
#include "support/TestNets.h"

namespace {

class NetChecksTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        InitBNUtils_bn(true);
        // Copied only after the fixture has set env up, so the link record differs from a good
        // environment in isappl alone.
        link = *env;
        link.isappl = true;
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, while the environment still exists.
        InitBNUtils_bn(false);
        ApiFixture::TearDown();
    }

    // Whether the check passed and the number of the error it showed (0 for none).
    template <typename Check> std::pair<bool, int32_t> Run(CheckingLevel level, Check&& check) {
        ArgumentChecking_pz(level, env);
        // Reports pile up on env over the cases, so an error counts as shown only if the last
        // report is a different one than before the check. The level goes back to RegularCheck
        // whatever level was asked for.
        rept* before = lasterror_sy(env);
        bool passed = check();
        rept* after = lasterror_sy(env);
        ArgumentChecking_pz(RegularCheck, env);
        return {passed, after != before && after ? after->number : 0};
    }

    environ_pz link;
};

const CheckingLevel LEVELS[] = {NoCheck, QuickCheck, RegularCheck, CompleteCheck};

TEST_F(NetChecksTest, NetsByLevel) {
    TestNet good(env);
    TestNet remote(env);
    // The net is made in env and only then pointed at the link record. That record is a member of
    // the fixture, so it outlives the nets local to a test.
    remote.net->env = &link;
    bnet deleted;
    deleted.type = DELETED_TYPE;

    struct Case {
        const char* what;
        const bnet* net;
        LinkUse_pz use;
        int32_t error;  // from QuickCheck up; below it the same refusal is silent
        bool refusedsilently;
    } cases[] = {
        {"NULL", nullptr, LOCAL_USE_ONLY, -5104, true},
        {"deleted", &deleted, LOCAL_USE_ONLY, -5143, true},
        {"link", remote.net, LOCAL_USE_ONLY, -5149, false},
        {"link accepted", remote.net, LINK_USE_ACCEPTED, 0, false},
        {"good", good.net, LOCAL_USE_ONLY, 0, false},
    };
    for (const Case& c : cases)
        for (CheckingLevel level : LEVELS) {
            auto [passed, shown] = Run(level, [&] { return CheckNetPassed_pz(c.net, c.use); });
            bool checked = level >= QuickCheck;
            // Example: the link net has error -5149 and refusedsilently false, so it passes at
            // NoCheck and fails with -5149 from QuickCheck up. The null net fails at NoCheck too,
            // but then the number shown is 0.
            bool fails = checked ? c.error != 0 : c.refusedsilently;
            EXPECT_EQ(passed, !fails) << c.what << " at " << level;
            EXPECT_EQ(shown, checked ? c.error : 0) << c.what << " at " << level;
        }
}

TEST_F(NetChecksTest, NodesByLevelAndPlaceholderUse) {
    TestNet t(env);
    bnode* node = t.Node("A");
    bnode* stub = t.Stub("S");
    TestNet remote(env);
    remote.net->env = &link;
    bnode* remotenode = remote.Node("R");
    // In no net: no environment to refuse; named, since the complete check asks for a name.
    bnode* loose = NewBNode_bn(nullptr, newstr_ut("Loose"));
    // A node built on the stack with only its type spoiled. Placeholders are accepted in its case,
    // so the refusal must come from the type.
    bnode deleted;
    deleted.type = DELETED_TYPE;

    struct Case {
        const char* what;
        const bnode* node;
        StubUse_pz stubs;
        LinkUse_pz use;
        int32_t error;
        bool refusedsilently;
    } cases[] = {
        {"NULL", nullptr, REAL_NODE_ONLY, LOCAL_USE_ONLY, -5105, true},
        {"placeholder", stub, REAL_NODE_ONLY, LOCAL_USE_ONLY, -5138, true},
        {"placeholder accepted", stub, STUB_ACCEPTED, LOCAL_USE_ONLY, 0, false},
        {"deleted", &deleted, STUB_ACCEPTED, LOCAL_USE_ONLY, -5144, true},
        {"link", remotenode, REAL_NODE_ONLY, LOCAL_USE_ONLY, -5150, false},
        {"link accepted", remotenode, REAL_NODE_ONLY, LINK_USE_ACCEPTED, 0, false},
        {"good", node, REAL_NODE_ONLY, LOCAL_USE_ONLY, 0, false},
        {"no net", loose, REAL_NODE_ONLY, LOCAL_USE_ONLY, 0, false},
    };
    for (const Case& c : cases)
        for (CheckingLevel level : LEVELS) {
            auto [passed, shown] =
                Run(level, [&] { return CheckNodePassed_pz(c.node, c.stubs, c.use); });
            bool checked = level >= QuickCheck;
            bool fails = checked ? c.error != 0 : c.refusedsilently;
            EXPECT_EQ(passed, !fails) << c.what << " at " << level;
            EXPECT_EQ(shown, checked ? c.error : 0) << c.what << " at " << level;
        }
    // It belongs to no net, so no net would free it.
    DeleteBNode_bn(loose);
}

TEST_F(NetChecksTest, TheFunctionInProgressSaysWhetherAPlaceholderIsTaken) {
    TestNet t(env);
    bnode* stub = t.Stub("S");
    const char* takers[] = {"GetNodeDiscrete_bn",     "GetNodeKind_bn",      "GetNodeLevel_bn",
                            "GetNodeName_bn",         "GetNodeNet_bn",       "GetNodeNumberStates_bn",
                            "GetNodeStateName_bn",    "GetNodeStateTitle_bn", "StateNamed_bn",
                            "GetState_bn",            "SetState_bn"};
    for (const char* name : takers) {
        EXPECT_TRUE(AcceptsStubNode_pz(name)) << name;
        // The node check gets no word on placeholders here, so it must go by the name that
        // ApiCall_bn has put in progress.
        bool passed = ApiCall_bn<bool>(name, LIGHT_FRAME, false, [] { return true; },
                                       [&] { return CheckNodePassed_pz(stub); });
        EXPECT_TRUE(passed) << name;
    }
    // The last name differs from an accepted one only in case, so the match has to be exact.
    for (const char* name : {"SetNodeName_bn", "GetNodeBeliefs_bn", "getnodename_bn"})
        EXPECT_FALSE(AcceptsStubNode_pz(name)) << name;
    EXPECT_FALSE(AcceptsStubNode_pz(nullptr));

    rept* before = lasterror_sy(env);
    // The same check inside a function that is not on the list. The placeholder is now refused,
    // and the report carries the name of the outer function.
    bool passed = ApiCall_bn<bool>("SetNodeName_bn", FULL_FRAME, false, [] { return true; },
                                   [&] { return CheckNodePassed_pz(stub); });
    EXPECT_FALSE(passed);
    rept* after = lasterror_sy(env);
    ASSERT_NE(after, before);
    EXPECT_EQ(after->number, -5138);
    EXPECT_STREQ(after->apiname, "SetNodeName_bn");
}

}  // namespace
