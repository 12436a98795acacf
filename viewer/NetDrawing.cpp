// Arrow geometry follows the screen's axes (y grows downwards): the quadrant of an arrow
// decides which way each end moves to reach the picture rims and which of the two
// candidate points of a head stroke lies on the tail side.
#include "viewer/NetDrawing.h"

#include "viewer/ResultViews.h"

#include <cmath>

namespace {

// A quarter turn in radians, about 1.5708, whatever the name suggests; ArcAngle counts in
// multiples of it.
constexpr double kHalfTurn = 2 * 3.14159265358979 / 4; // h of the angle rules

// A net without a positive extent: the nodes on a grid of ceil(sqrt(n)) columns.
void PlaceOnGrid(frmDisplayNet& w, int n, float height, float width) {
    int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    int rows = (n + columns - 1) / columns;
    for (int i = 1; i <= n; ++i) {
        int column = (i - 1) % columns, row = (i - 1) / columns;
        // A single column or row is put at 0, which also avoids dividing by zero.
        w.imgNode(i).Left = columns > 1 ? width * static_cast<float>(column) / static_cast<float>(columns - 1) : 0;
        w.imgNode(i).Top = rows > 1 ? height * static_cast<float>(row) / static_cast<float>(rows - 1) : 0;
    }
}

float CentreX(const pf::Control& picture) { return picture.Left + picture.Width / 2; }
float CentreY(const pf::Control& picture) { return picture.Top + picture.Width / 2; }

} // namespace

Extent NetExtent(const NodeArray& nodes, int count) {
    Extent e;
    if (count < 1) return e;
    // The maxima start from node 1, not from 0, so a net with only negative centres keeps a
    // negative maximum and DrawNet sends it to the grid.
    e.maxX = static_cast<int32_t>(std::lround(nodes[1].X));
    e.maxY = static_cast<int32_t>(std::lround(nodes[1].Y));
    for (int i = 2; i <= count; ++i) {
        int32_t x = static_cast<int32_t>(std::lround(nodes[i].X));
        int32_t y = static_cast<int32_t>(std::lround(nodes[i].Y));
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
    }
    return e;
}

void DrawNet(frmDisplayNet& w, int height, int width) {
    // DrawArc counts this up with each arrow it makes and uses the count as the arrow's index, so
    // it must start at 0.
    w.window.NumOfArcs = 0;
    int k = 0;
    int n = w.window.NumOfNodes;
    const NodeArray& nodes = w.nodes();
    Extent e = NetExtent(nodes, n);
    for (int i = 1; i <= n; ++i) {
        pf::Control& picture = w.imgNode.load(i);
        picture.Visible = true;
        // Scales by the maximum alone, without subtracting the minimum: X 200 with a maximum of
        // 400 and a width of 8100 gives Left 4050.
        if (e.maxX > 0 && e.maxY > 0) {
            picture.Left = nodes[i].X / static_cast<float>(e.maxX) * static_cast<float>(width);
            picture.Top = nodes[i].Y / static_cast<float>(e.maxY) * static_cast<float>(height);
        }
        pf::Control& label = w.lblNodeTitle.load(i);
        label.Visible = true;
        label.setCaption(nodes[i].Label);
        label.ZOrder();
    }
    if (e.maxX <= 0 || e.maxY <= 0) PlaceOnGrid(w, n, static_cast<float>(height), static_cast<float>(width));
    // Labels wait until the pictures have their final places, from scaling or from the grid.
    for (int i = 1; i <= n; ++i)
        PlaceLabel(w.imgNode(i), w.lblNodeTitle(i));
    // Arrows come last because each reads the pictures at both its ends, and a child may have a
    // higher number than its parent.
    for (int i = 1; i <= n; ++i)
        for (int s = 1; s <= nodes[i].ChildCount; ++s)
            DrawArc(w, i, s, k, w.window.NumOfArcs, true, true, 0);
}

void DrawArc(frmDisplayNet& w, int i, int s, int& k, int& count, bool create, bool childSlot, pf::ColorValue colour) {
    NodeArray& nodes = w.nodes();
    if (create) {
        // Tested before the count rises, so the count never passes the limit. The exception
        // abandons the rest of the drawing.
        if (count >= kMaxArcs) {
            ShowMessage("Too Many Arcs in this net");
            throw WindowUnloading{};
        }
        k = ++count;
        pf::Control& arc = w.lneArc.load(k);
        arc.Visible = true;
        arc.ZOrder();
        // The arrow's index is stored at both ends, in the child slot here and in the matching
        // parent slot of the child, so the arrow can be found from either node. Creation works
        // through child slot s, so create needs childSlot true.
        LinkRef& child = nodes[i].Children[s - 1];
        child.Arc = k;
        NodeRec& c = nodes[child.Node];
        for (int p = 1; p <= kMaxLinks; ++p)
            if (c.Parents[p - 1].Node == i) {
                c.Parents[p - 1].Arc = k;
                break;
            }
    }
    int parent = childSlot ? i : nodes[i].parent(s).Node;
    int child = childSlot ? nodes[i].child(s).Node : i;
    float x1 = CentreX(w.imgNode(parent)), y1 = CentreY(w.imgNode(parent));
    float x2 = CentreX(w.imgNode(child)), y2 = CentreY(w.imgNode(child));
    double theta = ArcAngle(x1, y1, x2, y2);
    // Picture 0 serves as the measure for all nodes; half its width is the radius of the rim.
    double half = w.imgNode(0).Width / 2.0;
    double dx = std::fabs(std::cos(theta)) * half, dy = std::fabs(std::sin(theta)) * half;
    // One row per quadrant: signs for tail x, tail y, head x, head y, which move both ends towards
    // each other. From centre (0,0) to (2000,0) with a half width of 367.5, quadrant 1 applies and
    // the arrow runs from 367.5 to 1632.5.
    static constexpr int kSigns[5][4] = {{0, 0, 0, 0}, {1, -1, -1, 1}, {-1, -1, 1, 1}, {-1, 1, 1, -1}, {1, 1, -1, -1}};
    const int* sign = kSigns[Quadrant(x1, y1, x2, y2)];
    pf::Control& arc = w.lneArc(k);
    arc.X1 = static_cast<float>(x1 + sign[0] * dx);
    arc.Y1 = static_cast<float>(y1 + sign[1] * dy);
    arc.X2 = static_cast<float>(x2 + sign[2] * dx);
    arc.Y2 = static_cast<float>(y2 + sign[3] * dy);
    if (create) {
        for (pf::ControlArray* head : {&w.lneArcHead1, &w.lneArcHead2}) {
            pf::Control& stroke = head->load(k);
            stroke.Visible = true;
            stroke.ZOrder();
        }
    }
    arc.BorderColor = colour;
    DrawArrowHeads(arc, w.lneArcHead1(k), w.lneArcHead2(k), colour);
}

// The tests overlap on the axes, so their order decides: level arrows get 1 to the right and 2 to
// the left, vertical ones 1 upwards and 3 downwards, and equal points 1. Only a NaN coordinate
// reaches 0.
int Quadrant(float x1, float y1, float x2, float y2) {
    if (x1 <= x2 && y1 >= y2) return 1;
    if (x1 >= x2 && y1 >= y2) return 2;
    if (x1 >= x2 && y1 <= y2) return 3;
    if (x1 <= x2 && y1 <= y2) return 4;
    return 0;
}

// For a slanted arrow this is the direction from the second point back to the first,
// counterclockwise as seen on the screen: (0,0) to (100,100) gives 135 degrees. DrawArc uses only
// the sizes of its cosine and sine. Equal x values are handled apart to avoid dividing by zero.
double ArcAngle(float x1, float y1, float x2, float y2) {
    const double h = kHalfTurn;
    double theta = x1 == x2 ? (y1 <= y2 ? h : 3 * h) : std::atan(static_cast<double>(y2 - y1) / (x2 - x1));
    switch (Quadrant(x1, y1, x2, y2)) {
    case 1: return h - theta + h;
    case 2: return h - theta + 3 * h;
    case 3: return -theta;
    case 4: return 2 * h - theta;
    default: return theta;
    }
}

namespace {
const double kHeadTangent = std::tan(62.8318530717958 / 180); // 20 degrees

void PlaceStroke(pf::Control& stroke, const pf::Control& line, double x, double y, pf::ColorValue colour) {
    stroke.BorderColor = colour;
    stroke.X1 = line.X2;
    stroke.Y1 = line.Y2;
    stroke.X2 = static_cast<float>(x);
    stroke.Y2 = static_cast<float>(y);
}
} // namespace

double HeadSlope1(const pf::Control& line, double& m, bool& defined) {
    defined = true;
    // The tangent of -70 degrees, 20 degrees off the vertical; HeadSlope2 returns the opposite
    // slope for the other side. m is not set on this path.
    if (line.X1 == line.X2) return std::tan(-219.9114857512853 / 180);
    m = static_cast<double>(line.Y2 - line.Y1) / (line.X2 - line.X1);
    // The tangent rule for the arrow's angle less 20 degrees; HeadSlope2 adds them. A level arrow
    // gives slopes of about -0.364 and 0.364. A zero denominator means the stroke is vertical.
    if (m * kHeadTangent + 1 != 0) return (m - kHeadTangent) / (1 + m * kHeadTangent);
    defined = false;
    return 0;
}

double HeadSlope2(const pf::Control& line, double m, bool& defined) {
    defined = true;
    if (line.X1 == line.X2) return std::tan(-345.5751918948769 / 180);
    if (1 - kHeadTangent * m != 0) return (kHeadTangent + m) / (1 - kHeadTangent * m);
    defined = false;
    return 0;
}

HeadCandidates HeadPoints(const pf::Control& line, bool defined, double slope) {
    double x2 = line.X2, y2 = line.Y2;
    HeadCandidates p;
    if (!defined) {
        p.xa = p.xb = x2;
        p.ya = y2 - kHeadLength;
        p.yb = y2 + kHeadLength;
        return p;
    }
    // Intersects the stroke's line y = slope * x + c with a circle of radius kHeadLength round the
    // tip, as x² + 2Bx + C = 0. A tip at (0,0) with slope 0 gives C = -40000 and the points
    // (200,0) and (-200,0).
    double c = y2 - x2 * slope;
    double A = slope * slope + 1;
    double B = (c * slope - x2 - y2 * slope) / A;
    double C = (c * c + x2 * x2 - 2 * c * y2 + y2 * y2 - kHeadLength * kHeadLength) / A;
    // Rounding can push the difference just below zero, which would make the root NaN.
    double root = std::sqrt(std::max(0.0, B * B - C));
    p.xa = -B + root;
    p.xb = -B - root;
    p.ya = p.xa * slope + c;
    p.yb = p.xb * slope + c;
    return p;
}

namespace {
void Take(bool takeA, const HeadCandidates& p, double& x, double& y) {
    x = takeA ? p.xa : p.xb;
    y = takeA ? p.ya : p.yb;
}
} // namespace

// Each case tests the coordinate whose side stays the same over the whole quadrant. In quadrant 1
// the tail lies down and left; stroke 1, turned 20 degrees, can pass to the right of the tip but
// stays below it, so y decides. Stroke 2 can rise above the tip but stays left of it, so
// PickHeadPoint2 tests x there.
void PickHeadPoint1(const pf::Control& line, const HeadCandidates& p, double& x, double& y) {
    double x2 = line.X2, y2 = line.Y2;
    switch (Quadrant(line.X1, line.Y1, line.X2, line.Y2)) {
    case 1: Take(p.ya > y2, p, x, y); break;
    case 2: Take(p.xa > x2, p, x, y); break;
    case 3: Take(p.ya < y2, p, x, y); break;
    case 4: Take(p.xa < x2, p, x, y); break;
    default: break;
    }
}

void PickHeadPoint2(const pf::Control& line, const HeadCandidates& p, double& x, double& y) {
    double x2 = line.X2, y2 = line.Y2;
    switch (Quadrant(line.X1, line.Y1, line.X2, line.Y2)) {
    case 1: Take(p.xa < x2, p, x, y); break;
    case 2: Take(p.ya > y2, p, x, y); break;
    case 3: Take(p.xa > x2, p, x, y); break;
    case 4: Take(p.ya < y2, p, x, y); break;
    default: break;
    }
}

void PickHeadPointVertical(const pf::Control& line, const HeadCandidates& p, double& x, double& y) {
    double y2 = line.Y2;
    // An upward arrow has its tail below the tip, where y is larger.
    bool up = line.Y1 > line.Y2;
    Take(up ? p.ya > y2 : p.ya < y2, p, x, y);
}

void DrawArrowHeads(const pf::Control& line, pf::Control& head1, pf::Control& head2, pf::ColorValue colour) {
    bool vertical = line.X1 == line.X2;
    double m = 0, x = line.X2, y = line.Y2;
    bool defined = true;
    // Has to run before HeadSlope2, which takes the m set here.
    double slope1 = HeadSlope1(line, m, defined);
    HeadCandidates p = HeadPoints(line, defined, slope1);
    vertical ? PickHeadPointVertical(line, p, x, y) : PickHeadPoint1(line, p, x, y);
    PlaceStroke(head1, line, x, y, colour);
    double slope2 = HeadSlope2(line, m, defined);
    p = HeadPoints(line, defined, slope2);
    vertical ? PickHeadPointVertical(line, p, x, y) : PickHeadPoint2(line, p, x, y);
    PlaceStroke(head2, line, x, y, colour);
}

void PlaceLabel(const pf::Control& picture, pf::Control& label) {
    label.Left = picture.Left + picture.Width / 2;
    label.Top = picture.Top;
}

// The inverse of PlaceLabel: a picture 735 wide at Left 1000 puts its label at 1367.5, and this
// brings it back to 1000.
void PlaceImage(const pf::Control& label, pf::Control& picture) {
    picture.Left = label.Left - picture.Width / 2;
    picture.Top = label.Top;
}

void ClearNetMarks(frmDisplayNet& w) {
    for (int i = 1; i <= w.window.NumOfNodes; ++i)
        w.setNode(i, kNodePicture, MarkPlain);
    w.NumOfChosenNodes = 0;
    std::vector<std::string> lines = w.net().PathLines;
    // Entry 0 is not treated as a path, so paths run from 1 to last. An empty list gives -1 and
    // both loops are skipped.
    int last = static_cast<int>(lines.size()) - 1;
    for (int k = 1; k <= last; ++k)
        if (w.cmdPath.isLoaded(k)) w.cmdPath(k).Visible = false;
    w.frapaths.Visible = false;
    for (int k = 1; k <= last; ++k)
        HighlightPath(w, lines[k], kBlack);
    w.explanation().setText("");
}

namespace {
// The chosen nodes in node order, up to `most` + 1 of them.
std::vector<int> Chosen(frmDisplayNet& w, int most) {
    std::vector<int> found;
    // Stops one past the allowed number, which is enough to tell too many from the right count.
    for (int i = 1; i <= w.window.NumOfNodes && static_cast<int>(found.size()) <= most; ++i)
        if (w.mark(i) == MarkChosen) found.push_back(i);
    return found;
}
} // namespace

// On success first is the lower node number, whatever the order of the clicks; on failure both
// outputs keep their values.
bool TwoChosenNodes(frmDisplayNet& w, int& first, int& second) {
    std::vector<int> found = Chosen(w, 2);
    if (found.size() == 2) {
        first = found[0];
        second = found[1];
        return true;
    }
    ShowMessage(found.size() > 2 ? "More than Two nodes have been chosen " : "Please choose two nodes ");
    return false;
}

bool OneChosenNode(frmDisplayNet& w, int& node) {
    std::vector<int> found = Chosen(w, 1);
    if (found.size() == 1) {
        node = found[0];
        return true;
    }
    ShowMessage(found.size() > 1 ? "More than One node have been chosen " : "Please choose a node ");
    return false;
}
