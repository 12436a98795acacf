/*
 * Checks the sentences the viewer writes to explain dependence between nodes, both their exact
 * wording and which stretches are bold or coloured. Each test fills a fresh RichText box through
 * one of the Explain functions, then compares the whole text and the list of marked runs. Where a
 * sentence leaves its node labels plain, HighlightLabel colours them afterwards, so it has to run
 * once the text is in the box.
 */
#include <gtest/gtest.h>

#include "viewer/Explanations.h"

namespace {

using platform::forms::rgb;
using Span = RichText::Span;

// Red marks the set taken as known, light blue the node whose value is learned, and blue the nodes
// whose belief is spoken of.
constexpr ColorValue kRed = rgb(255, 0, 0), kLight = rgb(128, 128, 255), kBlue = rgb(0, 0, 255);

// Nodes count from 1: label i goes to slot i + 1 and slot 0 stays empty. Labelled({"A", "B", "C",
// "D"}) puts "D" in slot 4, which is why a test can name the pair as 1 and 4.
NodeArray Labelled(std::vector<std::string> labels) {
    NodeArray nodes{};
    for (size_t i = 0; i < labels.size(); ++i)
        nodes[i + 1].Label = labels[i];
    return nodes;
}

// The runs of the box written as (text, bold, colour), plain black runs left out.
struct Marking {
    std::string text;
    bool bold;
    ColorValue color;
    bool operator==(const Marking&) const = default;
};
// A run counts when it is bold or has a colour other than 0, which is black. "IF" is therefore
// listed with colour 0, while the plain words between the marked ones drop out and need not be
// spelled out in each expectation.
std::vector<Marking> Marked(const RichText& box) {
    std::vector<Marking> runs;
    for (const Span& s : box.spans())
        if (s.bold || s.color != 0) runs.push_back({box.textOf(s.start, s.length), s.bold, s.color});
    return runs;
}
// Lets a failed comparison print its runs readably; the colour appears as its plain number.
std::ostream& operator<<(std::ostream& out, const Marking& r) { return out << "{" << r.text << "," << r.bold << "," << r.color << "}"; }

TEST(ExplanationsTest, ObservationWithoutKnownNodesOrYs) {
    RichText box;
    ExplainObservation(box, "<A>, <B>", "", "");
    EXPECT_EQ(box.Text(), "IF the value of:  Non of the nodes is known then \r\nknowing the value of <A>, <B> CAN CHANGE "
                          "the belief about the value of any other node in the Net");
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0},
                                             {" Non of the nodes", true, kRed},
                                             {"<A>, <B>", true, kLight},
                                             {"CAN CHANGE", true, 0}}));
    // "IF the value of: " fills positions 0 to 16, so the red run starts at 17 with its own
    // leading space. That space is why the text shows two after the colon.
    EXPECT_EQ(box.Find(" Non of the nodes"), 17);
}

// The arguments are the learned nodes, the known set and the unaffected nodes. With the last one
// filled the sentence turns from CAN CHANGE to WILL NOT CHANGE.
TEST(ExplanationsTest, ObservationWithYsColoursEachSet) {
    RichText box;
    ExplainObservation(box, "<A>", "<B>", "<C>, <D>");
    EXPECT_EQ(box.Text(), "IF the value of: <B> is known then \r\nknowing the value of <A> WILL NOT CHANGE the belief "
                          "about the value of <C>, <D> and vice versa.");
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0},
                                             {"<B>", true, kRed},
                                             {"<A>", true, kLight},
                                             {"WILL NOT CHANGE", true, 0},
                                             {"<C>, <D>", true, kBlue}}));
}

TEST(ExplanationsTest, PairWithASetThenItsTwoLabels) {
    RichText box;
    NodeArray nodes = Labelled({"A", "B", "C", "D"});
    ExplainPair(box, nodes, "<B>, <C>", 1, 4);
    HighlightLabel(box, nodes, 1, kLight);
    HighlightLabel(box, nodes, 4, kBlue);
    EXPECT_EQ(box.Text(), "IF the value of: <B>, <C> is known then \r\nknowing the value of <A> WILL NOT CHANGE the "
                          "belief about the value of <D> and vice versa.");
    // Index 2 counts the plain run after "IF" too, which Marked would skip. The set starts at 17
    // and "<B>, <C>" is 8 characters long.
    EXPECT_EQ(box.spans()[2], (Span{17, 8, true, kRed}));
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0},
                                             {"<B>, <C>", true, kRed},
                                             {"<A>", true, kLight},
                                             {"WILL NOT CHANGE", true, 0},
                                             {"<D>", true, kBlue}}));
}

TEST(ExplanationsTest, EmptySetNamesBothNodes) {
    RichText box;
    NodeArray nodes = Labelled({"Smoker", "Visit"});
    // Node 2 is passed first and so opens the sentence, though its label comes second in the
    // array.
    ExplainEmptySet(box, nodes, 2, 1);
    HighlightLabel(box, nodes, 2, kLight);
    HighlightLabel(box, nodes, 1, kBlue);
    EXPECT_EQ(box.Text(), "IF The value of <Visit> is known it WILL NOT CHANGE the belief about the value of <Smoker> "
                          "and vice versa.");
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0},
                                             {"<Visit>", true, kLight},
                                             {"WILL NOT CHANGE", true, 0},
                                             {"<Smoker>", true, kBlue}}));
}

TEST(ExplanationsTest, IsolationOfANodeWithoutArcsColoursNoSet) {
    RichText box;
    NodeArray nodes = Labelled({"Alone"});
    ExplainIsolation(box, nodes, "", 1);
    EXPECT_EQ(box.Text(), "IF the value of:  is known then \r\nknowing the value of <Alone> WILL NOT CHANGE the belief "
                          "about the value of any other node and vice versa");
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0}, {"<Alone>", true, kLight}, {"WILL NOT CHANGE", true, 0}}));
}

TEST(ExplanationsTest, HighlightLabelTakesTheFirstOccurrenceIgnoringCase) {
    RichText box;
    NodeArray nodes = Labelled({"a", "A"});
    // The two labels differ only in case, and node 2 is passed first, so "<A>" stands before "<a>"
    // in the sentence.
    ExplainPair(box, nodes, "<x>", 2, 1);
    HighlightLabel(box, nodes, 1, kBlue);
    // "<a>" finds "<A>" (X, earlier in the sentence) first; the later "<a>" stays plain.
    EXPECT_EQ(Marked(box), (std::vector<Marking>{{"IF", true, 0},
                                             {"<x>", true, kRed},
                                             {"<A>", true, kBlue},
                                             {"WILL NOT CHANGE", true, 0}}));
    // Text that is not there marks nothing.
    NodeArray other = Labelled({"zz"});
    HighlightLabel(box, other, 1, kRed);
    // Still the four runs listed above, with none added or recoloured red.
    EXPECT_EQ(Marked(box).size(), 4u);
}

} // namespace
