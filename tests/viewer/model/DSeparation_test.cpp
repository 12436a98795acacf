/*
 * Checks the d-separation search and the separating-set functions against independent answers:
 * hand-worked small nets, then random nets judged by separation in the moral graph, by following
 * trails, or by brute force. Each net is written as text and loaded through the fixture, so
 * nodes(), window and state describe the net loaded last and a load must come before any query.
 * Node numbers start at 1.
 */
#include <gtest/gtest.h>

#include "NodeSets.h"
#include "ViewerModelFixture.h"
#include "viewer/model/DSeparation.h"
#include "viewer/model/SmallestSeparatingSets.h"

namespace {

class DSeparationTest : public ViewerModelTest {
  protected:
    // The Ys of a whole-net search, as the toolbar asks it.
    std::vector<int> Ys(const std::vector<int>& X, const std::vector<int>& Z) {
        // The arc list and the ancestor flags are both inputs of the search, so they are built
        // first, over the same set of all nodes. The flags start at zero because only ancestors of
        // Z get marked.
        NodeSet all;
        FillAllNodes(all, window.NumOfNodes);
        ArcList list;
        BuildArcList(nodes(), list, all);
        AncestorFlags flags{};
        MarkAncestorsOfZ(nodes(), flags, Of(Z), all);
        NodeSet Y;
        FindAllYs(Of(X), Y, Of(Z), all, list, flags);
        return Items(Y);
    }
};

// Nodes are numbered by the order of their node lines, so a is 1, b is 2 and c is 3, even though b
// names c as a parent before c's own line.
const char* kCollider = "node a {\nnode b {\nparents = (a, c);\nnode c {\n";
const char* kChain = "node a {\nnode b {\nparents = (a);\nnode c {\nparents = (b);\n";

TEST_F(DSeparationTest, SearchesOnSmallNets) {
    struct Case {
        const char* what;
        const char* net;
        // In the net with the link used both ways, x is 2 and r is 4. Coming down from t, the
        // search enters a from a parent, and r is blocked there because a is an unknown collider.
        // Only the way up from x through y, b and a reaches r, so the a to b link must remain
        // usable after it was followed downwards.
        std::vector<int> X, Z, Ys;
    } cases[] = {
        {"collider, nothing known", kCollider, {1}, {}, {3}},
        {"collider known: c reached through b", kCollider, {1}, {2}, {}},
        {"collider with a known descendant",
         "node a {\nnode b {\nparents = (a, c);\nnode c {\nnode d {\nparents = (b);\n",
         {1},
         {4},
         {}},
        {"chain with the middle known", kChain, {1}, {2}, {3}},
        {"chain, nothing known", kChain, {1}, {}, {}},
        // A link followed one way must still be followable the other way: r -> a -> b -> y -> x.
        {"trail needing a link both ways",
         "node t {\nnode x {\nparents = (t, y);\nnode a {\nparents = (t, r);\nnode r {\n"
         "node b {\nparents = (a);\nnode y {\nparents = (b);\n",
         {2},
         {},
         {}},
        {"a parent cycle ends",
         "node a {\nparents = (c);\nnode b {\nparents = (a);\nnode c {\nparents = (b);\nnode d {\n",
         {1},
         {2},
         {4}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LoadText(c.net), ViewerStatus::Continue) << c.what;
        EXPECT_EQ(Ys(c.X, c.Z), c.Ys) << c.what;
    }
}

TEST_F(DSeparationTest, FindAllYsIsDSeparationOnRandomNets) {
    // The fixed seed makes a failing round come up again on the next run.
    std::mt19937 rng(4711);
    for (int round = 0; round < 300; ++round) {
        // The first half stays at eight nodes or fewer, where the second check by trails also
        // runs; the rest goes up to fifty nodes.
        int n = std::uniform_int_distribution<int>(2, round < 150 ? 8 : 50)(rng);
        Dag dag = RandomDag(rng, n, 5);
        ASSERT_EQ(LoadText(NetText(dag)), ViewerStatus::Continue);
        std::vector<int> X = RandomNodes(rng, dag, std::uniform_int_distribution<int>(1, 3)(rng));
        std::vector<int> Z =
            RandomNodes(rng, dag, std::uniform_int_distribution<int>(0, 4)(rng), X);
        std::vector<int> moral, trails;
        for (int y = 1; y <= n; ++y) {
            // Members of X and Z are never answers, so the reference lists leave them out. Both
            // lists rise by node number, and the comparison expects the search to return its nodes
            // in that order too.
            if (std::count(X.begin(), X.end(), y) || std::count(Z.begin(), Z.end(), y)) continue;
            if (MoralSeparated(dag, X, Z, y)) moral.push_back(y);
            if (n <= 8 && !TrailConnected(dag, X, Z, y)) trails.push_back(y);
        }
        std::vector<int> found = Ys(X, Z);
        EXPECT_EQ(found, moral) << "round " << round << "\n" << NetText(dag);
        if (n <= 8) {
            EXPECT_EQ(found, trails) << "round " << round;
        }
    }
}

TEST_F(DSeparationTest, SeparatingSetsOfSmallNets) {
    ASSERT_EQ(LoadText(kChain), ViewerStatus::Continue);
    NodeSet S;
    SimpleSeparatingSet(nodes(), S, 1, 3);
    EXPECT_EQ(Items(S), std::vector<int>{2});
    // The 9 is a placeholder: no set can separate a parent from its child, so the call must return
    // false and leave R as it was.
    NodeSet R = Of({9});
    EXPECT_FALSE(MinimalSeparatingSet(nodes(), 1, 2, R)); // parent and child
    EXPECT_EQ(Items(R), std::vector<int>{9});
    std::vector<std::string> lines;
    EXPECT_EQ(XY_AllMin_D_Separation(state, window, 1, 3, lines), ViewerStatus::Continue);
    EXPECT_EQ(lines, std::vector<std::string>{"b "});

    ASSERT_EQ(LoadText("node r1 {\nnode r2 {\n"), ViewerStatus::Continue);
    // Starts with a stale member to show that the function empties the set before filling it.
    S = Of({5});
    SimpleSeparatingSet(nodes(), S, 1, 2);
    EXPECT_EQ(S.Count, 0); // two roots with no common ancestor

    ASSERT_EQ(LoadText("node a {\ntitle = \"Alpha\";\nnode b {\n"), ViewerStatus::Continue);
    // A title takes the place of the name as the label, and surrounding blanks are ignored. Node b
    // has no title and is found by name, while "a" is hidden by its title and gives 0.
    EXPECT_EQ(NodeByLabel(state, window, "  Alpha "), 1);
    EXPECT_EQ(NodeByLabel(state, window, "b"), 2);
    EXPECT_EQ(NodeByLabel(state, window, "a"), 0);
}

// Brute force over the candidates inside the ancestral set, in the order of their positions.
std::vector<std::vector<int>> SmallestSeparators(const Dag& dag, const NodeSet& C, int x, int y) {
    std::vector<int> candidates = Items(C);
    // Sizes are tried upwards from one, so the first size with any hit is the smallest. The empty
    // set is not tried; the caller skips pairs that need no separator.
    for (int k = 1; k <= C.Count; ++k) {
        std::vector<std::vector<int>> found;
        std::vector<int> pick;
        // Picks rising positions only, so each combination comes up once and in position order:
        // for three candidates and k = 2 these are 0 1, 0 2 and 1 2.
        std::function<void(int)> choose = [&](int first) {
            if (static_cast<int>(pick.size()) == k) {
                std::vector<int> Z;
                for (int p : pick)
                    Z.push_back(candidates[p]);
                if (MoralSeparated(dag, {x}, Z, y)) found.push_back(Z);
                return;
            }
            for (int i = first; i < C.Count; ++i) {
                pick.push_back(i);
                choose(i + 1);
                pick.pop_back();
            }
        };
        choose(0);
        if (!found.empty()) return found;
    }
    return {};
}

TEST_F(DSeparationTest, SeparatingSetsSeparateOnRandomNets) {
    std::mt19937 rng(1947);
    for (int round = 0; round < 15; ++round) {
        Dag dag = RandomDag(rng, std::uniform_int_distribution<int>(3, 12)(rng), 4);
        ASSERT_EQ(LoadText(NetText(dag)), ViewerStatus::Continue);
        std::vector<std::vector<int>> kids = dag.children();
        for (int x = 1; x <= dag.n; ++x) {
            NodeSet blanket;
            IsolatingSet(nodes(), x, blanket);
            // The expected set is parents, children and the children's other parents. x is a
            // parent of each of its children, so it has to be taken out again below.
            std::vector<int> expected(dag.parents[x]);
            for (int c : kids[x]) {
                expected.push_back(c);
                expected.insert(expected.end(), dag.parents[c].begin(), dag.parents[c].end());
            }
            std::vector<int> got = Items(blanket);
            std::erase(expected, x);
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            // Sorted but not made unique, so a node listed twice by IsolatingSet fails the
            // comparison.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "blanket of " << x;
            for (int y = 1; y <= dag.n; ++y) {
                if (y != x && !IsMember(y, blanket)) {
                    EXPECT_TRUE(MoralSeparated(dag, {x}, Items(blanket), y)) << x << " " << y;
                }
            }

            // Every pair is met in both orders, so x and y must be interchangeable for these
            // functions.
            for (int y = 1; y <= dag.n; ++y) {
                if (y == x) continue;
                NodeSet R = Of({42});
                if (AreAdjacent(nodes(), x, y)) {
                    EXPECT_FALSE(MinimalSeparatingSet(nodes(), x, y, R));
                    EXPECT_EQ(Items(R), std::vector<int>{42});
                    continue;
                }
                NodeSet simple, parents;
                SimpleSeparatingSet(nodes(), simple, x, y);
                ParentsOfPair(nodes(), parents, x, y);
                EXPECT_TRUE(MoralSeparated(dag, {x}, Items(simple), y)) << x << " " << y;
                EXPECT_TRUE(MoralSeparated(dag, {x}, Items(parents), y)) << x << " " << y;
                ASSERT_TRUE(MinimalSeparatingSet(nodes(), x, y, R));
                std::vector<int> minimal = Items(R);
                EXPECT_TRUE(MoralSeparated(dag, {x}, minimal, y)) << x << " " << y;
                std::vector<bool> an = AncestorsAndSelf(dag, {x, y});
                for (std::size_t i = 0; i < minimal.size(); ++i) {
                    EXPECT_TRUE(an[minimal[i]]);
                    std::vector<int> fewer(minimal);
                    // Dropping one node at a time is enough. Within the ancestors of x and y,
                    // adding nodes to a separating set never undoes the separation, so if a
                    // smaller subset worked, some single removal would work too.
                    fewer.erase(fewer.begin() + i);
                    EXPECT_FALSE(MoralSeparated(dag, {x}, fewer, y)) << "droppable " << minimal[i];
                }

                // These pairs are already separated with nothing known, which the brute force does
                // not cover.
                if (MoralSeparated(dag, {x}, {}, y)) continue;
                NodeSet C;
                AncestralSet(nodes(), Of({x}), Of({y}), C);
                // The two ends cannot be members of their own separating set, so they are not
                // candidates.
                RemoveNode(x, C);
                RemoveNode(y, C);
                std::vector<std::string> expectedLines;
                for (const std::vector<int>& Z : SmallestSeparators(dag, C, x, y)) {
                    std::string line;
                    for (int z : Z)
                        line += (line.empty() ? "" : " , ") + NodeName(z);
                    // Matches the list format shown to the user: names joined by " , " with one
                    // closing blank, such as "b , c ".
                    expectedLines.push_back(line + " ");
                }
                std::vector<std::string> lines;
                ASSERT_EQ(XY_AllMin_D_Separation(state, window, x, y, lines),
                          ViewerStatus::Continue);
                // The order of the lines counts as well, so the sets must come in the order of the
                // candidates' positions.
                EXPECT_EQ(lines, expectedLines) << x << " " << y << "\n" << NetText(dag);
            }
        }
    }
    // None of these calls may have raised a message on the screen, in any round.
    EXPECT_TRUE(screen.shown.empty());
}

} // namespace
