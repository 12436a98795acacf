// The records of a net's views: the visual net (one view of a net), the visual node (one
// node drawn in one view), the link record (the drawn path of one link into a visual node),
// its label position, the node drawer base and the lists that hold them. A view keeps
// `nodes` sorted by height, bottom first; every visual node of a live view stands in its
// node's `vns`; a link array holds one record per parent and every array carries its own
// element count.
#pragma once

#include <cstdint>
#include <string>

#include "Basic/Coord.h"
#include "Basic/Ticks.h"
#include "Basic/Types.h"
#include "Bn/core/NodeLabels.h"
#include "Face/PrinterSetting.h"

struct bnet;
struct bnode;
struct brush;
struct font;
struct window_fc;
struct vnet;
struct vnode;
struct vnpart;
struct vnundorec;

// Display forms of a node.
enum DispForm_vn : int32_t {
    DEFAULT_NODEDISP = 0,
    ABSENT_NODEDISP = 1,
    POINT_NODEDISP = 2,
    SHAPE_NODEDISP = 3,
    LABEL_NODEDISP = 4,
    LABELBOX_NODEDISP = 5,
    ICON_NODEDISP = 6,
    BELIEFBARS_NODEDISP = 7,
    BELIEFLINE_NODEDISP = 8,
    BELIEFMETER_NODEDISP = 9,
};
constexpr int32_t NUM_NODEDISPS_vn = 10;

// How the start of a link with shared segments is marked.
enum LinkJoin_vn : int32_t { NONE_LINKJOIN = 0, BALL_LINKJOIN = 1, MERGE_LINKJOIN = 2 };
// What a view shows: the net, its Markov net or its triangulated graph.
enum GraphKind_vn : int32_t { NET_GRAPH = 0, MARKOV_GRAPH = 1, TRIANGULATED_GRAPH = 2 };
// The state of the selection marks.
enum Hilited_vn : int32_t { NOT_HILITED = 0, HILITED = 1, HILITE_LATER = 2 };

constexpr int32_t NUM_VNODE_KINDS = 5;
constexpr int32_t GOBACK_RING_SIZE = 6;
// `dupoffset.x` when no Duplicate has set one.
constexpr int32_t NO_DUPOFFSET = 0x7fff;
// A link path has 1..16383 segments.
constexpr int32_t MAX_VLINK_SEGS = 16383;

// Numbers of the field lists (the file's fields come first).
constexpr int32_t NUM_VNET_FIELDS = 44;
constexpr int32_t NUM_VNET_FILE_FIELDS = 33;
constexpr int32_t NUM_VNODE_FIELDS = 15;
constexpr int32_t NUM_VNODE_FILE_FIELDS = 10;
constexpr int32_t NUM_VLINK_FIELDS = 7;

// ---- Lists ----

// A growable array of visual nodes; the list never owns the nodes themselves.
struct vnodelist {
    vnode** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    bool empty() const { return count <= 0; }
    vnode* nth(int32_t i) const { return items[i]; }
    vnode* last() const { return items[count - 1]; }
    // Appends; a full array grows to twice its capacity plus 32 entries.
    void add(vnode* vnd);
    void insert(int32_t at, vnode* vnd);
    // Position of the first entry equal to vnd, or -1.
    int32_t find(const vnode* vnd) const;
    bool has_member(const vnode* vnd) const { return find(vnd) >= 0; }
    // Removes the entry at the position, moving the rest down.
    void remove_nth(int32_t at);
    // Removes the first entry equal to vnd; false when it is not there.
    bool remove(const vnode* vnd);
    void clear() { count = 0; }
    void reserve(int32_t room);
    // Frees the array, leaving the list empty without storage.
    void freearray();
    // This list becomes a copy of the other (capacity = count).
    void copy(const vnodelist& source);
    // Shrinks the array to the count when more than `slack` entries stand empty.
    void trim(int32_t slack);
};

// A link drawn in a view: the child's visual node and the parent's index.
struct vlinkref {
    vnode* vnd;
    int32_t parent;
};

struct vlinklist {
    vlinkref* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    int32_t num() const { return count; }
    bool empty() const { return count <= 0; }
    void add(vnode* vnd, int32_t parent);
    int32_t find(const vnode* vnd, int32_t parent) const;
    void remove_nth(int32_t at);
    void clear() { count = 0; }
    void reserve(int32_t room);
    void freearray();
    void copy(const vlinklist& source);
};

// ---- Small records ----

// Where a link's label is drawn: its rectangle and the segment that carries it.
struct labelposn {
    rect box;
    int32_t seg;
};

// The drawn path of one link into a visual node: `path` holds numsegs + 1 joints from the
// parent's end to the child's end, path[0].x == -1 while the link is not routed yet.
struct vnlink {
    rect bounds;
    int32_t shareseg;   // joints before it are shared with other links
    int32_t linewidth;  // 0..16383
    struct labelposn* labelposn;  // owned, or none
    int32_t numsegs;    // 1..16383
    coord* path;        // owned, numsegs + 1 entries

    bool routed() const { return path[0].x != -1; }
};

// ---- Node drawers ----

// A drawer of one display form of one visual node. Drawers carry no type word; the visual
// node owns them through its `parts`.
struct vnpart {
    vnode* vnd;  // not owned

    explicit vnpart(vnode* owner) : vnd(owner) {}
    virtual ~vnpart() = default;
    virtual vnpart* Clone(vnode* owner) const = 0;
    virtual int32_t Kind() const = 0;
    virtual void GetSize(int32_t* width, int32_t* height) = 0;
    virtual int32_t StateAt(int32_t x, int32_t y, bool* meter) = 0;
    virtual void HintAt(int32_t x, int32_t y, char* text, rect* box) = 0;
    virtual void NoteChange(int32_t changes) = 0;
    virtual void Draw() = 0;
    virtual void DrawOutline(const brush* color, bool flag) = 0;

    vnpart(const vnpart&) = delete;
    vnpart& operator=(const vnpart&) = delete;
};

struct vnpartlist {
    vnpart** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// ---- Visual node ----

struct vnode {
    uint16_t type = VNODE_TYPE;
    bnode* real = nullptr;  // not owned
    vnet* net = nullptr;    // the view that holds it; not owned
    coord center{-1, -1};
    coord size{-1, -1};
    bool sizegiven = false;
    int32_t dispform = DEFAULT_NODEDISP;
    int32_t MaxNumEntries = -1;
    struct font* font = nullptr;  // a reference of its own, or none for the view's nodefont
    bool hidden = false;
    int32_t height = 1;
    vnlink** links = nullptr;  // one per parent, or none
    int32_t numlinks = 0;      // entries of `links`
    vnpartlist parts;          // owned
    int32_t mark = 1;
    int32_t* fields = nullptr;  // NUM_VNODE_FILE_FIELDS flags of the file reader; owned
    rect bounds{0, 0, 0, 0};

    // Made with the defaults; height = the view's top height + 1 (1 without a view). Not
    // yet in any list (AttachVNode_vn does that).
    vnode(vnet* view, bnode* node);
    ~vnode() = default;
    vnode(const vnode&) = default;
    vnode& operator=(const vnode&) = delete;

    // ---- Access to the net model (net view or graph view) ----
    int32_t NumPreds() const;
    int32_t NumSuccs() const;
    vnode* Pred(int32_t i) const;
    vnode* Succ(int32_t i) const;
    // Every index at which other's node stands among the parents; `buffer` holds *count
    // entries on entry; a larger answer comes in a new block the caller frees.
    int32_t* PredIndexesOf(const vnode* other, int32_t* buffer, int32_t* count) const;
    bool IsDisconn(int32_t i) const;
    const char* LinkName(int32_t i) const;
    int32_t LinkDirection(int32_t i) const;
    bool LinkHasDelay(int32_t i) const;
    bool LinkDelayBar(int32_t i) const;
    const char* NodeName() const;
    bnode* RealNode() const;
    // The record of parent i, or none.
    vnlink* Link(int32_t i) const { return links && i >= 0 && i < numlinks ? links[i] : nullptr; }

    // ---- Drawing and shape ----
    int32_t DispForm() const;
    void Draw(bool linksin, bool linksout, const rect* clip);
    void Erase(bool asbox, bool linksin, bool linksout);
    void DrawLink(int32_t i);
    void EraseLink(int32_t i);
    void EraseLinksIn();
    void EraseLinksOut();
    void Refresh();
    // ---- Drawing with the window (built with the net window) ----
    void DrawLinksFromMarked(int32_t label, const rect* clip);
    void DrawMark(const brush* color);
    bool DrawOutline(const brush* color);
    void DragOutline(int32_t dx, int32_t dy, bool linksin, bool linksout, const vnodelist* moving);
    void ComputeSize();
    void ComputeBounds();
    void Resize();
    void SetDispForm(int32_t form);
    void NoteChange(int32_t changes);
    void NoteValuesChanged(const rect* clip);
    // The state under the point from the drawers, last made first: `meter` tells whether a
    // belief meter answered, `left` whether the point lies left of the meter dial's middle.
    int32_t StateAt(int32_t x, int32_t y, bool* meter, bool* left = nullptr);
    // Appends the hint of the first drawer (last made first) that has one for the point.
    void HintAt(int32_t x, int32_t y, char* text, rect* box);
    // Drawers.
    int32_t PartKind(int32_t form) const;
    vnpart* NewPart(int32_t kind);
    vnpart* FindPart(int32_t kind) const;
    vnpart* GetPart(int32_t kind, bool replace);
    void DrawerSize(int32_t form, int32_t* width, int32_t* height);
    void FreeParts();

    // ---- Moves ----
    void ShiftBy(int32_t dx, int32_t dy);
    coord MoveByLimited(int32_t dx, int32_t dy, int32_t mode);
    coord PlaceAt(int32_t dx, int32_t dy, int32_t mode);
    void RefitLinksAfterMove(int32_t dx, int32_t dy, int32_t mark);
    void MoveToPoint(int32_t x, int32_t y);

    // ---- Link paths ----
    coord OutlinePoint(int32_t x, int32_t y) const;
    void RefitLink(int32_t i, bool parentend, bool childend);
    void RefitLinks(bool renewwidths);
    void RefitStubLink(int32_t i);
    void StraightenLink(int32_t i);
    void StraightenLinks();
    void ShiftLink(int32_t i, int32_t dx, int32_t dy);
    void RouteLink(int32_t i);
    void RouteLinks();
    void RouteStubLink(int32_t i, bool freeold);
    bool LinkIsPlain(int32_t i) const;

    // ---- Selection ----
    void Select();
    void Unselect();
    bool IsSelected() const;
    bool IsLinkSelected(int32_t i) const;

    // ---- Mouse editing (built with the window, above the view model) ----
    // A press on the node at a point of the drawing.
    void Click(int32_t x, int32_t y, bool dbl, bool right);
    // A press on link `index` into the node: on joint `joint` (-1 the parent end) or on
    // segment `joint` when not `onjoint`.
    void ClickLink(int32_t index, int32_t joint, bool onjoint, int32_t x, int32_t y, bool right);
};

// ---- Visual net ----

struct vnet {
    uint16_t type = VNET_TYPE;
    int32_t graphkind = NET_GRAPH;
    vnodelist nodes;          // height order, bottom first; owned
    vnodelist removedvnodes;  // taken out by an edit, kept for undo; owned
    bnet* rlnet = nullptr;    // not owned
    char* dispname = nullptr;
    int32_t dispform = DEFAULT_NODEDISP;
    int32_t defdispform = LABELBOX_NODEDISP;
    int32_t nodelabeling = TITLE_LABELING;
    int32_t NodeMaxNumEntries = 50;
    font* nodefont = nullptr;  // counted references
    font* linkfont = nullptr;
    bool hidelinks = false;
    int32_t linkjoin = NONE_LINKJOIN;
    int32_t showstrength = 0;
    int32_t numnodecolors = 0;
    brush** nodecolors = nullptr;  // permanent colours shared, others owned
    int32_t numlinkcolors = 0;
    brush** linkcolors = nullptr;
    bool filehasvis = true;
    bool visdeclined = false;  // the save under way writes no display information
    bool visatend = false;
    window_fc* Window = nullptr;  // not owned
    rect windowposn{-1, 0, 0, 0};
    coord scrollposn{0, 0};
    double resolution = 72.0;
    double magnification = 1.0;
    coord pagesize{540, 720};
    bool showpagebreaks = false;
    bool usegrid = true;
    double gridspace[2] = {6.0, 6.0};
    rect CommentWindowPosn{-1, 0, 0, 0};
    bool CommentShowing = false;
    void** dialogs = nullptr;  // open node dialogs and table editors; not owned
    int32_t numdialogs = 0;
    window_fc* CommentEditor = nullptr;
    vnundorec* undolist = nullptr;  // newest first; owned
    vnundorec* redolist = nullptr;  // undone last first; owned
    vnodelist selectnodes;
    vlinklist selectlinks;
    int32_t hilited = NOT_HILITED;
    coord dupoffset{NO_DUPOFFSET, 0};
    int32_t editmode = 0;
    bool editrepeat = false;
    bnode* newnodemodel[NUM_VNODE_KINDS] = {};  // shared prototypes
    int32_t* fields = nullptr;  // NUM_VNET_FILE_FIELDS flags of the file reader; owned
    char* name = nullptr;
    rect drawingbnds{0, 0, 1080, 720};
    PrinterSetting* printersetting = nullptr;  // owned
    brush* backcolor = nullptr;
    brush* pagebreakcolor = nullptr;
    tik savedstamp = 0;
    tik curstamp = 0;
    coord gobackring[GOBACK_RING_SIZE] = {};
    int32_t gobacknewest = 0;
    int32_t gobackcursor = 0;
    double prevmagnification = 1.0;
    int32_t findnext = 0;

    // A copy of the template's settings, or the defaults without one; the name text is
    // taken over (none: "V%ld" with the next view number).
    vnet(const vnet* templateview, char* viewname);
    ~vnet() = default;
    vnet(const vnet&) = delete;
    vnet& operator=(const vnet&) = delete;

    // ---- Records ----
    int32_t TopHeight() const;
    void RenumberHeights();

    // ---- The net model ----
    bnet* GetRealNet() const;
    const char* FileName() const;
    bool NetModified() const;
    void AttachRealNet(const char* netname, bnet* net);
    void DetachRealNet();

    // ---- Drawing and the window (no window exists: these keep only the records) ----
    void OpenWindow();
    void UpdateTitle();
    void Redraw();
    void NoteChangeAll(bool resize, int32_t refit, int32_t changes);
    void SetDefDispForm(int32_t form);
    void SetDrawingSize(int32_t width, int32_t height);
    void EnlargeDrawingSize(int32_t width, int32_t height);
    void RefreshPageSize();
    void NodesBounds(rect* bounds) const;

    // ---- Pages and the Go Back ring (the view model's own arithmetic) ----
    // Pages across and down that hold the rectangle, each of `pagesize`.
    void PageCount(const rect& box, int32_t* across, int32_t* down) const;
    // Upper-left corner of page n (from 1) of the rectangle; pages run down each column first.
    coord PageOrigin(int32_t n, const rect& box) const;
    // A press adds its point as the newest entry when more than 100 units from the newest.
    void NoteGoBackPoint(int32_t x, int32_t y);
    // The cursor one entry back (before 0 comes the last): the point to go back to.
    coord StepGoBack();

    // ---- The net window (built with the window, above the view model) ----
    // The window's title: the file's name part (the full path when another window shows
    // that name), "-" and the display name, " *" when modified.
    std::string Title() const;
    void RenewTitle();
    void ShowDescription();
    void Repaint();
    void InvalidateAll();
    void SetPages();
    double MinMagnification() const;
    void SetMagnification(double m, const char* label, int32_t x, int32_t y);
    void ZoomOut();
    void ZoomIn();
    void ZoomToFit();
    void ZoomNormal();
    void ZoomPercent();
    void ZoomBack();
    void ScrollHome();
    void ScrollEnd();
    void CenterOn(int32_t x, int32_t y);
    bool KeepVisible(int32_t x, int32_t y);
    bool ShowRect(const rect& box);
    void ScrollTo(int32_t x, int32_t y);
    void ScrollBy(int32_t dx, int32_t dy);
    void GoBack();
    void ShowPageBreaks(bool show);
    void DrawPageBreaks(bool draw);
    void PageSetup();
    void Print(bool ask);
    // Closing the window destroys the view (and with `freenet` the net once no view is
    // left); a refused close sets the user-abort state and keeps both.
    void CloseWindow(bool quitting, bool freenet);
    // Draws the view in the current context: the window's update region (none: all), a
    // printer page or a picture.
    void Draw(const struct region_fc* clip);

    // ---- Grid and moves ----
    coord SnapToGrid(coord point) const;
    coord SnapOffsetToGrid(coord offset) const;
    coord LimitMove(const rect& box, int32_t dx, int32_t dy) const;
    // Snapping the selection (or all) to the grid, the grid-spacing question, alignment
    // and even spacing of the selection, and the arrow-key nudge; none records view undo
    // but the nudge, which moves through the undoable group move.
    void SnapNodesToGrid();
    void AskGridSpacing();
    void AlignAndSpace(bool horizontal, int32_t alignkind, int32_t spacekind, bool snapping);
    // Alt held (`keepends`) leaves a nudged link's ends where they are.
    void NudgeSelection(int32_t dx, int32_t dy, bool keepends = false);

    // ---- Mouse editing (built with the window, above the view model) ----
    // A press of the left or right button at a point of the drawing.
    void MouseDown(int32_t x, int32_t y, bool dbl, bool right);
    // The mouse rested at a point: a tip for the node or link there.
    void ShowHoverTip(int32_t x, int32_t y);
    // Adds a node like the prototype of `kind` (0 to NUM_VNODE_KINDS - 1) at the point and
    // selects it.
    void AddNodeAt(int32_t kind, int32_t x, int32_t y);

    // ---- Selection and its marks ----
    void ClearSelection();
    void SelectAll();
    void InvertSelection();
    bool EraseMarks();
    bool HideMarks();
    bool ShowMarks();
    bool ShowMarksLater();
    // Operations on the selection, through the view's edit operations (the picture that
    // Copy also puts on the clipboard is the window's).
    void DeleteSelection();
    void DisconnectSelection();
    void ReverseSelection();
    void DelaySelection();
    void CopySelection();
    void PasteSelection();
    void DuplicateSelection();

    // ---- Undo ----
    void Undo();
    void Redo();
};
