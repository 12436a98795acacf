// Noisy-Or and NoisyMaxTable texts: exact texts of small hand-made nodes, the parameter
// table's size and defaults, the texts read back by the equation parser and evaluated row
// by row against the tables worked out from the parameters by enumeration, and the
// Noisy-Or parameters read back from a parsed equation.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/edit/NewNodes.h"
#include "Bn/edit/NodeGroupOps.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/StateEdits.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/NoisyEqnText.h"
#include "Bn/equations/ProbEqnText.h"
#include "NetModel/expr/ProbFunc.h"
#include "support/ApiFixture.h"
#include "support/EqnParseFixture.h"
#include "support/HandNodes.h"
#include "support/StateSnapshot.h"

namespace {

// The node's equation evaluated with the node in `state` and the parents in `parentstates`,
// each slot's value fed to its argument through the node's map (slot i to argument i
// without one).
double EquationRow(const bnode* node, eqncontext* context, int32_t state, const std::vector<int32_t>& parentstates) {
    std::vector<double> args(static_cast<size_t>(node->rel.pfunc->fcn->numargs), 0);
    for (int32_t slot = 0; slot < node->preds_self.num(); ++slot) {
        const int32_t a = node->rel.argmap ? node->rel.argmap[slot] : slot;
        if (a >= 0) args[static_cast<size_t>(a)] = slot < node->preds.num() ? parentstates[static_cast<size_t>(slot)] : state;
    }
    double result = 0;
    EvalProbEqnRow_pz(node->rel.pfunc, context, args.data(), &result);
    return result;
}

// The chance that the largest of independent draws from the rows (each over numstates
// states) is each state.
std::vector<double> MaxOfDraws(const std::vector<const double*>& rows, int32_t numstates) {
    std::vector<double> chance(static_cast<size_t>(numstates), 0);
    std::vector<int32_t> pick(rows.size(), 0);
    for (;;) {
        double p = 1;
        int32_t largest = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            p *= rows[r][pick[r]];
            largest = std::max(largest, pick[r]);
        }
        chance[static_cast<size_t>(largest)] += p;
        size_t r = 0;
        while (r < rows.size() && ++pick[r] == numstates) pick[r++] = 0;
        if (r == rows.size()) break;
    }
    return chance;
}

class NoisyEqnTextTest : public EqnParseFixture {
  protected:
    void TearDown() override {
        for (bnode* node : bound_) {
            FreePFunc(node->rel.pfunc);
            freemem_ut(node->rel.argmap);
            node->rel.pfunc = nullptr;
            node->rel.argmap = nullptr;
            node->rel.inputs = nullptr;
        }
        EqnParseFixture::TearDown();
    }

    // Rain (false, true) with parents Cloud (no, yes; link name "cl") and Wind (false,
    // true).
    bnode* RainNode() {
        bnode* cloud = nodes.Make("Cloud", {"no", "yes"});
        bnode* wind = nodes.Make("Wind", {"false", "true"});
        bnode* rain = nodes.Make("Rain", {"false", "true"});
        nodes.Parents(rain, {cloud, wind});
        rain->rel.inputs = linknames_;
        bound_.push_back(rain);
        return rain;
    }

    // Level (lo, mid, hi) with parents Cloud (no, yes) and Temp (cold, warm, hot).
    bnode* LevelNode() {
        bnode* cloud = nodes.Make("Cloud", {"no", "yes"});
        bnode* temp = nodes.Make("Temp", {"cold", "warm", "hot"});
        bnode* level = nodes.Make("Level", {"lo", "mid", "hi"});
        nodes.Parents(level, {cloud, temp});
        bound_.push_back(level);
        return level;
    }

    // Parses text as the node's equation, its inputs the node's slots, and keeps it in
    // the node with the map from slots to arguments.
    pfunc* Bind(bnode* node, const char* text) {
        for (int32_t slot = 0; slot < node->preds_self.num(); ++slot) {
            Variable v = node->preds_self[slot]->var;
            v.name = const_cast<char*>(PredName_bn(slot, node));
            v.borrowed = true;
            VarInfos_pz.append(v);
        }
        pfunc* pf = nullptr;
        const char* end = nullptr;
        rept* error = ParseProbEquation_pz(text, context, &pf, &end);
        VarInfos_pz.clear();
        EXPECT_EQ(error, nullptr) << text << ": " << (error ? error->text : "");
        if (!pf) return nullptr;
        EXPECT_TRUE(isblankstr_ut(end)) << end;
        FreePFunc(node->rel.pfunc);
        freemem_ut(node->rel.argmap);
        node->rel.pfunc = pf;
        node->rel.argmap = newarray_ut<int32_t>(static_cast<size_t>(node->preds_self.num()));
        for (int32_t slot = 0; slot < node->preds_self.num(); ++slot) {
            node->rel.argmap[slot] = -1;
            for (int32_t a = 0; a < pf->fcn->numargs; ++a)
                if (std::string(pf->fcn->args[a].name) == PredName_bn(slot, node)) node->rel.argmap[slot] = a;
        }
        return pf;
    }

    double Row(const bnode* node, int32_t state, const std::vector<int32_t>& parentstates) {
        return EquationRow(node, context, state, parentstates);
    }

    static std::string Text(CharBuf& buf) { return buf.c_str(); }

    HandNodes nodes;
    std::vector<bnode*> bound_;  // nodes whose parsed equations the fixture frees

  private:
    char* linknames_[2] = {const_cast<char*>("cl"), nullptr};
};

TEST_F(NoisyEqnTextTest, TableSizeAndDefaults) {
    bnode* two = nodes.Make("two", {"a", "b"});
    bnode* four = nodes.Make("four", {"a", "b", "c", "d"});
    bnode* x = nodes.Make("x", {"s0", "s1", "s2"});
    nodes.Parents(x, {two, four});
    ASSERT_EQ(NumCIParams_pz(x), 21u);
    std::vector<double> table(21, 0.5);
    SetDefaultCIParams_pz(x, table.data());
    for (size_t j = 0; j < table.size(); ++j) EXPECT_EQ(table[j], j % 3 == 0 ? 1.0 : 0.0) << j;
    EXPECT_EQ(NoisyMaxTextSize_pz(x), 7u * (3 * 31 + 74) + 2 * 32 + 100);

    bnode* lone = nodes.Make("lone", {"a", "b"});
    nodes.Parents(lone, {});
    EXPECT_EQ(NumCIParams_pz(lone), 2u);
}

TEST_F(NoisyEqnTextTest, HeadsForPresentInputs) {
    bnode* rain = RainNode();
    CharBuf buf;
    WriteEqnHeader_pz(rain, 'P', &buf);
    EXPECT_EQ(Text(buf), "P (Rain | cl, Wind)");
    buf.clear();
    WriteEqnHeader_pz(rain, 'p', &buf);
    EXPECT_EQ(Text(buf), "p (Rain | cl, Wind)");
    buf.clear();
    WriteEqnHeader_pz(rain, 'f', &buf);
    EXPECT_EQ(Text(buf), "Rain (cl, Wind)");

    bnode* lone = nodes.Make("lone", {"a", "b"});
    nodes.Parents(lone, {});
    buf.clear();
    WriteEqnHeader_pz(lone, 'P', &buf);
    EXPECT_EQ(Text(buf), "P (lone | )");
}

TEST_F(NoisyEqnTextTest, NoisyOrText) {
    bnode* rain = RainNode();
    const double params[] = {0.1, 0.8, 0.25};
    CharBuf buf;
    FormatNoisyOrEqn_pz(rain, params, &buf);
    EXPECT_EQ(Text(buf),
              "P (Rain | cl, Wind) = \n"
              "NoisyOrDist (Rain, 0.1,\n"
              "   cl, 0.8,\n"
              "   Wind, 0.25)\n");

    bnode* lone = nodes.Make("lone", {"false", "true"});
    nodes.Parents(lone, {});
    buf.clear();
    FormatNoisyOrEqn_pz(lone, params, &buf);
    EXPECT_EQ(Text(buf), "P (lone | ) = \nNoisyOrDist (lone, 0.1)\n");
}

TEST_F(NoisyEqnTextTest, NoisyOrTextEvaluatesToItsTable) {
    bnode* rain = RainNode();
    const double params[] = {0.1, 0.8, 0.25};
    CharBuf buf;
    FormatNoisyOrEqn_pz(rain, params, &buf);
    ASSERT_NE(Bind(rain, buf.c_str()), nullptr);
    for (int32_t cloud = 0; cloud < 2; ++cloud) {
        for (int32_t wind = 0; wind < 2; ++wind) {
            const double off = (1 - params[0]) * (cloud ? 1 - params[1] : 1) * (wind ? 1 - params[2] : 1);
            EXPECT_NEAR(Row(rain, 0, {cloud, wind}), off, 1e-12) << cloud << wind;
            EXPECT_NEAR(Row(rain, 1, {cloud, wind}), 1 - off, 1e-12) << cloud << wind;
        }
    }
}

TEST_F(NoisyEqnTextTest, NoisyMaxTableTexts) {
    bnode* cloud = nodes.Make("Cloud", {"no", "yes"});
    bnode* x = nodes.Make("x", {"lo", "hi"});
    nodes.Parents(x, {cloud});
    // Leak row, then Cloud = no, Cloud = yes.
    const double table[] = {1, 0, 1, 0, 0.125, 0.875};
    CharBuf buf;
    FormatNoisyMaxTableEqn_pz(x, table, &buf, true, false);
    EXPECT_EQ(Text(buf),
              "P (x | Cloud) = \n"
              "NoisyMaxTableDist (x,  2,\n"
              "\n"
              "   1,     0,          Cloud == no,\n"
              "   0.125, 0.875,      Cloud == yes,\n"
              "\n"
              "   1,     0,          true)");

    // Skipping defaults leaves out Cloud = no but never the leak, whose first value is 1
    // too; without the head the call stands alone.
    buf.clear();
    FormatNoisyMaxTableEqn_pz(x, table, &buf, false, true);
    EXPECT_EQ(Text(buf),
              "NoisyMaxTableDist (x,  2,\n"
              "\n"
              "   0.125, 0.875,      Cloud == yes,\n"
              "\n"
              "   1,     0,          true)");

    // A value wider than its column gets no blanks.
    const double wide[] = {0.123457, 0.876543, 1, 0, 1, 0};
    buf.clear();
    FormatNoisyMaxTableEqn_pz(x, wide, &buf, false, true);
    EXPECT_EQ(Text(buf),
              "NoisyMaxTableDist (x,  2,\n"
              "\n"
              "\n"
              "   0.123457, 0.876543,      true)");
}

TEST_F(NoisyEqnTextTest, NoisyMaxTableTextEvaluatesToItsTable) {
    bnode* level = LevelNode();
    // Leak, Cloud no, yes, Temp cold, warm, hot.
    const std::vector<double> table = {0.7, 0.2, 0.1, 1, 0, 0, 0.3, 0.5, 0.2, 1, 0, 0, 0.6, 0.3, 0.1, 0.125, 0.25, 0.625};
    ASSERT_EQ(NumCIParams_pz(level), table.size());
    for (bool skip : {false, true}) {
        CharBuf buf;
        FormatNoisyMaxTableEqn_pz(level, table.data(), &buf, true, skip);
        ASSERT_LE(buf.size(), NoisyMaxTextSize_pz(level));
        ASSERT_NE(Bind(level, buf.c_str()), nullptr) << buf.c_str();
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t t = 0; t < 3; ++t) {
                // The output is the largest of three independent draws: the leak's, and
                // the rows of the two parents' states.
                const std::vector<double> expect = MaxOfDraws({&table[0], &table[3 * (1 + c)], &table[3 * (3 + t)]}, 3);
                for (int32_t s = 0; s < 3; ++s)
                    EXPECT_NEAR(Row(level, s, {c, t}), expect[static_cast<size_t>(s)], 1e-12) << skip << c << t << s;
            }
        }
    }
}

TEST_F(NoisyEqnTextTest, NoisyOrParametersBackFromTheEquation) {
    bnode* rain = RainNode();
    const double params[] = {0.1, 0.8, 0.25};
    CharBuf buf;
    FormatNoisyOrEqn_pz(rain, params, &buf);
    ASSERT_NE(Bind(rain, buf.c_str()), nullptr);
    double back[3] = {-1, -1, -1};
    ASSERT_TRUE(ExtractNoisyOrParams_pz(rain, back));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], params[i]) << i;

    struct Case {
        const char* text;
        bool noisyor;
        double leak, cloud, wind;
    };
    const Case cases[] = {
        // Written out of slot order: each probability still lands at its parent's slot.
        {"P (Rain | Wind, cl) = NoisyOrDist (Rain, 0.1, Wind, 0.25, cl, 0.8)", true, 0.1, 0.8, 0.25},
        // A parent left out reads 0; one named twice combines.
        {"P (Rain | cl, Wind) = NoisyOrDist (Rain, 0.2, cl, 0.5)", true, 0.2, 0.5, 0},
        {"P (Rain | cl, Wind) = NoisyOrDist (Rain, 0.2, cl, 0.5, Wind, 0.1, cl, 0.5)", true, 0.2, 0.75, 0.1},
        // The first condition must be the node's own variable; the others its parents.
        {"P (Rain | cl, Wind) = NoisyOrDist (cl, 0.2, Rain, 0.5)", false, 0, 0, 0},
        {"P (Rain | cl, Wind) = NoisyOrDist (Rain, 0.2, Rain, 0.5)", false, 0, 0, 0},
        {"P (Rain | cl, Wind) = NoisyOrDist (Rain, 0.2, cl, 0.5 * 1)", false, 0, 0, 0},
        {"P (Rain | cl, Wind) = NoisyAndDist (Rain, 0.2, cl, 0.5)", false, 0, 0, 0},
        {"P (Rain | cl) = cl == yes ? 0.3 : 0.6", false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        ASSERT_NE(Bind(rain, k.text), nullptr) << k.text;
        double got[3] = {-1, -1, -1};
        EXPECT_EQ(ExtractNoisyOrParams_pz(rain, got), k.noisyor) << k.text;
        if (!k.noisyor) continue;
        EXPECT_NEAR(got[0], k.leak, 1e-12) << k.text;
        EXPECT_NEAR(got[1], k.cloud, 1e-12) << k.text;
        EXPECT_NEAR(got[2], k.wind, 1e-12) << k.text;
    }

    // A condition under `_not` (a parent whose first state is the positive word) counts
    // as that parent.
    bnode* sun = nodes.Make("Sun", {"true", "false"});
    bnode* dry = nodes.Make("Dry", {"false", "true"});
    nodes.Parents(dry, {sun});
    bound_.push_back(dry);
    ASSERT_NE(Bind(dry, "P (Dry | Sun) = NoisyOrDist (Dry, 0.05, Sun, 0.9)"), nullptr);
    double sunparams[2] = {-1, -1};
    ASSERT_TRUE(ExtractNoisyOrParams_pz(dry, sunparams));
    EXPECT_EQ(sunparams[0], 0.05);
    EXPECT_EQ(sunparams[1], 0.9);

    // Without a parsed equation there is nothing to read.
    bnode* bare = nodes.Make("bare", {"false", "true"});
    nodes.Parents(bare, {});
    EXPECT_FALSE(ExtractNoisyOrParams_pz(bare, back));
}

// Setting the equations on nodes of a net: parsed, bound and evaluated, tables gone, and
// a refused equation leaving the node as it was.
class SetNoisyEqnTest : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        net = NewBNet_bn(nullptr, newstr_ut("Net"), env);
    }
    void TearDown() override {
        if (net) FreeNetWithViews_bn(net);
        ApiFixture::TearDown();
    }

    bnode* Node(const char* name, std::initializer_list<const char*> states) {
        bnode* node = NewNodeInNet_bn(name, static_cast<int32_t>(states.size()), net);
        EXPECT_EQ(ChangeStateNames_bn(node, statesnapshot::NamesOf(states)), 0);
        return node;
    }
    // A uniform CPT, so that removing it shows.
    static void GiveCPT(bnode* node) {
        const size_t cells = static_cast<size_t>(node->rel.NumParentConfigs() * node->var.numstates);
        float* table = newarray_ut<float>(cells);
        for (size_t i = 0; i < cells; ++i) table[i] = 1.0f / static_cast<float>(node->var.numstates);
        ASSERT_EQ(SetNodeCPTArray_bn(node, table, true, false), nullptr);
        ASSERT_TRUE(node->rel.probs.IsAllocated());
    }

    bnet* net = nullptr;
};

TEST_F(SetNoisyEqnTest, NoisyOrIsSetAndGivesItsTable) {
    bnode* cloud = Node("Cloud", {"no", "yes"});
    bnode* wind = Node("Wind", {"true", "false"});
    bnode* rain = Node("Rain", {"false", "true"});
    AddParent_bn(cloud, rain);
    AddParent_bn(wind, rain);
    GiveCPT(rain);
    const double params[] = {0.1, 0.8, 0.25};
    ASSERT_EQ(SetNoisyOrEqn_pz(rain, params), nullptr);
    EXPECT_FALSE(rain->rel.probs.IsAllocated());
    CharBuf text;
    FormatNoisyOrEqn_pz(rain, params, &text);
    EXPECT_STREQ(rain->rel.equation, text.c_str());
    ASSERT_NE(rain->rel.pfunc, nullptr);
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t w = 0; w < 2; ++w) {
            // Wind's positive state is its first.
            const double off = (1 - params[0]) * (c == 1 ? 1 - params[1] : 1) * (w == 0 ? 1 - params[2] : 1);
            EXPECT_NEAR(EquationRow(rain, net->eqncontext, 0, {c, w}), off, 1e-12) << c << w;
            EXPECT_NEAR(EquationRow(rain, net->eqncontext, 1, {c, w}), 1 - off, 1e-12) << c << w;
        }
    }
    double back[3] = {0, 0, 0};
    ASSERT_TRUE(ExtractNoisyOrParams_pz(rain, back));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(back[i], params[i]) << i;
}

TEST_F(SetNoisyEqnTest, NoisyOrParametersGoToTheSlotsTheEquationIsBoundTo) {
    bnode* cloud = Node("Cloud", {"no", "yes"});
    bnode* wind = Node("Wind", {"false", "true"});
    bnode* rain = Node("Rain", {"false", "true"});
    AddParent_bn(cloud, rain);
    AddParent_bn(wind, rain);
    struct Case {
        const char* text;
        double leak, cloud, wind;
    };
    const Case cases[] = {
        {"P (Rain | Wind, Cloud) = NoisyOrDist (Rain, 0.1, Wind, 0.25, Cloud, 0.8)", 0.1, 0.8, 0.25},
        {"P (Rain | Wind) = NoisyOrDist (Rain, 0.2, Wind, 0.5)", 0.2, 0, 0.5},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(ChangeNodeEquation_bn(rain, newstr_ut(k.text), net->eqncontext, false), nullptr) << k.text;
        double got[3] = {-1, -1, -1};
        ASSERT_TRUE(ExtractNoisyOrParams_pz(rain, got)) << k.text;
        EXPECT_NEAR(got[0], k.leak, 1e-12) << k.text;
        EXPECT_NEAR(got[1], k.cloud, 1e-12) << k.text;
        EXPECT_NEAR(got[2], k.wind, 1e-12) << k.text;
    }
}

TEST_F(SetNoisyEqnTest, NoisyMaxTableIsSetAndGivesItsTable) {
    bnode* cloud = Node("Cloud", {"no", "yes"});
    bnode* temp = Node("Temp", {"cold", "warm", "hot"});
    bnode* level = Node("Level", {"lo", "mid", "hi"});
    AddParent_bn(cloud, level);
    AddParent_bn(temp, level);
    GiveCPT(level);
    std::vector<double> table(NumCIParams_pz(level));
    SetDefaultCIParams_pz(level, table.data());
    const double cloudyes[] = {0.3, 0.5, 0.2};
    const double hot[] = {0.125, 0.25, 0.625};
    const double leak[] = {0.75, 0.25, 0};
    std::copy(leak, leak + 3, &table[0]);
    std::copy(cloudyes, cloudyes + 3, &table[3 * 2]);
    std::copy(hot, hot + 3, &table[3 * 5]);
    for (bool skip : {true, false}) {
        ASSERT_EQ(SetNoisyMaxTableEqn_pz(level, table.data(), skip), nullptr) << skip;
        EXPECT_FALSE(level->rel.probs.IsAllocated());
        ASSERT_NE(level->rel.pfunc, nullptr);
        for (int32_t c = 0; c < 2; ++c) {
            for (int32_t t = 0; t < 3; ++t) {
                const std::vector<double> expect = MaxOfDraws({&table[0], &table[3 * (1 + c)], &table[3 * (3 + t)]}, 3);
                for (int32_t s = 0; s < 3; ++s)
                    EXPECT_NEAR(EquationRow(level, net->eqncontext, s, {c, t}), expect[static_cast<size_t>(s)], 1e-12)
                        << skip << c << t << s;
            }
        }
    }
}

TEST_F(SetNoisyEqnTest, RefusedEquationKeepsTheTables) {
    // A three-state parent cannot be a Noisy-Or condition.
    bnode* temp = Node("Temp", {"cold", "warm", "hot"});
    bnode* rain = Node("Rain", {"false", "true"});
    AddParent_bn(temp, rain);
    GiveCPT(rain);
    const double params[] = {0.1, 0.8};
    rept* refused = SetNoisyOrEqn_pz(rain, params);
    ASSERT_NE(refused, nullptr);
    EXPECT_GT(refused->severity, WARNING_SEV);
    EXPECT_TRUE(rain->rel.probs.IsAllocated());
    EXPECT_EQ(rain->rel.equation, nullptr);
    EXPECT_EQ(rain->rel.pfunc, nullptr);
}

}  // namespace
