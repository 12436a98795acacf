// Reading text net files: a table of small files, each with the net it gives and the
// numbered messages it raises, in order; then the message texts and the revisit passes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Words.h"
#include "NetModel/Net.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "support/StartedEnvFixture.h"

namespace {

std::string FixturePath(const char* name) {
    return std::string(TARVEK_FIXTURES_DIR) + "/netfiles/" + name;
}

class NetReadTest : public StartedEnvFixture {
  protected:
    void TearDown() override {
        FreeNet();
        StartedEnvFixture::TearDown();
    }

    bnet* ReadFile(const char* name) {
        FreeNet();
        const std::string path = FixturePath(name);
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        EXPECT_NE(chan, nullptr) << path;
        net_ = ReadNetText_bn(chan, name);
        closeinchan_sy(&chan);
        return net_;
    }

    bnet* ReadText(const std::string& text) {
        FreeNet();
        inchanrec_sy* chan = openinchan_sy(text.c_str(), nullptr, FROM_STRING);
        net_ = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        return net_;
    }

    void FreeNet() {
        if (!net_) return;
        FreeBNet_bn(net_);
        freemem_ut(net_);
        net_ = nullptr;
    }

  public:
    std::vector<rept*> Reports() const {
        rept* root = env->rootgroup;
        return std::vector<rept*>(root->members, root->members + root->nummembers);
    }
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        for (const rept* r : Reports()) numbers.push_back(r->number);
        return numbers;
    }
    std::string TextOf(int32_t number) const {
        for (const rept* r : Reports())
            if (r->number == number) return r->text;
        return "";
    }

    bnode* Node(const char* name) const { return FindNodeNamed_bn(name, net_); }

  protected:
    bnet* net_ = nullptr;
};

// required.dne leaves out required fields: each is reported and takes its default.
void ExpectRequiredDefaults(bnet* net, const NetReadTest& t) {
    ASSERT_NE(net, nullptr);
    const bnode* bare = t.Node("Bare");
    EXPECT_EQ(bare->kind, NATURE_NODE);
    EXPECT_EQ(bare->var.discrete, DISCRETE);
    EXPECT_EQ(bare->var.numstates, 2);
    ASSERT_EQ(net->stubs.count, 1);
    EXPECT_EQ(net->stubs.items[0]->var.numstates, 3);
}

struct FileCase {
    const char* file;
    std::vector<int32_t> messages;
    std::function<void(bnet*, const NetReadTest&)> check;
    ParseOptions_bn options = ParseOptions_bn();  // the reader's options for this read
};

// One pass, inheriting only when a reader needs a field: a statement after the field was
// inherited is "already inherited" rather than "should appear earlier".
ParseOptions_bn SinglePassInheritLate() {
    ParseOptions_bn options;
    options.SinglePass = true;
    options.InheritFirst = false;
    return options;
}

// Fields that nothing gives are taken from the "Empty_Node" template.
ParseOptions_bn FromTemplate() {
    ParseOptions_bn options;
    options.FillFromTemplate = true;
    return options;
}

const char* StateName(const bnode* node, int i) {
    return node->var.states ? node->var.states[i] : nullptr;
}

// inherited.dne: Y's finding names a state it takes from its definition, before the late
// `numstates` statement.
void ExpectInheritedFinding(bnet* net, const NetReadTest& t) {
    ASSERT_NE(net, nullptr);
    const bnode* y = t.Node("Y");
    EXPECT_EQ(y->finding.state, 1);
    EXPECT_EQ(y->var.numstates, 2);
    EXPECT_STREQ(StateName(y, 1), "no");
}

// Nodes in the net's node list, by name, in order.
std::vector<std::string> NodeNames(const bndlist& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.count; ++i) names.push_back(list.items[i]->var.name);
    return names;
}

std::vector<std::string> ParentNames(const bnode* node) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < node->preds.count; ++i)
        names.push_back(node->preds.items[i] ? node->preds.items[i]->var.name : "NULL");
    return names;
}

TEST_F(NetReadTest, FilesGiveTheirNetAndMessages) {
    using V = std::vector<std::string>;
    const std::vector<FileCase> cases = {
        {"empty.dne", {}, [](bnet* net, const NetReadTest&) {
             ASSERT_NE(net, nullptr);
             EXPECT_STREQ(net->name, "Empty");
             EXPECT_EQ(net->nodes.count, 0);
         }},
        {"casefile.dne", {-1000}, [](bnet* net, const NetReadTest& t) {
             EXPECT_EQ(net, nullptr);
             EXPECT_NE(t.TextOf(-1000).find("not a DNET file (it is a CASE file)"), std::string::npos);
         }},
        {"nomarker.dne", {-1000}, [](bnet* net, const NetReadTest& t) {
             EXPECT_EQ(net, nullptr);
             EXPECT_NE(t.TextOf(-1000).find("(it is a UNKNOWN file)"), std::string::npos);
         }},
        {"version2.dne", {-1041}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_EQ(net->nodes.count, 1);
             EXPECT_EQ(t.TextOf(-1041),
                       "this belief net was stored using a new version of file format (=2). It "
                       "may not read correctly");
         }},
        {"states.dne", {-1027, -1028, -1076, -1024}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             const bnode* three = t.Node("ThreeThenTwo");
             EXPECT_EQ(three->var.numstates, 3);
             EXPECT_STREQ(StateName(three, 2), "s2");
             const bnode* two = t.Node("TwoThenThree");
             EXPECT_EQ(two->var.numstates, 2);
             EXPECT_EQ(two->var.states, nullptr);
             const bnode* levels = t.Node("Levels");
             EXPECT_EQ(levels->var.discrete, CONTINUOUS);
             EXPECT_EQ(levels->var.numstates, 3);
             EXPECT_EQ(levels->var.levels[3], 3.0);
             EXPECT_EQ(t.Node("ShortLevels")->var.levels, nullptr);
             EXPECT_EQ(t.Node("Constant")->kind, CONSTANT_NODE);
             EXPECT_EQ(t.Node("Lower")->kind, NATURE_NODE);
         }},
        {"required.dne", {-1022, -1022, -1022}, [](bnet* net, const NetReadTest& t) {
             ExpectRequiredDefaults(net, t);
             EXPECT_EQ(t.Node("Bare")->define, nullptr);  // status arrays end with the read
         }},
        // The template belongs to no net: taking its fields makes no internal error (which
        // would stop the read), and the required fields are still reported and given defaults.
        {"required.dne", {-1022, -1022, -1022}, [](bnet* net, const NetReadTest& t) {
             ExpectRequiredDefaults(net, t);
             EXPECT_EQ(t.Node("Bare")->delays, nullptr);
             EXPECT_EQ(t.Node("Bare")->persist, nullptr);
         }, FromTemplate()},
        {"repeats.dne", {-1023, -1005, -1015, -1015, -1018, -1131, -1005, -1012, -1002},
         [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_STREQ(net->name, "Repeats");
             EXPECT_STREQ(net->title, "First");
             EXPECT_EQ(net->nodes.count, 1);
             EXPECT_EQ(t.Node("A")->kind, NATURE_NODE);
         }},
        {"findings.dne", {-1163, -1036, -1160}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_EQ(t.Node("Early")->finding.state, 1);  // deferred, read in the revisit
             const bnode* beliefs = t.Node("Beliefs");
             ASSERT_NE(beliefs->belief, nullptr);
             EXPECT_NEAR(beliefs->belief[0], 1.0 / 3, 1e-6);
             EXPECT_NEAR(beliefs->belief[1], 2.0 / 3, 1e-6);
             EXPECT_EQ(beliefs->finding.likelihood, nullptr);
             EXPECT_EQ(beliefs->finding.state, UNDEF_STATE);
             const bnode* liked = t.Node("Liked");
             EXPECT_EQ(liked->finding.likelihood, nullptr);
             EXPECT_EQ(liked->finding.value, 2.5);
             EXPECT_EQ(liked->whenchanged, int64_t{4102444800});
             EXPECT_EQ(liked->locked, 1);
         }},
        {"crlf.dne", {-1012}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_NE(t.TextOf(-1012).find("line 12"), std::string::npos) << t.TextOf(-1012);
         }},
        {"passes.dne", {-1005, -1072}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_EQ(NodeNames(net->nodes), (V{"Child", "Lost", "Later", "Ping", "Pong"}));
             const bnode* child = t.Node("Child");
             EXPECT_EQ(ParentNames(child), V{"Later"});
             EXPECT_EQ(child->fields.count, 1);  // read once, not again in the revisit
             ASSERT_NE(child->rel.probs.table, nullptr);
             EXPECT_FLOAT_EQ(child->rel.probs.table[2], 0.8f);
             EXPECT_EQ(NodeNames(t.Node("Later")->succs), V{"Child"});
             EXPECT_EQ(t.Node("Lost")->preds.count, 0);
             EXPECT_EQ(ParentNames(t.Node("Ping")), V{"Pong"});
             EXPECT_EQ(ParentNames(t.Node("Pong")), V{"Ping"});
             EXPECT_EQ(NodeNames(t.Node("Ping")->succs), V{"Pong"});
             EXPECT_NE(t.TextOf(-1072).find("Nowhere"), std::string::npos);
         }},
        {"define.dne", {-1047, -1017, -1018, -1077, -1038}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_EQ(NodeNames(net->nodes), (V{"X", "Y", "Z"}));
             ASSERT_EQ(net->definenodes.count, 1);
             const bnode* base = net->definenodes.items[0];
             EXPECT_TRUE(base->isdef);
             EXPECT_NE(base->define, nullptr);  // a definition keeps its status array
             const bnode* x = t.Node("X");
             EXPECT_EQ(x->kind, DECISION_NODE);
             EXPECT_EQ(x->var.numstates, 2);
             EXPECT_STREQ(x->title, "From base");
             EXPECT_STREQ(x->comment, "own");
             EXPECT_EQ(t.Node("Y")->finding.state, 0);
             EXPECT_EQ(t.Node("Z")->preds.count, 0);
             EXPECT_STREQ(net->title, "Dropped define");
             EXPECT_EQ(net->elimorder.count, -1);
         }},
        {"twonets.dne", {-1053}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             EXPECT_STREQ(net->name, "Second");
             EXPECT_EQ(ParentNames(t.Node("C")), V{"B"});
         }},
        {"broken.dne", {-1009, -1008, -1184}, [](bnet* net, const NetReadTest&) {
             ASSERT_NE(net, nullptr);
             EXPECT_FALSE(net->autoupdate);
             EXPECT_EQ(NodeNames(net->nodes), V{"A"});  // B's block is cut by the file's end
         }},
        {"inherited.dne", {-1017, -1018}, [](bnet* net, const NetReadTest& t) {
             ExpectInheritedFinding(net, t);
             EXPECT_EQ(t.TextOf(-1017).rfind("`numstates` statement for node 'Y' should appear "
                                             "earlier, line 14.  Or reread with",
                                             0),
                       0u)
                 << t.TextOf(-1017);
         }},
        {"inherited.dne", {-1054, -1018}, [](bnet* net, const NetReadTest& t) {
             ExpectInheritedFinding(net, t);
             EXPECT_EQ(t.TextOf(-1054),
                       "`numstates` statement for node 'Y' already inherited, line 14");
             EXPECT_EQ(t.TextOf(-1018).rfind("more than one `numstates` statement for node 'Y'",
                                             0),
                       0u)
                 << t.TextOf(-1018);
         }, SinglePassInheritLate()},
        // The table waits for `numstates` in the first pass; the revisit finds none.
        {"unstated.dne", {-1074, -1022}, [](bnet* net, const NetReadTest& t) {
             ASSERT_NE(net, nullptr);
             const bnode* a = t.Node("A");
             EXPECT_EQ(a->var.numstates, 2);
             EXPECT_EQ(a->rel.probs.table, nullptr);
             EXPECT_EQ(t.TextOf(-1074),
                       "can't read `probs` statement, because there is no `numstates` statement "
                       "in node 'A', line 10");
             EXPECT_EQ(t.TextOf(-1022), "missing `numstates` statement for node 'A'");
         }},
    };
    const ParseOptions_bn saved = *Parse_bn;
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.file);
        env->rootgroup->clearmembers();
        *Parse_bn = c.options;
        bnet* net = ReadFile(c.file);
        *Parse_bn = saved;
        EXPECT_EQ(Numbers(), c.messages);
        c.check(net, *this);
    }
}

TEST_F(NetReadTest, PunctuationAndStructureFaults) {
    const std::string header = "// ~->[DNET-1]->~\n";
    const std::string node = "kind = NATURE; discrete = TRUE; numstates = 2; parents = ();";
    const std::string param = "discrete = TRUE; numstates = 2;";
    const std::vector<std::pair<std::string, std::vector<int32_t>>> cases = {
        {"; bnet N {};", {-1001}},
        {"bnet N {}; junk = 1", {-1002, -1157}},
        {"bnet N autoupdate = TRUE; };", {-1003}},
        {"bnet N { ; };", {-1004}},
        {"bnet N { autoupdate TRUE; };", {-1006}},
        {"bnet N { param P {" + param + "} };", {-1007}},
        {"bnet N { } bnet M { };", {-1011}},
        {"bnet N { node A kind = NATURE; };", {-1013}},
        {"bnet N { node A { ( " + node + " }; };", {-1014}},
        {"bnet N { node A { kind NATURE; discrete = TRUE; numstates = 2; parents = (); }; };", {-1016}},
        {"bnet N { node A { kind = NATURE discrete = TRUE; numstates = 2; parents = (); }; };", {-1019}},
        {"bnet N { define = param P {" + param + "}; };", {-1044}},
        {"bnet N { param = P {" + param + "}; };", {-1045}},
        {"bnet N { visual = V { x = 1; }; };", {-1046}},
    };
    for (const auto& [text, messages] : cases) {
        SCOPED_TRACE(text);
        env->rootgroup->clearmembers();
        ASSERT_NE(ReadText(header + text), nullptr);
        EXPECT_EQ(Numbers(), messages);
    }
    // The define flag carried past the punctuation still marks the block.
    ReadText(header + "bnet N { define = param P {" + param + "}; };");
    EXPECT_EQ(net_->definenodes.count, 1);
    EXPECT_EQ(net_->stubs.count, 0);
}

// A file cut short is reported once, naming the block it ends in and the line where it
// ends; the semicolons, braces and statements that the cut took are not reported as well.
// What the channel itself finds open at the end (a list, a quote) is still reported first.
// A node whose block the file ends in is left out, wherever the cut falls in it (in a
// table too): it is not left half read, without its parents or its table. The nodes read
// whole before it stay.
TEST_F(NetReadTest, AFileCutShortReportsItsEndOnceAndLeavesOutTheCutNode) {
    const std::string whole =
        "// ~->[DNET-1]->~\n"
        "bnet Cut {\n"
        "node A { kind = NATURE; discrete = TRUE; states = (a0, a1); parents = ();\n"
        "  probs = (0.25, 0.75); };\n"
        "node B { kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A);\n"
        "  title = \"Bee\";\n"
        "  probs = ((0.5, 0.5), (0.125, 0.875));\n"
        "  };\n"
        "};\n";
    const auto cutafter = [&whole](const char* last) {
        return whole.substr(0, whole.find(last) + std::strlen(last));
    };
    struct Cut {
        std::string text;
        std::vector<int32_t> messages;
        const char* endtext;  // the end report, when there is one
        bool keepsB;
    };
    const std::vector<Cut> cuts = {
        {cutafter("B { kind = NATURE"), {-1184}, "unexpected end of file in node 'B', line 5", false},
        {cutafter("parents = (A);\n"), {-1184}, "unexpected end of file in node 'B', line 5", false},
        {cutafter("\"Be"), {-1058, -1184}, "unexpected end of file in node 'B', line 6", false},
        // Cut in the table: before its first entry, inside a row, between rows, after it.
        {cutafter("probs = (("), {-1062, -1184}, "unexpected end of file in node 'B', line 7", false},
        {cutafter("(0.125"), {-1062, -1184}, "unexpected end of file in node 'B', line 7", false},
        {cutafter("((0.5, 0.5),"), {-1062, -1184}, "unexpected end of file in node 'B', line 7", false},
        {cutafter("0.875));"), {-1184}, "unexpected end of file in node 'B', line 7", false},
        {cutafter("0.875));\n  }"), {-1184}, "unexpected end of file in bnet 'Cut', line 8", true},
        {cutafter("0.875));\n  };\n"), {-1184}, "unexpected end of file in bnet 'Cut', line 8", true},
        // A net that is whole but for its last semicolon is not cut inside anything.
        {whole.substr(0, whole.size() - 2), {-1011}, nullptr, true},
    };
    for (const Cut& cut : cuts) {
        const std::string& text = cut.text;
        SCOPED_TRACE(text);
        env->rootgroup->clearmembers();
        ASSERT_NE(ReadText(text), nullptr);
        EXPECT_EQ(Numbers(), cut.messages);
        if (cut.endtext) {
            EXPECT_EQ(TextOf(-1184), cut.endtext);
        }
        ASSERT_NE(Node("A"), nullptr);
        EXPECT_EQ(Node("A")->var.numstates, 2);
        EXPECT_TRUE(Node("A")->rel.probs.IsAllocated());
        if (!cut.keepsB) {
            EXPECT_EQ(Node("B"), nullptr);
            EXPECT_EQ(NodeNames(net_->nodes), std::vector<std::string>{"A"});
            EXPECT_EQ(Node("A")->succs.count, 0) << "the left-out node is still A's child";
            continue;
        }
        ASSERT_NE(Node("B"), nullptr);
        EXPECT_EQ(ParentNames(Node("B")), std::vector<std::string>{"A"});
        EXPECT_TRUE(Node("B")->rel.probs.IsAllocated());
    }
    // The next read of a whole file reports nothing.
    env->rootgroup->clearmembers();
    ReadText(whole);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
}

// Every shown line of a read carries the file's prefix, the channel's own parse errors
// included; the reports keep the message alone, and the prefix ends with the read.
TEST_F(NetReadTest, MessagesCarryTheReadersPrefix) {
    ShowMessages(false);
    ReadFile("repeats.dne");
    const std::string& shown = display.messages;
    EXPECT_NE(shown.find("**1023** Error reading file 'repeats.dne':  More than one `title`"),
              std::string::npos)
        << shown;
    // The warnings of unknown words say "while".
    EXPECT_NE(shown.find("**1005** While reading file 'repeats.dne':  Unknown data field 'colour'"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("**1002** While reading file 'repeats.dne':  Unknown object 'stuff'"),
              std::string::npos)
        << shown;
    EXPECT_EQ(TextOf(-1023).rfind("more than one `title` statement for bnet 'Repeats'", 0), 0u)
        << TextOf(-1023);
    EXPECT_EQ(env->mesgcontext, nullptr);

    // The version warning has no prefix.
    display.Reset();
    ReadFile("version2.dne");
    EXPECT_NE(display.messages.find("**1041** This belief net was stored"), std::string::npos)
        << display.messages;

    display.Reset();
    env->rootgroup->clearmembers();
    ReadText("// ~->[DNET-1]->~\nbnet N { title = ; ; ElimOrder = (Nowhere); };");
    EXPECT_NE(display.messages.find("**1072** Error reading file:  Undefined node 'Nowhere'"),
              std::string::npos)
        << display.messages;
    std::istringstream lines(display.messages);
    size_t shownlines = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("**", 0) != 0) continue;
        ++shownlines;
        EXPECT_NE(line.find("** Error reading file:  "), std::string::npos) << line;
    }
    EXPECT_GE(shownlines, 2u);
    EXPECT_EQ(shownlines, Numbers().size());
}

TEST_F(NetReadTest, StringAndFileChannelsReadAlike) {
    const std::string text =
        "// ~->[DNET-1]->~\r\nbnet S {\r\n node A {kind = NATURE; discrete = TRUE;\r"
        " states = (a, b); parents = ();};\n node A {};\r\n};\r\n";
    ReadText(text);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1012});
    EXPECT_NE(TextOf(-1012).find("line 5"), std::string::npos) << TextOf(-1012);
    EXPECT_EQ(Node("A")->var.numstates, 2);
}

// ClearParsePending_bn empties the list of blocks to revisit: called while a block waits
// for its parent, that block is never read again; called between reads, or twice, it
// leaves the next read as it would be.
TEST_F(NetReadTest, ClearParsePendingForgetsTheBlocksToRevisit) {
    const std::string text =
        "// ~->[DNET-1]->~\nbnet N {\n"
        "node Child { kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (Later); };\n"
        "node Later { kind = NATURE; discrete = TRUE; states = (l0, l1); parents = ();\n"
        "  comment = \"x\"; };\n"
        "};\n";
    const FieldReader_bn reader = NodeFieldReaders_bn[COMMENT_FIELD];
    NodeFieldReaders_bn[COMMENT_FIELD] = [] {
        ClearParsePending_bn();
        skipstatement_sy();
    };
    ReadText(text);
    NodeFieldReaders_bn[COMMENT_FIELD] = reader;
    ASSERT_NE(net_, nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(Node("Child")->preds.count, 0);
    EXPECT_EQ(Node("Later")->comment, nullptr);

    ClearParsePending_bn();
    ClearParsePending_bn();
    ReadText(text);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(ParentNames(Node("Child")), std::vector<std::string>{"Later"});
    EXPECT_STREQ(Node("Later")->comment, "x");
}

TEST_F(NetReadTest, SinglePassReportsMissingParentsAtOnce) {
    Parse_bn->SinglePass = true;
    ReadFile("passes.dne");
    Parse_bn->SinglePass = false;
    ASSERT_NE(net_, nullptr);
    // Nothing is deferred: a parent named before its block is an undefined node.
    EXPECT_EQ(Node("Child")->preds.count, 0);
    EXPECT_EQ(Node("Ping")->preds.count, 0);
    EXPECT_EQ(ParentNames(Node("Pong")), std::vector<std::string>{"Ping"});
}

TEST_F(NetReadTest, NoFirstPassDeferRefusesWhatIsMissing) {
    const std::string text =
        "// ~->[DNET-1]->~\nbnet N { node A { kind = NATURE; discrete = TRUE; evidence = a1; "
        "states = (a0, a1); parents = (); }; };";
    Parse_bn->NoFirstPassDefer = true;
    ReadText(text);
    Parse_bn->NoFirstPassDefer = false;
    EXPECT_EQ(Numbers(), std::vector<int32_t>{-1021});
    EXPECT_NE(TextOf(-1021).find("missing `numstates` statement before `evidence` statement"),
              std::string::npos)
        << TextOf(-1021);
    EXPECT_EQ(Node("A")->finding.state, UNDEF_STATE);
    env->rootgroup->clearmembers();
    ReadText(text);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(Node("A")->finding.state, 1);
}

}  // namespace
