// The DXPress reader on a hand-written fixture of the format and on damaged variants:
// notes, titles, user fields, fault states, counts as CPTs, a deterministic table as a
// function table, a ci relation as a noisy-max equation, names found by the text that made
// each node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/File.h"
#include "Basic/SpecialVals.h"
#include "Bn/api/NodeEqnApi.h"
#include "Bn/io/foreign/DXPressNet.h"
#include "Face/Display.h"
#include "NetModel/UserFields.h"
#include "support/ForeignReads.h"
#include "support/NetText.h"

namespace {

std::string Field(const bnode* node, const char* name) {
    const userfield* field = node->fields.UserFieldNamed_bn(name);
    return field ? std::string(field->data) : "<none>";
}

std::string Fixture() { return ReadWholeFile(std::string(TARVEK_FIXTURES_DIR) + "/foreign/car.dxp"); }

TEST_F(ForeignReadTest, DxpressFixtureReads) {
    ResetCondenseQuestion_bn();
    ASSERT_NE(ReadText(Fixture(), "car.dxp", DXP_FILETYPE), nullptr);
    EXPECT_TRUE(Has(-4047));            // "colour": not a kb field
    EXPECT_TRUE(Has(-4078));            // Gauge: one value too few
    EXPECT_STREQ(net->comment, "A car that won't start");
    const bnode* bv = Node("Battery_Voltage");
    ASSERT_NE(bv, nullptr);
    EXPECT_STREQ(bv->title, "Battery voltage");
    ASSERT_EQ(bv->var.numstates, 2);
    EXPECT_STREQ(bv->var.states[1], "too_low");
    EXPECT_NE(std::string(bv->comment).find("\nState ok: fine\n"), std::string::npos);
    EXPECT_NEAR(bv->rel.probs.table[0], 0.9, 1e-6);
    EXPECT_EQ(Field(bv, "group"), "electrical");
    EXPECT_EQ(Field(bv, "cost"), "12.5");
    EXPECT_EQ(Field(bv, "observable"), "true");
    EXPECT_EQ(Field(bv, "mandatory"), "false");
    EXPECT_EQ(Field(bv, "fault_states"), "1");
    EXPECT_EQ(Field(Node("Gauge"), "fault_states"), "1, 3, 4");
    const bnode* lights = Node("Lights");
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->preds.count, 1);
    EXPECT_EQ(lights->preds.items[0], bv);
    EXPECT_NE(lights->rel.functable, nullptr);  // deterministic: a function table too
    const bnode* gauge = Node("Gauge");
    ASSERT_NE(gauge, nullptr);
    EXPECT_FALSE(gauge->rel.probs.IsAllocated());  // the short table was not set
    const bnode* starts = Node("Starts");
    ASSERT_NE(starts, nullptr);
    EXPECT_EQ(starts->preds.count, 2);
    EXPECT_NE(starts->rel.equation, nullptr);
}

TEST_F(ForeignReadTest, DxpressDamagedFilesKeepWhatWasRead) {
    const std::string whole = Fixture();
    for (size_t cut = 7; cut < whole.size(); cut += whole.size() / 9) {
        ASSERT_NE(ReadText(whole.substr(0, cut), "cut.dxp", DXP_FILETYPE), nullptr) << cut;
    }
    ReadText("dialectic network X nodes { standard A { type: liquid[2]; bogus: 1; }; }", "bad.dxp", DXP_FILETYPE);
    EXPECT_TRUE(Has(-4086));
    EXPECT_TRUE(Has(-4062));
    EXPECT_TRUE(Has(-4066));
    ReadText("diagnostic network X nodes { standard A { type: discrete[0] = { }; }; }", "bad.dxp", DXP_FILETYPE);
    EXPECT_TRUE(Has(-1167));
    ReadText("diagnostic network X nodes { standard A { type: discrete[1] = { standard { name: \"x\"; } "
             "standard { name: \"y\"; } }; }; } network { standard B () { }; }",
             "bad.dxp", DXP_FILETYPE);
    EXPECT_TRUE(Has(-4107));
    EXPECT_TRUE(Has(-4082));
}

// Two names with one legal form: two nodes, the second named uniquely.
TEST_F(ForeignReadTest, DxpressNamesWithOneLegalFormMakeTwoNodes) {
    ReadText("diagnostic network X nodes { standard \"a b\" { }; standard \"a-b\" { }; }", "two.dxp", DXP_FILETYPE);
    EXPECT_EQ(net->nodes.count, 2);
    ASSERT_NE(Node("a_b"), nullptr);
    EXPECT_STREQ(Node("a_b")->title, "a b");
}

// Names of one legal form in either order: each relation and parent list names the node
// made from its own text.
TEST_F(ForeignReadTest, DxpressNamesOfOneLegalFormAreTheirOwnNodes) {
    const auto node = [](const char* name, const char* one, const char* two) {
        return std::string("  standard \"") + name + "\" { type: discrete[2] = { standard { name: \"" + one +
               "\"; } standard { name: \"" + two + "\"; } }; }\n";
    };
    for (const SameLegalNameCase& c : SAME_LEGAL_NAMES) {
        const std::string a = node(c.a, "lo", "hi"), b = node(c.b, "lo", "hi");
        ReadText("diagnostic network X\nnodes {\n" + (c.bfirst ? b + a : a + b) + node("C", "no", "yes") +
                     "}\nnetwork {\n"
                     "  standard \"" + c.a + "\" () { prob: { (; 2, 8; }; };\n"
                     "  standard C (\"" + c.b + "\") { prob: { (lo; 9, 1; (hi; 3, 7; }; };\n"
                     "  standard \"" + c.b + "\" () { prob: { (; 6, 4; }; };\n}\n",
                 "same.dxp", DXP_FILETYPE);
        ExpectEachNameItsOwnNode(c);
    }
}

// S is the noisy max of a leak and its parents A and B, each a distribution over S's
// states; T has one parent. Worked by hand, P(S = yes) is the product of each active
// distribution's P(yes): 0.99 x (1 or 0.2) x (1 or 0.3).
const char* const CI_NET = R"(diagnostic network X
nodes {
  standard A { type: discrete[2] = { standard { name: "ok"; } fault { name: "low"; } }; }
  standard B { type: discrete[2] = { standard { name: "on"; } standard { name: "off"; } }; }
  standard S { class: ci; classtype: max; type: discrete[2] = { standard { name: "yes"; } fault { name: "no"; } }; }
  standard T { class: ci; classtype: max; type: discrete[2] = { standard { name: "yes"; } fault { name: "no"; } }; }
}
network {
  standard A () { prob: { (; 1, 1; }; }
  standard B () { prob: { (; 1, 1; }; }
  ci S ("A", "B") { leak: () (none; 0.99, 0.01; (a ok; 1, 0; (a low; 0.2, 0.8; (on; 1, 0; (off; 0.3, 0.7; }
  ci T ("A") { leak: () (none; 1, 0; (ok; 1, 0; (low; 0.5, 0.5; }
}
)";

TEST_F(ForeignReadTest, CiRelationsAreTheNoisyMaxWorkedByHand) {
    ResetCondenseQuestion_bn();
    ShowMessages(true);
    display.ScriptAnswers({DisplayAnswer_fc::Yes});
    ASSERT_NE(ReadText(CI_NET, "ci.dxp", DXP_FILETYPE), nullptr);
    ExpectNoErrors();
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);  // once for both relations
    bnode* s = Node("S");
    ASSERT_NE(s->rel.equation, nullptr);
    // Condensed: the rows that leave the output at its first state are left out.
    EXPECT_EQ(std::string(s->rel.equation).find("== ok"), std::string::npos);
    EXPECT_NE(std::string(s->rel.equation).find("== low"), std::string::npos);
    EquationToTable_bn(s, 1, 0, 0);
    ASSERT_TRUE(s->rel.probs.IsAllocated());
    const double yes[] = {0.99, 0.99 * 0.3, 0.99 * 0.2, 0.99 * 0.2 * 0.3};  // (ok on) (ok off) (low on) (low off)
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(s->rel.probs.table[2 * r] * s->rel.probs.factor, yes[r], 1e-6) << r;
        EXPECT_NEAR(s->rel.probs.table[2 * r + 1] * s->rel.probs.factor, 1 - yes[r], 1e-6) << r;
    }

    // A later file in the same run is not asked again, and keeps the answer.
    ASSERT_NE(ReadText(CI_NET, "again.dxp", DXP_FILETYPE), nullptr);
    EXPECT_EQ(display.CountOf(DisplayKind_fc::YesNo), 1);
    EXPECT_EQ(std::string(Node("S")->rel.equation).find("== ok"), std::string::npos);
    ResetCondenseQuestion_bn();
}

// A number the tables cannot hold is refused with its line, in a standard table and among
// ci parameters alike, and the node keeps no table made of it; the largest float is a count.
TEST_F(ForeignReadTest, DxpressNumbersPastTheFloatRangeAreRefused) {
    const char* const head = "diagnostic network N\nnodes {\n  standard A {\n"
                             "    type: discrete[2] = { standard { name: \"ok\"; } fault { name: \"low\"; } };\n"
                             "  };\n}\nnetwork {\n";
    const struct {
        const char* relation;
        bool refused;
    } cases[] = {
        {"  standard A () { prob: { (; 1e39, 1; }; };\n", true},
        {"  standard A () { prob: { (; 1, -1e39; }; };\n", true},
        {"  ci A () { leak: () (none; 1e39, 0; };\n", true},
        {"  standard A () { prob: { (; 3.4e38, 1; }; };\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relation);
        ResetCondenseQuestion_bn();
        ASSERT_NE(ReadText(std::string(head) + c.relation + "}\n", "range.dxp", DXP_FILETYPE), nullptr);
        const bnode* a = Node("A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Has(-4030), c.refused);
        if (c.refused) {
            EXPECT_NE(TextOf(-4030).find("line 8"), std::string::npos) << TextOf(-4030);
            EXPECT_FALSE(a->rel.probs.IsAllocated());
            EXPECT_EQ(a->rel.equation, nullptr);
        } else {
            ExpectNoErrors();
            ASSERT_TRUE(a->rel.probs.IsAllocated());
            EXPECT_NEAR(a->rel.probs.table[0] * a->rel.probs.factor, 1.0, 1e-6);
        }
    }
}

// The special number words are no counts either: a table that takes them holds only
// probabilities or undefined entries, and the net saves as text.
TEST_F(ForeignReadTest, DxpressSpecialNumbersGiveNoTableOfNonNumbers) {
    for (const char* word : {"inf", "-inf", "undef", "?", "x", "*"}) {
        SCOPED_TRACE(word);
        ASSERT_NE(ReadText(std::string("diagnostic network N nodes { standard A { type: discrete[2] = { standard { "
                                       "name: \"ok\"; } standard { name: \"low\"; } }; }; } network { standard A () "
                                       "{ prob: { (; ") + word + ", 1; }; }; }",
                           "special.dxp", DXP_FILETYPE),
                  nullptr);
        const bnode* a = Node("A");
        ASSERT_NE(a, nullptr);
        for (int32_t i = 0; a->rel.probs.IsAllocated() && i < a->rel.probs.size; ++i) {
            const float p = a->rel.probs.table[i];
            EXPECT_TRUE(p == UNDEF_FLT || (p >= 0 && p <= 1)) << i << " " << p;
        }
        EXPECT_FALSE(NetText(net, env).empty());
    }
}

// The reader gives one net whatever its source: from memory, or from the open file as larger
// files are read. An "=3D" that a block did not expect is put back whole, so that the next
// reading meets the same '=' from either source.
TEST_F(ForeignReadTest, DxpressReadsTheSameNetFromMemoryAndFromTheFile) {
    const char* const texts[] = {
        "}nodes=3Dstandard",
        "diagnostic network X nodes =3D { standard A { name =3D \"a\"; }; standard B =3D { }; }",
        "diagnostic network X nodes { standard A { type: discrete[2] =3D =3D { standard { name=3D\"x\"; } "
        "standard { name: \"y\"; } }; }; } network { standard A () { prob =3D =3D { (; 1, 3; }; }; }",
    };
    const int64_t limit = ForeignMemSourceLimit_bn;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        std::vector<std::string> nodes[2];
        std::vector<int32_t> numbers[2];
        for (int source = 0; source < 2; ++source) {
            ForeignMemSourceLimit_bn = source == 0 ? limit : 0;
            ReadText(text, "same.dxp", DXP_FILETYPE);
            ForeignMemSourceLimit_bn = limit;
            ASSERT_NE(net, nullptr);
            for (int32_t i = 0; i < net->nodes.count; ++i) {
                const bnode* node = net->nodes.items[i];
                std::string names = node->var.name;
                for (int32_t s = 0; node->var.states && s < node->var.numstates; ++s)
                    names += std::string(" ") + (node->var.states[s] ? node->var.states[s] : "");
                nodes[source].push_back(names);
            }
            numbers[source] = Numbers();
        }
        EXPECT_EQ(nodes[0], nodes[1]);
        EXPECT_EQ(numbers[0], numbers[1]);
    }
    ReadText(texts[0], "same.dxp", DXP_FILETYPE);
    ASSERT_EQ(net->nodes.count, 1);
    EXPECT_STREQ(net->nodes.items[0]->var.name, "Node");
}

}  // namespace
