// The sentences that explain a result in the window's rich text box, with their bold and
// coloured spans: the known set red, X light blue, Y blue. Positions count characters; the
// line break inside a sentence is CR LF. Each writer replaces the box's whole text.
#pragma once

#include "Platform/forms/RichText.h"
#include "viewer/model/NetRecords.h"

#include <string>

using platform::forms::ColorValue;
using platform::forms::RichText;

// S not empty: knowing S, X tells nothing about Y. The caller highlights X and Y.
void ExplainPair(RichText& box, const NodeArray& nodes, const std::string& S, int X, int Y);
// X and Y have an empty separating set. The caller highlights X and Y.
void ExplainEmptySet(RichText& box, const NodeArray& nodes, int X, int Y);
// Given the Z text, the X text tells nothing about the Y text, or (no Ys) can change any node.
void ExplainObservation(RichText& box, const std::string& X, std::string Z, const std::string& Y);
// Knowing B isolates X; X's label is highlighted.
void ExplainIsolation(RichText& box, const NodeArray& nodes, const std::string& B, int X);
// Bold and `colour` on the first "<label>" of node N, found ignoring case.
void HighlightLabel(RichText& box, const NodeArray& nodes, int N, ColorValue colour);
