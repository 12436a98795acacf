// The field readers of the text net file: one table of statements, each giving its message
// number (every number of the readers once), then the values the readers keep and delay
// expressions read alike from a string and from a file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "NetModel/Net.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateNames.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

namespace {

// A net holding the net statements and one node N with the node statements.
std::string NetText(const std::string& netstatements, const std::string& nodestatements) {
    return "// ~->[DNET-1]->~\n\nbnet T {\n" + netstatements + "\nnode N {\n" + nodestatements +
           "\n};\n};\n";
}

// Holds one net at a time. A test builds a text, usually with NetText, reads it through Read or
// ReadAsFile, then looks at the reports with Numbers and TextOf and at the net with net_ and N.
// Each read discards the net and the reports of the one before.
class NetReadFieldsTest : public StartedEnvFixture {
  protected:
    // The last net of a test is freed here, before the base class takes down its part. The base
    // call must stay, as this override replaces it.
    void TearDown() override {
        FreeNet();
        StartedEnvFixture::TearDown();
    }

    // Frees the previous net first, so a node pointer kept from an earlier read dangles after this
    // call. The result is the same pointer as net_, which the fixture goes on owning: callers must
    // not free it.
    bnet* Read(const std::string& text) {
        FreeNet();
        // Without this, Numbers would also list the reports of earlier reads, and the tests that
        // compare the whole list would fail.
        env->rootgroup->clearmembers();
        inchanrec_sy* chan = openinchan_sy(text.c_str(), nullptr, FROM_STRING);
        net_ = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
        return net_;
    }

    // The same steps as Read, but the text goes through a file in the test's own folder. The file
    // name is the same on every call, and the path is handed to the reader too, where Read gives
    // it no name.
    bnet* ReadAsFile(const std::string& text) {
        FreeNet();
        env->rootgroup->clearmembers();
        const std::string path = dir_.file("fields.dne");
        WriteWholeFile(path, text);
        inchanrec_sy* chan = openinchan_sy(path.c_str(), "rb", FROM_FILE);
        net_ = ReadNetText_bn(chan, path.c_str());
        closeinchan_sy(&chan);
        return net_;
    }

    // Freeing takes two calls in this order: the first releases what the net holds and needs the
    // record intact, the second releases the record. Clearing net_ makes a repeated call do
    // nothing, which lets a test free early and TearDown still run.
    void FreeNet() {
        if (!net_) return;
        FreeBNet_bn(net_);
        freemem_ut(net_);
        net_ = nullptr;
    }

    // Keeps the order of the reports and any duplicates, so comparing with a whole vector checks
    // both that a message came and that no other did.
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> numbers;
        const rept* root = env->rootgroup;
        for (int32_t i = 0; i < root->nummembers; ++i) numbers.push_back(root->members[i]->number);
        return numbers;
    }

    // Gives the first report with this number, or an empty string if there is none. A search for a
    // piece of text in that empty string fails, so a missing message shows as a failed
    // expectation.
    std::string TextOf(int32_t number) const {
        const rept* root = env->rootgroup;
        for (int32_t i = 0; i < root->nummembers; ++i)
            if (root->members[i]->number == number) return root->members[i]->text;
        return "";
    }

    // Looks the node up in the current net on each call, so the result is good only until the next
    // read or FreeNet. Call it after a read that gave a net.
    bnode* N() const { return FindNodeNamed_bn("N", net_); }

    // Owned by the fixture, and null before the first read and after FreeNet.
    bnet* net_ = nullptr;
    TempDir dir_;
};

// One row of the refusal table: the first two fields fill the two slots of NetText, and the
// message is the only one the read may make.
struct StatementCase {
    const char* net;
    const char* node;
    int32_t message;
    const char* text;  // a piece of the message's text
};

// A refused statement doesn't stop the reading: each row must still give a net, with one report
// and nothing following from it.
TEST_F(NetReadFieldsTest, EachRefusalGivesItsMessage) {
    const std::string base = "kind = NATURE; discrete = TRUE; parents = ();";
    // Statement order matters in these rows. Three state names followed by numstates = 2 give
    // -1027, while numstates = 2 followed by three names gives -1028. In the same way, delays
    // before parents is judged by its dimensions, but after an empty parents list its one vector
    // is already one too many, giving -1084. Some numbers serve more than one statement, as -1084
    // does for delays and persist, so the piece of text tells the rows apart.
    const std::vector<StatementCase> cases = {
        {"", "kind = nature; discrete = TRUE; numstates = 2; parents = ();", -1024, "illegal value 'nature' for `kind`"},
        {"", "kind = NATURE; discrete = maybe; numstates = 2; parents = ();", -1025, "illegal value 'maybe'"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 0; parents = ();", -1026, "`numstates` stated to be 0"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2000000000; parents = ();", -1185,
         "`numstates` stated to be 2000000000, but it must not be more than 10000, in node 'N', line 6"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 10001; parents = ();", -1185, "stated to be 10001"},
        {"", "kind = NATURE; discrete = TRUE; states = (a, b, c); numstates = 2; parents = ();", -1027, "other statements imply it is 3"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; states = (a, b, c); parents = ();", -1028, "there are 2 states, but 3 names"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; levels = (1, 2, 3); parents = ();", -1029, "there should be 2, because node 'N' has 2 states and is DISCRETE"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); inputs = (x);", -1031, "there are 0 parents, but 1 names"},
        {"", "kind = NATURE; discrete = FALSE; parents = (); evidence = a;", -1035, "not a discrete or discretized variable"},
        {"", "kind = NATURE; discrete = TRUE; states = (a, b); parents = (); evidence = zz;", -1036, "unknown label 'zz'"},
        {"", "kind = NATURE; discrete = FALSE; levels = (7); parents = ();", -1076, "has 1 entries, but minimum is 2, because node 'N' is CONTINUOUS"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = x; parents = ();", -1078, "missing open parenthesis in `delays`"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = (x); parents = ();", -1079, "missing 2nd open parenthesis"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1 : 2)); parents = ();", -1080, "illegal punctuation ':'"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1), (1, 2)); parents = ();", -1081, "vectors of different lengths (1 and 2)"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1) (2)); parents = ();", -1082, "illegal punctuation '('"},
        {"numdimensions = 2;", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1)); parents = ();", -1083, "1 entries in `delays` statement, but 2 dimensions"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); delays = ((1));", -1084, "1 vectors in `delays`"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); persist = 1;", -1084, "missing open parenthesis in `persist`"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); persist = (1 : 2);", -1085, "illegal punctuation ':' in `persist`"},
        {"numdimensions = 2;", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); persist = (1);", -1086, "1 entries in `persist`, but 2 dimensions"},
        {"numdimensions = 1;", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); position = (1, 2);", -1087, "2 entries in `position`, but 1 dimensions"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); belief = (1);", -1093, "has 1 entries, but there should be 2"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1 > 0)); parents = ();", -1102, "gives a boolean value in `delays`"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); persist = (1 > 0);", -1159, "gives a boolean value in `persist`"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); likelihood = (1);", -1160, "`likelihood` statement has 1 entries"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); belief = (0.5, 1);", -1163, "in `belief` statement of node 'N'"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; delays = ((1 ? 2)); parents = ();", -2035, "Bad `delays` statement of node 'N', because missing ':'"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); userdata = 1;", -1131, "Cannot yet parse `userdata` field of node"},
        {"params = (a);", "kind = NATURE; discrete = TRUE; numstates = 2; parents = ();", -1015, "Cannot yet parse `params` field of bnet"},
        {"", "kind = NATURE; discrete = TRUE; numstates = 2; parents = (); chance = RANDOM;", -1024, "illegal value 'RANDOM' for `chance`"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_NE(Read(NetText(c.net, c.node)), nullptr);
        // The whole list is compared, so a second report caused by the refused statement would
        // fail the row as well.
        EXPECT_EQ(Numbers(), std::vector<int32_t>{c.message});
        EXPECT_NE(TextOf(c.message).find(c.text), std::string::npos) << TextOf(c.message);
    }
    // The most states a reader gives a node is still read.
    ASSERT_NE(Read(NetText("", "kind = NATURE; discrete = TRUE; numstates = 10000; parents = ();")), nullptr);
    // 10000 is the inclusive limit: it reads without a report, while the row with 10001 gives
    // -1185.
    EXPECT_TRUE(Numbers().empty());
    EXPECT_EQ(FindNodeNamed_bn("N", net_)->var.numstates, 10000);
}

TEST_F(NetReadFieldsTest, ReadersKeepWhatTheyRead) {
    // The net states one dimension, which is what the single entry in position has to match. No
    // numstates is given, so the count must come from the other statements.
    ASSERT_NE(Read(NetText("numdimensions = 1; autoupdate = FALSE; title = \"T\"; "
                           "author = me; whenchanged = 4102444800; locked = TRUE;",
                           "kind = CONSTANT; discrete = CONTINUOUS; measure = RATIO; "
                           "levels = (0, 1, 2); statetitles = (\"low\", \"high\"); "
                           "equation = \"N () = 1 + 1\"; value = 1.5; position = (4); "
                           "parents = (); whochanged = you;")),
              nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(net_->numdimensions, 1);
    EXPECT_FALSE(net_->autoupdate);
    EXPECT_STREQ(net_->author, "me");
    // The value is above 2147483647, so it survives only if it is kept in 64 bits all the way from
    // the text to the field.
    EXPECT_EQ(net_->whenchanged, int64_t{4102444800});  // after 2038
    EXPECT_EQ(net_->locked, 1);
    const bnode* n = N();
    EXPECT_EQ(n->kind, CONSTANT_NODE);
    EXPECT_EQ(n->var.discrete, CONTINUOUS);
    EXPECT_EQ(n->var.measure, RATIO);
    // For a continuous node the levels are the bounds between states: 0, 1, 2 make the two
    // intervals 0 to 1 and 1 to 2, which also fits the two state titles.
    EXPECT_EQ(n->var.numstates, 2);
    EXPECT_STREQ(n->var.statetitles[1], "high");
    EXPECT_STREQ(n->rel.equation, "N () = 1 + 1");
    EXPECT_EQ(n->finding.value, 1.5);
    ASSERT_NE(n->position, nullptr);
    EXPECT_EQ(n->position[0], 4.0);
    EXPECT_STREQ(n->whochanged, "you");
}

TEST_F(NetReadFieldsTest, FunctionTablesTellRealsFromStates) {
    // P has two states, so a function table of N with P as its only parent has two entries, one
    // for each state of P.
    const std::string parent = "node P {kind = NATURE; discrete = TRUE; states = (p0, p1); parents = ();};\n";
    // One plain number makes the whole table real, even though N has named states. The marker
    // beside it is then stored as a real value, 1e-32f.
    ASSERT_NE(Read(NetText(parent, "kind = NATURE; discrete = TRUE; states = (a, b); "
                                   "parents = (P); functable = (@imposs, 2.5);")),
              nullptr);
    ASSERT_NE(N()->rel.realfunctable, nullptr);
    EXPECT_EQ(N()->rel.realfunctable[0], 1e-32f);
    EXPECT_EQ(N()->rel.realfunctable[1], 2.5f);
    // No chance statement was given, so the kind comes from the presence of a function table.
    EXPECT_EQ(N()->rel.chance, DETERMIN);

    ASSERT_NE(Read(NetText(parent, "kind = NATURE; discrete = TRUE; states = (a, b); "
                                   "parents = (P); functable = (@imposs, @undef);")),
              nullptr);
    // With markers alone nothing in the table says real, and N has states, so the entries go to
    // the state table and the real one stays null.
    EXPECT_EQ(N()->rel.realfunctable, nullptr);
    ASSERT_NE(N()->rel.functable, nullptr);

    // Markers alone, as the writer writes a real table of undefined values: a node without
    // states can hold no state table, so the table stays real through a save and a read.
    const std::string markers = "kind = NATURE; discrete = FALSE; parents = (P); functable = (@undef, @undef);";
    ASSERT_NE(Read(NetText(parent, markers)), nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(N()->rel.functable, nullptr);
    ASSERT_NE(N()->rel.realfunctable, nullptr);
    // The undefined marker has its own value in a real table, different from the 1e-32f of the
    // impossible one.
    EXPECT_EQ(N()->rel.realfunctable[1], UNDEF_FLT);
    EXPECT_EQ(N()->rel.chance, DETERMIN);

    // A named relation kind is kept, and not replaced by the one a table implies.
    ASSERT_NE(Read(NetText(parent, "kind = NATURE; discrete = TRUE; states = (a, b); "
                                   "chance = CHANCE; parents = (P); functable = (b, a);")),
              nullptr);
    // The same kind of table without a chance statement gives DETERMIN, as checked above, so
    // CHANCE here can only come from the statement.
    EXPECT_EQ(N()->rel.chance, CHANCE);
    ASSERT_NE(Read(NetText(parent, "kind = NATURE; discrete = TRUE; states = (a, b); "
                                   "chance = INVERTABLE; parents = (P); probs = ((1, 0), (0, 1));")),
              nullptr);
    EXPECT_EQ(N()->rel.chance, INVERTABLE);
}

TEST_F(NetReadFieldsTest, DelaysAndPersistenceReadFromEitherChannel) {
    // Two parents and two entries in each delay vector, some of them expressions, so that both the
    // layout and the evaluation show in the result.
    const std::string text = NetText(
        "node P {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};\n"
        "node Q {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};",
        "kind = NATURE; discrete = TRUE; numstates = 2; parents = (P, Q); "
        "delays = ((1, 1 + 1), (0, 2 * 2.5)); persist = (3, 1);");
    for (bool file : {false, true}) {
        SCOPED_TRACE(file ? "file" : "string");
        ASSERT_NE(file ? ReadAsFile(text) : Read(text), nullptr);
        EXPECT_EQ(Numbers(), std::vector<int32_t>{});
        // The text never states numdimensions: the count of 2 is taken from the length of the
        // delay vectors.
        EXPECT_EQ(net_->numdimensions, 2);
        ASSERT_NE(N()->delayeqns, nullptr);
        // Two parents times two dimensions make four expressions, held in one flat array.
        for (int i = 0; i < 4; ++i) EXPECT_NE(N()->delayeqns[i], nullptr);
        ASSERT_NE(N()->persisteqns, nullptr);
        EXPECT_NE(N()->persisteqns[1], nullptr);
        ASSERT_NE(N()->delays, nullptr);
        // The values lie parent after parent: (1, 1 + 1) for P gives 1, 2 and (0, 2 * 2.5) for Q
        // gives 0, 5.
        EXPECT_EQ(std::vector<double>(N()->delays, N()->delays + 4), (std::vector<double>{1, 2, 0, 5}));
    }
}

// A dynamic net comes out of the reader with its delays and persistence evaluated.
TEST_F(NetReadFieldsTest, DelaysAndPersistenceAreEvaluatedOnRead) {
    ASSERT_NE(Read(NetText("numdimensions = 1;\n"
                           "node P {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};",
                           "kind = NATURE; discrete = TRUE; numstates = 2; parents = (P); "
                           "delays = ((2 * 1.5)); persist = (4);")),
              nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    ASSERT_NE(N()->delays, nullptr);
    // 2 * 1.5 is worked out during the read, so the net holds the number as well as the
    // expression.
    EXPECT_EQ(N()->delays[0], 3.0);
    ASSERT_NE(N()->persist, nullptr);
    EXPECT_EQ(N()->persist[0], 4.0);
}

// An empty list is accepted without a report, unlike a list of one entry for two states, which
// gives -1160. It also leaves the finding from the evidence statement in place: b is the second
// state, so index 1.
TEST_F(NetReadFieldsTest, EmptyLikelihoodMeansNone) {
    ASSERT_NE(Read(NetText("", "kind = NATURE; discrete = TRUE; states = (a, b); parents = (); "
                               "evidence = b; likelihood = ();")),
              nullptr);
    EXPECT_EQ(Numbers(), std::vector<int32_t>{});
    EXPECT_EQ(N()->finding.state, 1);
    EXPECT_EQ(N()->finding.likelihood, nullptr);
}


// State names equal to a shared list are shared, others owned; freeing the net frees only
// what the nodes own (the sanitizer sees any other free).
TEST_F(NetReadFieldsTest, StateNamesAreSharedOrOwned) {
    const struct {
        const char* list;
        std::vector<std::string> names;
        bool standard;
    } cases[] = {
        {"(x, y)", {"x", "y"}, false},
        {"(X, Y, Z)", {"X", "Y", "Z"}, false},
        {"(x0, x1)", {"x0", "x1"}, false},
        {"(s0, s1)", {"s0", "s1"}, true},
        {"(true, false)", {"true", "false"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        ASSERT_NE(Read(NetText("", std::string("kind = NATURE; discrete = TRUE; states = ") + c.list +
                                       "; parents = ();")),
                  nullptr);
        EXPECT_EQ(Numbers(), std::vector<int32_t>{});
        // An assertion rather than an expectation, since the loop below indexes the states by the
        // expected count.
        ASSERT_EQ(N()->var.numstates, static_cast<int32_t>(c.names.size()));
        // The expected side is a std::string, so this compares characters and not pointers.
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(N()->var.states[i], c.names[i]);
        // This tells a shared list from an owned one, which the equal text above can't show.
        EXPECT_EQ(IsStandardNames_bn(N()->var.states), c.standard);
        FreeNet();
    }
}

// A node taking its states from a definition names them in its finding and its table of
// states, whether inheritance comes on demand or in a later pass; a definition with
// another state count gives no names to a node that states its own count.
TEST_F(NetReadFieldsTest, InheritedStatesNameFindingsAndTables) {
    // A complete net body with its own node N, so it is wrapped by hand below and not by NetText,
    // which would add another N. X and F state no names themselves, so hi and lo can be resolved
    // only through D.
    const std::string nodes =
        "define node D {kind = NATURE; discrete = TRUE; states = (lo, hi);};\n"
        "node X (D) {parents = (); evidence = hi;};\n"
        "node F (D) {parents = (X); functable = (hi, lo);};\n"
        "node W (D) {numstates = 3; parents = ();};\n"
        "node N {kind = NATURE; discrete = TRUE; numstates = 2; parents = ();};";
    for (bool onDemand : {true, false}) {
        SCOPED_TRACE(onDemand ? "inherit first" : "inherit later");
        // The flag must be set before the read, as it decides when the states of D reach the nodes
        // made from it. Both settings have to give the same net.
        Parse_bn->InheritFirst = onDemand;
        ASSERT_NE(Read("// ~->[DNET-1]->~\nbnet T {\n" + nodes + "\n};\n"), nullptr);
        Parse_bn->InheritFirst = true;
        EXPECT_EQ(Numbers(), std::vector<int32_t>{});
        const bnode* x = FindNodeNamed_bn("X", net_);
        // D lists lo, hi, so hi is index 1.
        EXPECT_EQ(x->finding.state, 1);
        const bnode* f = FindNodeNamed_bn("F", net_);
        ASSERT_NE(f->rel.functable, nullptr);
        // The entries follow the states of the parent X, which come from D too: hi for the first
        // gives 1, lo for the second gives 0.
        EXPECT_EQ(f->rel.functable[0], 1);
        EXPECT_EQ(f->rel.functable[1], 0);
        const bnode* w = FindNodeNamed_bn("W", net_);
        // The node's own count of 3 wins over the two states of D, and two names can't label three
        // states, so none are taken.
        EXPECT_EQ(w->var.numstates, 3);
        EXPECT_EQ(w->var.states, nullptr);
    }
}

}  // namespace
