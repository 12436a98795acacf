// Each writer sets the sentence, then marks "IF", the key phrase and its own spans in that
// order; a mark selects, sets bold (and colour), and leaves the selection empty at 0.
#include "viewer/Explanations.h"

#include <optional>

namespace {

constexpr ColorValue kRed = platform::forms::rgb(255, 0, 0);
constexpr ColorValue kLightBlue = platform::forms::rgb(128, 128, 255);
constexpr ColorValue kBlue = platform::forms::rgb(0, 0, 255);
constexpr int kSetStart = 17; // the length of "IF the value of: "
constexpr const char* kLineBreak = "\r\n";

// Counts characters, not bytes, because the box's selections are set in characters. In UTF-8 a
// byte of the form 10xxxxxx continues a character already counted, so it is skipped: a letter
// stored in two bytes counts 1.
int Characters(const std::string& text) {
    int count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

void Mark(RichText& box, int start, int length, std::optional<ColorValue> colour = std::nullopt) {
    // ExactPosition gives -1 for a phrase the text does not hold; the box is then left as it is.
    if (start < 0) return;
    box.setSelStart(start);
    box.setSelLength(length);
    box.setSelBold(true);
    if (colour) box.setSelColor(*colour);
    box.setSelStart(0);
    box.setSelLength(0);
}

// The position of the phrase's first occurrence, case and all, in characters.
int ExactPosition(const RichText& box, const std::string& phrase) {
    // The search gives a byte offset, so the text before the match is counted again in characters.
    size_t at = box.Text().find(phrase);
    return at == std::string::npos ? -1 : Characters(box.Text().substr(0, at));
}

// The text has to be in place before the first mark, since the marks address positions in it.
// Writers add their coloured spans after this call.
void Write(RichText& box, const std::string& text, const std::string& keyPhrase) {
    box.setText("");
    box.setText(text);
    Mark(box, 0, 2);
    Mark(box, ExactPosition(box, keyPhrase), Characters(keyPhrase));
}

std::string Angled(const NodeArray& nodes, int node) { return "<" + nodes[node].Label + ">"; }

} // namespace

void ExplainPair(RichText& box, const NodeArray& nodes, const std::string& S, int X, int Y) {
    Write(box,
          "IF the value of: " + S + " is known then " + kLineBreak + "knowing the value of " + Angled(nodes, X) +
              " WILL NOT CHANGE the belief about the value of " + Angled(nodes, Y) + " and vice versa.",
          "WILL NOT CHANGE");
    // The set directly follows the opening words, so no search is needed: an S of 6 characters
    // covers positions 17 to 22.
    Mark(box, kSetStart, Characters(S), kRed);
}

void ExplainEmptySet(RichText& box, const NodeArray& nodes, int X, int Y) {
    Write(box,
          "IF The value of " + Angled(nodes, X) + " is known it WILL NOT CHANGE the belief about the value of " +
              Angled(nodes, Y) + " and vice versa.",
          "WILL NOT CHANGE");
}

void ExplainObservation(RichText& box, const std::string& X, std::string Z, const std::string& Y) {
    // Replaced before the sentence is built and measured, so the red span fits this wording too:
    // 17 characters from position 17.
    if (Z.empty()) Z = " Non of the nodes";
    std::string head = "IF the value of: " + Z + " is known then " + kLineBreak + "knowing the value of " + X;
    if (!Y.empty())
        Write(box, head + " WILL NOT CHANGE the belief about the value of " + Y + " and vice versa.",
              "WILL NOT CHANGE");
    else
        Write(box, head + " CAN CHANGE the belief about the value of any other " + "node in the Net", "CAN CHANGE");
    Mark(box, kSetStart, Characters(Z), kRed);
    Mark(box, box.Find(X, 0), Characters(X), kLightBlue);
    // Y stands in the sentence only when it is not empty.
    if (!Y.empty()) Mark(box, box.Find(Y, 0), Characters(Y), kBlue);
}

void ExplainIsolation(RichText& box, const NodeArray& nodes, const std::string& B, int X) {
    Write(box,
          "IF the value of: " + B + " is known then " + kLineBreak + "knowing the value of " + Angled(nodes, X) +
              " WILL NOT CHANGE the belief about the value of any other node and vice versa",
          "WILL NOT CHANGE");
    Mark(box, kSetStart, Characters(B), kRed);
    HighlightLabel(box, nodes, X, kLightBlue);
}

// The angle brackets are part of the search, so label A does not match inside label AB. The
// sentence must be written first, as the search runs on the box's present text.
void HighlightLabel(RichText& box, const NodeArray& nodes, int N, ColorValue colour) {
    std::string label = Angled(nodes, N);
    Mark(box, box.Find(label, 0), Characters(label), colour);
}
