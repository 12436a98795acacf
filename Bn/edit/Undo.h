// The undo history of nets: every edit records a step holding what it replaced, and
// applying a step exchanges those contents with the current ones, so one step serves undo
// and redo. A step stands on exactly one of its net's undo list (newest first), its redo
// list (last undone first), the children of one compound step, or nowhere (the shared step).
// The history is bounded by weight: NumUndos_bn levels of 100000 each.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Memory.h"
#include "Basic/Ticks.h"
#include "NetModel/NodeList.h"
#include "NetModel/Relation.h"

struct bnet;
struct bnode;
struct rel;
struct vnundorec;

// Levels of history; 0 (undo off) until the module starts.
extern int32_t NumUndos_bn;

// The weight of a step whose edit gives no estimate of its own: one whole level.
constexpr int32_t UNDO_LEVEL_WEIGHT_bn = 100000;
// What a step costs before its edit's saved data.
constexpr int32_t UNDO_STEP_WEIGHT_bn = 560;

// The view steps the views recorded while they were told of an edit, in the order made
// (the chain is kept as an array, the view steps themselves belong to the view module).
struct viewsteps_bn {
    vnundorec** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

struct undorec {
    undorec* next = nullptr;      // next older step of the same list
    undorec* children = nullptr;  // of a compound step, newest first when fresh
    int32_t code = 0;             // undo code, or the command number of a compound step
    // The code the step was opened with. An apply may turn `code` into its inverse (added
    // nodes held out of the net read as removed ones), while the user's command stays this.
    int32_t opencode = 0;
    tik stamp = 0;                // taken when the step was opened
    tik netstamp = 0;             // the net's current change stamp before the step
    int32_t weight = UNDO_LEVEL_WEIGHT_bn;
    bool poly = false;      // a polyundo
    bool compound = false;
    bnet* net = nullptr;
    bnode* bndmodf = nullptr;  // the node the edit changed, or none
    viewsteps_bn viewsteps;
    const char* whochanged = nullptr;  // the net's, before the step
    int64_t whenchanged = 0;

    // ---- The edit's saved contents: which slots an edit uses is given with the edit.
    // The release dispatchers free what an edit put here and leave the slots empty.
    int32_t num = 0;    // children whose tables were taken into the step
    int32_t num2 = 0;   // parents saved
    int32_t index = 0;  // a state, parent or entry index
    int64_t number = 0;           // a saved flag, kind, count or length
    double real = 0.0;
    int32_t chance = UNKNOWN_CHANCE;  // a table step's relation kind of the other side
    char* text = nullptr;         // an owned text (name, title, comment, field name)
    char* text2 = nullptr;
    const char* shared = nullptr;  // a shared text, never freed (author)
    void* ref = nullptr;           // a pointer the step does not own (user pointer)
    void* data = nullptr;          // owned blocks
    void* data2 = nullptr;
    void* data3 = nullptr;
    int32_t* map = nullptr;  // owned index maps
    int32_t* map2 = nullptr;
    bndlist list;  // owned node lists
    bndlist list2;
    rel* savedrel = nullptr;  // owned saved relation contents
};

// A step with an Apply of its own. Its constructor opens it as a plain step is opened
// (pruning, pushed on the net's undo list) even while undo is off; the history deletes it
// through its destructor, which releases what it holds.
class polyundo : public undorec {
  public:
    polyundo(int32_t code, bnet* net);
    virtual ~polyundo();
    virtual void Apply() = 0;

    polyundo(const polyundo&) = delete;
    polyundo& operator=(const polyundo&) = delete;
    static void* operator new(size_t size);
    static void operator delete(void* block);
};

// ---- Module start ----

// Start: 5 levels and the shared step. Stop: undo off.
void InitUndo_bn(bool start);

// ---- Handlers of steps by code ----

// A module's pair: each answers true when the step's code is one of its own (applied or
// released), false otherwise. The history offers a step to every registered pair in the
// order they were registered, until one answers.
using UndoApply_bn = bool (*)(undorec* step);
using UndoFree_bn = bool (*)(undorec* step);
// A module registers its pair before it opens its first step (its start routine, or its
// first edit); registering a pair again changes nothing.
void RegisterUndoHandlers_bn(UndoApply_bn apply, UndoFree_bn free);

// ---- Opening and closing steps ----

// A new step at the head of the net's undo list (pruned first at top level); with undo off
// or no net, the shared step, labelled and never listed.
undorec* NewUndoRecord_bn(int32_t code, bnet* net);
// The last step of an edit's undo record: the shared step (undo off, or no net) gives up
// what the edit stored in it; a listed step keeps it.
void FinishUndoRecord_bn(undorec* step);
// Opens a compound step and raises the net's sublevel; none while undo is off or no net.
undorec* BeginCompoundUndo_bn(bnet* net, int32_t code);
// The steps opened since the compound step become its children (newest first).
undorec* EndCompoundUndo_bn(undorec* step);

// Ends the compound step *holder holds (when it holds one) on leaving the scope, so a
// thrown report still closes the group; clear *holder after ending it yourself.
class EndCompoundUndoGuard_bn {
  public:
    explicit EndCompoundUndoGuard_bn(undorec** holder) : holder_(holder) {}
    ~EndCompoundUndoGuard_bn();
    EndCompoundUndoGuard_bn(const EndCompoundUndoGuard_bn&) = delete;
    EndCompoundUndoGuard_bn& operator=(const EndCompoundUndoGuard_bn&) = delete;

  private:
    undorec** holder_;
};

// Takes back a step an edit has just opened (failed or changed nothing) without applying
// it; the edit has already taken back what it saved.
void DiscardUndoRecord_bn(undorec* step);
// Removes the newest step without applying it, after its command took its changes back:
// the net counts as unchanged by that command.
void DropLastUndo_bn(bnet* net);
// Frees the whole history. With `ask` (and undo on and some history), asks first; a no keeps
// the history and gives false.
bool ClearUndoHistory_bn(int32_t ask, bnet* net);
// Frees the newest undo step whose stamp is not newer than `stamp` and every older one,
// and the whole redo list.
void TrimUndoList_bn(bnet* net, tik stamp);
// Frees the first redo step without applying it: an operation that undid its own step
// leaves no trace of it in the history.
void DropFirstRedo_bn(bnet* net);
// The net's destruction: both lists freed, sublevel 0.
void FreeUndoHistory_bn(bnet* net);

// ---- Undo, redo, apply and release ----

// The code that names what the user did for the step's Undo and Redo texts, whichever
// way its last apply left it.
int32_t UndoStepCommand_bn(const undorec* step);
// Undoes the newest step when it is newer than `stamp`; true when one was undone.
bool UndoLast_bn(bnet* net, tik stamp, bool print);
// Redoes the first redo step when it is older than `stamp`; true when one was redone.
bool RedoLast_bn(bnet* net, tik stamp);
void ApplyUndoRecord_bn(undorec* step);
// Releases a step and everything it holds (the shared step keeps its block).
void FreeUndoRecord_bn(undorec* step);

// ---- Attribute edits (net attributes and the plain exchanges) ----

bool UndoBasicOps1_bn(undorec* step);
bool FreeBasicOps1Undo_bn(undorec* step);

// Change bits told to a node's views.
enum NodeChangeBits_bn : int32_t {
    LINK_DELAYS_CHANGE = 0,
    NODE_TEXT_CHANGE = 1,
    DISCRETE_CHANGE = 2,
    STATE_NAMES_CHANGE = 8,
    NUM_STATES_CHANGE = 12,
    NODE_KIND_CHANGE = 16,
    LEVELS_CHANGE = 32,
    LINK_NAMES_CHANGE = 64,
    TABLES_CHANGE = 2048,
};

// Tells each visual node of the node what changed; with a step, each records a view step
// holding its size before the change, chained onto the step in the order made.
void TellNodeViews_bn(bnode* node, undorec* step, int32_t changes);
// Appends a view step to the step's chain (none: nothing).
void AddViewStep_bn(undorec* step, vnundorec* viewstep);
// Frees the step's chain of view steps.
void FreeViewSteps_bn(undorec* step);
// How the view steps of a step are replayed: reshaped nodes, visual nodes put back into
// their views or taken out of them.
enum ViewReplay_bn : int32_t { RESHAPE_REPLAY = 0, PUT_BACK_REPLAY = 1, TAKE_OUT_REPLAY = 2 };
// Replays the step's view steps: newest first at one apply, oldest first at the next.
void ReplayViewSteps_bn(undorec* step, ViewReplay_bn how = RESHAPE_REPLAY);
// The two halves of the view steps of a link change (5600) or a parent switch (5700),
// around the change of the node's parents, with the step's maps or kinds as they stand.
void ReplayLinkViewSteps_bn(undorec* step, bool begin);
void ReplaySwitchViewSteps_bn(undorec* step, bool begin);
// Tells each visual node of the node that its links are about to change (begin) or have
// changed (end), with the maps between its old and new parent slots. The view link steps
// stand in the step's chain from *at on, one per visual node in order, and *at moves past
// them: beginning appends a new one where the chain ends there, else starts that one again.
// With `backwards` the visual nodes are told last first: a replay of several nodes' link
// steps runs the reversed chain (ReverseViewSteps_bn) so that each view takes back its
// stamps in the opposite order to the one it gave them in.
void BeginNodeLinkViews_bn(bnode* node, undorec* step, const int32_t* oldtonew,
                           const int32_t* newtoold, int32_t* at, bool backwards = false);
void EndNodeLinkViews_bn(bnode* node, undorec* step, const int32_t* oldtonew,
                         const int32_t* newtoold, int32_t* at, bool backwards = false);
// Reverses the order of the step's chain of view steps.
void ReverseViewSteps_bn(undorec* step);

// Frees *holder (when set) on leaving the scope, so a working array is not lost to a
// thrown report; an operation that hands the array on clears *holder.
template <typename T> class FreeHeldBuffer_bn {
  public:
    explicit FreeHeldBuffer_bn(T** holder) : holder_(holder) {}
    ~FreeHeldBuffer_bn() {
        if (*holder_) freemem_ut(*holder_);
        *holder_ = nullptr;
    }
    FreeHeldBuffer_bn(const FreeHeldBuffer_bn&) = delete;
    FreeHeldBuffer_bn& operator=(const FreeHeldBuffer_bn&) = delete;

  private:
    T** holder_;
};
