#include "viewer/model/NetReader.h"

#include <string_view>

#include "viewer/model/ViewerText.h"

#ifndef TARVEK_VIEWER_MARKER_FILE
#define TARVEK_VIEWER_MARKER_FILE ""
#endif
#ifndef TARVEK_VIEWER_WORK_FOLDER
#define TARVEK_VIEWER_WORK_FOLDER ""
#endif
#ifndef TARVEK_VIEWER_APP_FOLDER
#define TARVEK_VIEWER_APP_FOLDER ""
#endif
#ifndef TARVEK_VIEWER_NETS_FOLDER
#define TARVEK_VIEWER_NETS_FOLDER ""
#endif

namespace {

constexpr std::string_view kNoText;

// The text before the first blank when that blank is not the line's first character.
std::string_view FirstWord(std::string_view line) {
    std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos || blank == 0) return kNoText;
    return line.substr(0, blank);
}

// The text strictly between positions `open` and `close`; empty unless both were found and
// `open` comes first.
std::string_view Between(std::string_view line, std::size_t open, std::size_t close) {
    if (open == std::string_view::npos || close == std::string_view::npos || close <= open)
        return kNoText;
    return line.substr(open + 1, close - open - 1);
}

std::string NameOfNodeLine(std::string_view line) {
    std::size_t blank = line.find(' ');
    std::size_t brace = line.find('{');
    if (brace == std::string_view::npos || brace < blank) return TrimBlanks(line.substr(blank + 1));
    return TrimBlanks(Between(line, blank, brace));
}

// The title runs from after the first quote to the closing quote before the first ';'.
// When that ';' is missing or lies inside the quotes, the text between the first and the
// last quote is taken.
std::string TitleOfTitleLine(std::string_view line) {
    std::size_t quote = line.find('"');
    if (quote == std::string_view::npos) return std::string();
    std::size_t lastQuote = line.rfind('"');
    std::size_t semicolon = line.find(';');
    if (semicolon != std::string_view::npos && semicolon > lastQuote && semicolon >= quote + 2)
        return TrimBlanks(line.substr(quote + 1, semicolon - quote - 2));
    return TrimBlanks(Between(line, quote, lastQuote));
}

void FixLabel(NodeRec& node) {
    node.Label = node.Title.empty() ? node.Name : node.Title;
}

void WidenForLabel(ViewerServices& services, NetWindow& window, const NodeRec& node) {
    float width = services.textWidth(node.Label);
    if (window.MaxNameLen < width) window.MaxNameLen = width;
}

} // namespace

std::string TabsToSpaces(std::string line, char tab) {
    while (!line.empty() && line[0] == tab) {
        line[0] = ' ';
        line = TrimBlanks(line);
    }
    return TrimBlanks(line);
}

void ParseNetLine(NodeArray& nodes, const std::string& line, int& count, bool& centreSeen) {
    std::string_view text(line);
    std::string_view word = FirstWord(text);
    if (word == "node") {
        if (count >= kMaxNodes) return;
        nodes[++count].Name = NameOfNodeLine(text);
        return;
    }
    if (count < 1) return; // field lines before any node belong to none
    NodeRec& node = nodes[count];
    if (word == "parents") {
        node.ParentsText = std::string(Between(text, text.find('('), text.find(')')));
    } else if (word == "title") {
        node.Title = TitleOfTitleLine(text);
    } else if (word == "center") {
        std::size_t comma = text.find(',');
        node.X = LeadingDecimal(Between(text, text.find('('), comma));
        node.Y = LeadingDecimal(Between(text, comma, text.find(')')));
        centreSeen = true;
    }
}

ViewerStatus ReadNet(ViewerState& state, NetWindow& window, InputFile& file) {
    NodeArray& nodes = NetOf(state, window).Nodes;
    if (file.atEnd()) {
        state.services.messageBox("Error reading net file. \nFile is empty?", "Reading net Error",
                                  MsgIcon::Warning, MsgButtons::Ok);
        window.NumOfNodes = 0;
        return ViewerStatus::Continue;
    }
    int count = 0;
    bool started = false;
    // A node's label is fixed at its centre line; one whose block ends without a centre
    // line gets it when its block ends, so that no node is left without a label.
    std::array<bool, kMaxNodes + 1> labelled{};
    auto finishBlock = [&] {
        if (count > 0 && !labelled[count]) {
            FixLabel(nodes[count]);
            WidenForLabel(state.services, window, nodes[count]);
            labelled[count] = true;
        }
    };
    std::string line;
    while (file.readLine(line)) {
        line = TabsToSpaces(line, '\t');
        if (line.starts_with("node ")) started = true;
        if (!started) continue;
        if (FirstWord(line) == "node") {
            if (count == kMaxNodes) {
                state.services.messageBox(" Too Many Nodes in this net", "", MsgIcon::None,
                                          MsgButtons::Ok);
                return ViewerStatus::UnloadWindow;
            }
            finishBlock();
        }
        bool centreSeen = false;
        ParseNetLine(nodes, line, count, centreSeen);
        if (centreSeen) {
            FixLabel(nodes[count]);
            WidenForLabel(state.services, window, nodes[count]);
            labelled[count] = true;
        }
    }
    finishBlock();
    window.NumOfNodes = count;
    return ViewerStatus::Continue;
}

// ---- Linking

namespace {

// Calls `link`(child, parent) for every parent name of every node that names a node, in
// the order the records keep: nodes in order, each one's parents in its line's order.
template <typename Link> void ForEachLink(const NodeArray& nodes, int count, Link link) {
    for (int i = 1; i <= count; ++i) {
        std::string rest = nodes[i].ParentsText;
        while (!rest.empty()) {
            std::string part;
            std::size_t comma = rest.find(',');
            if (comma != std::string::npos) {
                part = rest.substr(0, comma);
                rest = rest.substr(comma + 1);
            } else {
                part = rest;
                rest.clear();
            }
            part = TrimBlanks(part);
            rest = TrimBlanks(rest);
            for (int j = 1; j <= count; ++j)
                if (nodes[j].Name == part) {
                    if (!link(i, j)) return;
                    break;
                }
        }
    }
}

ViewerStatus RefuseLinks(ViewerServices& services, const std::string& text) {
    services.messageBox(text, "", MsgIcon::None, MsgButtons::Ok);
    return ViewerStatus::UnloadWindow;
}

} // namespace

ViewerStatus LinkNodes(ViewerServices& services, NodeArray& nodes, int count) {
    // Counting first, so that a net past the limits is refused before anything is linked.
    std::array<int, kMaxNodes + 1> parents{}, children{};
    int links = 0;
    int overfull = 0;
    ForEachLink(nodes, count, [&](int child, int parent) {
        ++links;
        if (++parents[child] > kMaxLinks)
            overfull = child;
        else if (++children[parent] > kMaxLinks)
            overfull = parent;
        return overfull == 0 && links <= kMaxArcs;
    });
    if (overfull != 0)
        return RefuseLinks(services,
                           " Too Many Links for node " + nodes[overfull].Name + " in this net");
    if (links > kMaxArcs) return RefuseLinks(services, "Too Many Arcs in this net");

    for (int i = 1; i <= count; ++i)
        nodes[i].ParentCount = nodes[i].ChildCount = 0;
    ForEachLink(nodes, count, [&](int child, int parent) {
        NodeRec& c = nodes[child];
        NodeRec& p = nodes[parent];
        c.Parents[c.ParentCount++] = LinkRef{parent, 0};
        p.Children[p.ChildCount++] = LinkRef{child, 0};
        return true;
    });
    return ViewerStatus::Continue;
}

// ---- Marker and folders

void CheckMarkerFile(ViewerState& state, const std::string& markerPath) {
    InputFile marker;
    state.MarkerMissing = !marker.open(markerPath);
}

void CheckMarkerFile(ViewerState& state) {
    CheckMarkerFile(state, MarkerFilePath());
}

std::string MarkerFilePath() {
    return TARVEK_VIEWER_MARKER_FILE;
}
std::string FixedWorkFolder() {
    return TARVEK_VIEWER_WORK_FOLDER;
}
std::string FixedApplicationFolder() {
    return TARVEK_VIEWER_APP_FOLDER;
}
std::string FixedNetsFolder() {
    return TARVEK_VIEWER_NETS_FOLDER;
}
