// The type library's tables: function counts, ids by the numbering rule and the fixed ones,
// enumeration values, and help strings as clients read them.
#include "Win_Face/COMFace/TypeLib.h"

#include "Win_Face/COMFace/ComIds.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// The tables are compared by position, so moving an interface or inserting one in the middle fails
// here even if its contents are right.
TEST(TypeLibTest, InterfacesHoldTheirFunctionsInLibraryOrder) {
    const TypeLibrary& lib = TarvekTypeLibrary_fc();
    struct Count {
        const char* name;
        size_t functions;
    };
    // Each count is of function entries, and a property with both a get and a put has two of them.
    const Count counts[] = {{"IApplication", 16}, {"IStreamer", 1}, {"IBNet", 21}, {"IBNodes", 16},
                            {"IBNode", 63},       {"ISensitivity", 3}, {"ICondition", 6}};
    // Asserted rather than expected, since the loop below indexes seven entries and must not run
    // past a shorter list.
    ASSERT_EQ(lib.interfaces.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_STREQ(lib.interfaces[i].name, counts[i].name);
        EXPECT_EQ(lib.interfaces[i].functions.size(), counts[i].functions) << counts[i].name;
        // Only the first interface, IApplication, is not hidden.
        EXPECT_EQ(lib.interfaces[i].hidden, i != 0) << counts[i].name;
    }
    EXPECT_EQ(lib.classes.size(), 7u);
    EXPECT_TRUE(lib.classNamed("Application")->creatable);
    EXPECT_FALSE(lib.classNamed("Streamer")->creatable);
    EXPECT_EQ(lib.classWithId(comids_fc::CLSID_BNode)->interfaceName, std::string("IBNode"));
}

TEST(TypeLibTest, IdsFollowTheNumberingRule) {
    const TypeLibrary& lib = TarvekTypeLibrary_fc();
    struct Id {
        const char* interface;
        const char* member;
        int32_t id;
    };
    // The low word of an ordinary id is the function's zero-based position in its interface, with
    // puts counted too: IBNode holds 63 functions, and NewSensitivity has 0x3e, which is 62.
    // Inserting a function therefore shifts the ids after it. Nodes and Item have the fixed id 0,
    // automation's default member, and _NewEnum has -4, its enumerator.
    const Id ids[] = {
        {"IApplication", "Quit", 0x60020006},     {"IApplication", "NewBNet", 0x6002000f},
        {"IApplication", "Visible", 0x6002000c},  {"IBNet", "NewNodeList", 0x60020014},
        {"IBNet", "Nodes", 0},                    {"IBNet", "Compile", 0x60020011},
        {"IBNode", "Delete", 0x6002001a},         {"IBNode", "InputName", 0x60020010},
        {"IBNode", "title", 0x60020012},          {"IBNode", "NewSensitivity", 0x6002003e},
        {"IBNode", "CPTable", 0x60020026},        {"IBNodes", "Item", 0},
        {"IBNodes", "_NewEnum", -4},              {"IBNodes", "Count", 0x60020001},
        {"IBNodes", "Add", 0x60020004},           {"ICondition", "MostProbable", 0x60020005},
        {"IStreamer", "ReadBNet", 0x60020000},
    };
    for (const Id& c : ids) {
        std::optional<int32_t> id = idOfMember(*lib.interfaceNamed(c.interface), c.member);
        ASSERT_TRUE(id) << c.interface << "." << c.member;
        EXPECT_EQ(*id, c.id) << c.interface << "." << c.member;
    }
    // Every put shares its get's id.
    for (const InterfaceInfo& i : lib.interfaces)
        for (size_t k = 1; k < i.functions.size(); ++k)
            if (i.functions[k].access == Put) {
                // This also requires a put to stand directly after its get. The loop starts at 1
                // so that k - 1 exists.
                EXPECT_EQ(i.functions[k].id, i.functions[k - 1].id) << i.functions[k].name;
            }
}

TEST(TypeLibTest, EnumerationsAndHelpStringsAreAsClientsReadThem) {
    const TypeLibrary& lib = TarvekTypeLibrary_fc();
    ASSERT_EQ(lib.enums.size(), 6u);
    struct Member {
        size_t enumeration;
        const char* name;
        int32_t value;
    };
    // The first number is the enumeration's position in the library, so the order of the
    // enumerations is checked too.
    for (Member m : {Member{0, "NoCheck", 23}, Member{0, "CompleteCheck", 26}, Member{1, "AdversaryNode", 5},
                     Member{2, "VarianceMeasure", 256}, Member{3, "FirstCase", -15}, Member{4, "EveryState", -5},
                     Member{5, "NoFinding", -8}}) {
        bool found = false;
        // A missing name leaves found false, so it fails just as a wrong value does.
        for (const EnumMember& e : lib.enums[m.enumeration].members)
            if (std::string(e.name) == m.name) found = e.value == m.value;
        EXPECT_TRUE(found) << m.name;
    }
    // Help texts are matched letter for letter, so respelling "effect" here or "delimeter" below
    // in the library fails the test.
    EXPECT_NE(std::string(lib.classNamed("Sensitivity")->help).find("can effect another node"), std::string::npos);
    const InterfaceInfo& app = *lib.interfaceNamed("IApplication");
    EXPECT_NE(std::string(app.functions[7].help).find("as a delimeter"), std::string::npos);
    EXPECT_STRNE(app.functions[9].help, app.functions[10].help); // MissingDataChar's get and put differ
    // Functions are picked by position; the name check shows when an insertion has moved another
    // one to 22.
    const MemberInfo& center = lib.interfaceNamed("IBNode")->functions[22];
    EXPECT_STREQ(center.name, "VisualCenter");
    EXPECT_TRUE(center.params[0].optional);
    EXPECT_EQ(toUtf8(center.params[0].defaultValue.text), "V1");
}

} // namespace
