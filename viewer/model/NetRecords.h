// The records a net window keeps of its net: each node's name, title, label, centre and
// links. Node numbers run 1 .. NumOfNodes in the order of the node lines (index 0 of a node
// array is unused). A link is held twice, as a Children entry of the parent and a Parents
// entry of the child, both carrying the same Arc; counts never pass the limits below.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "viewer/model/NodeSet.h"

constexpr int kMaxWindows = 4; // window slots
constexpr int kMaxLinks = 20;  // parents, and children, of one node
constexpr int kMaxArcs = 255;  // links of a net, and arrows of a window

struct LinkRef {
    int Node = 0; // the node at the other end
    int Arc = 0;  // the arrow drawing this link; 0 until it is made
};

struct NodeRec {
    std::string Name;
    std::string Title;
    std::string Label; // shown and written for the node: the title, else the name
    std::string ParentsText;
    std::array<LinkRef, kMaxLinks>
        Parents{}; // entries 1 .. ParentCount, in the parents line's order
    int ParentCount = 0;
    std::array<LinkRef, kMaxLinks> Children{}; // entries 1 .. ChildCount, in the children's order
    int ChildCount = 0;
    float X = 0;
    float Y = 0;

    const LinkRef& parent(int slot) const { return Parents[slot - 1]; }
    const LinkRef& child(int slot) const { return Children[slot - 1]; }
};

using NodeArray = std::array<NodeRec, kMaxNodes + 1>;

// Marks of a node on the screen.
enum NodeMarkValue {
    MarkPlain = 0,
    MarkChosen = 1,
    MarkQueryX = 2,
    MarkKnownZ = 4,
    MarkResult = 5
};

struct NetRec {
    NodeArray Nodes{};
    std::array<int, kMaxNodes + 1> NodeMark{};
    // The lines of "AllPaths.txt" shown as path buttons; entry 0 holds no path.
    std::vector<std::string> PathLines{std::string()};
};

inline const NetRec EmptyNet{};

// What the model keeps of one net window: its slot in the viewer's Nets, its caption (the
// net file's full path) and the counts and widths the window's procedures share.
struct NetWindow {
    int WindowIndex = 0; // 1 .. kMaxWindows
    std::string Caption;
    int NumOfNodes = 0;
    float MaxNameLen = 0;      // widest label's text width, in twips
    std::string MaxStringPair; // longest pairs-list text, by characters
    int NumOfArcs = 0;
};
