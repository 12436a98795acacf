// The node properties dialog's record and its rules that need no window: the private copy
// of the node that every item edits, the texts of the items (kept here as data, which the
// window shows and reads), storing an item into the copy, editing states with the state
// map they compose, completing an equation as it is typed, and applying the differences
// to the real node as undoable edits. The copy belongs to no net and records no undo; the
// state map, when pending, takes the real node's states (its length) to the copy's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Basic/Types.h"

struct bnode;

enum NodeDialogItem_vn : int32_t {
    OK_ITEM_vn = 510, CLOSE_ITEM_vn = 511, APPLY_ITEM_vn = 512, LOAD_ITEM_vn = 513, HELP_ITEM_vn = 514,
    TABLE_ITEM_vn = 515, DELETE_STATE_ITEM_vn = 520, NEW_STATE_ITEM_vn = 521, NAME_ITEM_vn = 530,
    TITLE_ITEM_vn = 531, FIELD_ITEM_vn = 532, LEVEL_ITEM_vn = 533, UPPER_LEVEL_ITEM_vn = 534,
    KIND_POPUP_vn = 540, DISCRETE_POPUP_vn = 541, FIELD_POPUP_vn = 542, SECOND_POPUP_vn = 543,
    STATE_NAME_ITEM_vn = 590, STATE_POPUP_vn = 591,
};

// The fields the large text item shows.
enum NodeDialogField_vn : int32_t {
    DESCRIPTION_FIELD_vn = 1, EQUATION_FIELD_vn, INPUT_NAME_FIELD_vn, DELAY_FIELD_vn, STATES_FIELD_vn,
    STATE_TITLES_FIELD_vn, RANGES_FIELD_vn, AUTHOR_FIELD_vn, WHEN_CHANGED_FIELD_vn, USER_FIELD_vn,
};

// What moving the focus and typing do in an item.
enum NodeDialogItemClass_vn : int32_t {
    NOT_INPUT_CLASS_vn = 0, VIEW_ONLY_CLASS_vn = 1, NAME_CLASS_vn = 2, EXPRESSION_CLASS_vn = 3,
    TEXT_CLASS_vn = 4, NUMBER_CLASS_vn = 6,
};

struct bnddialog {
    uint16_t type = BNDDIALOG_TYPE;
    void* dialog = nullptr;  // the window; none headless
    bnode* node = nullptr;
    bnode* privbnd = nullptr;  // owned
    bnode* basebnd = nullptr;  // owned: the node as it stood when the copy was made from it
    int32_t selstate = -1;
    int32_t field = DESCRIPTION_FIELD_vn;
    int32_t parent = 0;
    char* userfield = nullptr;  // owned
    int32_t focusitem = NAME_ITEM_vn;
    bool busy = false;
    int32_t maplength = 0;        // the real node's state count the map starts from
    int32_t* statemap = nullptr;  // owned: real states -> copy's states
    int32_t* statemapinv = nullptr;
    std::map<int32_t, std::string> items;  // the texts of the text items
    int32_t caretitem = -1, caretpos = -1;  // where storing placed the caret
};

// ---- The record ----

// A record with its private copy, filled from the node; the field shown is the equation
// when the node has one.
bnddialog* NewNodeDialogRecord_vn(bnode* node);
void FreeNodeDialogRecord_vn(bnddialog* dlg);

// ---- Showing ----

// Drops the pending state map; with copying the copy is made anew from the node (Load).
// Then every text item is filled.
void FillNodeDialog_vn(bnddialog* dlg, bool copying);
void ShowStateItems_vn(bnddialog* dlg);
std::string NodeDialogFieldText_vn(const bnddialog* dlg);
int32_t NodeDialogItemClass_vn(const bnddialog* dlg, int32_t item);

// ---- Storing and editing the copy ----

// Stores the item's text into the copy; false after the refusal was shown, with the text
// put back where the rule says so.
bool StoreNodeDialogItem_vn(bnddialog* dlg, int32_t item);
// A typed key in a view-only item: -2208, the text shown again; false.
bool RefuseViewOnlyKey_vn(bnddialog* dlg, int32_t item);
// New (after the selected state), Alt+Down (the same) and Alt+Up (at it).
bool InsertDialogState_vn(bnddialog* dlg, bool after);
bool DeleteDialogState_vn(bnddialog* dlg);
// Up and Down: the selected state by one, clamped.
void MoveDialogState_vn(bnddialog* dlg, int32_t delta);
// The kind popup (1 nature, 2 decision, 3 utility, 4 constant) and the discreteness popup
// (1 discrete, 2 continuous).
void SetDialogKind_vn(bnddialog* dlg, int32_t entry);
void SetDialogDiscrete_vn(bnddialog* dlg, int32_t entry);
// Choosing the field the large item shows.
void ChooseDialogField_vn(bnddialog* dlg, int32_t field);

// Completes the Equation text as it is typed: a lone letter becomes the equation's head,
// a text ending in ") = NoisyMax" the NoisyMax template. True when the text changed; the
// caret then goes to `caret` (the end).
bool CompleteEquationText_vn(const bnddialog* dlg, std::string* text, int32_t* caret);

// ---- Applying ----

// Whether the person changed the copy: it differs in an edited attribute from the node as
// the copy was made from it.
bool NodeDialogChanged_vn(const bnddialog* dlg);
// Each differing attribute becomes an undoable edit of the node; a failed step marks the
// answer false and the later steps still run.
bool ApplyNodeDialog_vn(bnddialog* dlg, bnode* node);
// When changed, asks "Apply changes to node '...' before <before>" and applies on Apply.
// False when cancelled or when applying failed.
bool AskApplyNodeDialog_vn(bnddialog* dlg, const char* before);

// ---- The second popup ----

// Most user fields the popup lists.
constexpr int32_t MAX_USER_FIELD_LINES_vn = 60;
// Its lines: for Input Name and Delay one per parent ("(" its input name ")  " first when
// the link has one, then the parent's name; nothing of a placeholder); for User Defined
// "New Field ...", a separator ("-") and the copy's user fields.
std::vector<std::string> SecondPopupLines_vn(const bnddialog* dlg);
// Chooses a user field by name (from "New Field ..." or the list): the name must be a
// name of up to 255 characters, else -2498; a new one joins the copy's fields, empty.
bool ChooseUserField_vn(bnddialog* dlg, const char* name);
