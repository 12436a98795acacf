// Drawing a net with controls: a picture and a label per node placed from the centres, an
// arrow per link from rim to rim with its two head strokes, and the resets and checks of
// the chosen nodes. Coordinates are twips held as singles, as the controls hold them.
#pragma once

#include "viewer/DisplayNet.h"

inline constexpr float kNodeSize = 735;         // a node picture's side
inline constexpr double kHeadLength = 200;      // a head stroke's length
inline constexpr float kNetAreaWidth = 8100;    // the area a new net is drawn into
inline constexpr float kNetAreaHeight = 6100;

struct Extent {
    int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};
// The extent of the centres, each rounded to a whole number; the minima start at 0.
Extent NetExtent(const NodeArray& nodes, int count);

// Loads and places every picture and label and draws every arrow. A net without a positive
// extent goes on a grid in node order. A 256th arrow unloads the window (WindowUnloading).
void DrawNet(frmDisplayNet& w, int height, int width);
// Makes (create) and places one arrow: node i's child slot s, or its parent slot s when not
// childSlot. `k` is the arrow's index (set when made), `count` the window's arrows.
void DrawArc(frmDisplayNet& w, int i, int s, int& k, int& count, bool create, bool childSlot,
             pf::ColorValue colour);

double ArcAngle(float x1, float y1, float x2, float y2);
int Quadrant(float x1, float y1, float x2, float y2);

void DrawArrowHeads(const pf::Control& line, pf::Control& head1, pf::Control& head2, pf::ColorValue colour);
// The slope of stroke 1 (and the arrow's slope m, which stroke 2 reads) or of stroke 2;
// `defined` false for a vertical stroke.
double HeadSlope1(const pf::Control& line, double& m, bool& defined);
double HeadSlope2(const pf::Control& line, double m, bool& defined);
struct HeadCandidates {
    double xa = 0, xb = 0, ya = 0, yb = 0;
};
// The two points kHeadLength from the tip on the stroke's line.
HeadCandidates HeadPoints(const pf::Control& line, bool defined, double slope);
// The candidate on the tail side; with quadrant 0 the point is left as it was.
void PickHeadPoint1(const pf::Control& line, const HeadCandidates& p, double& x, double& y);
void PickHeadPoint2(const pf::Control& line, const HeadCandidates& p, double& x, double& y);
void PickHeadPointVertical(const pf::Control& line, const HeadCandidates& p, double& x, double& y);

void PlaceLabel(const pf::Control& picture, pf::Control& label);
void PlaceImage(const pf::Control& label, pf::Control& picture);

// Every node plain, no chosen nodes, path buttons hidden, paths black, explanation empty.
void ClearNetMarks(frmDisplayNet& w);
// True when exactly two (one) nodes are chosen, with them in node order; else a message.
bool TwoChosenNodes(frmDisplayNet& w, int& first, int& second);
bool OneChosenNode(frmDisplayNet& w, int& node);
