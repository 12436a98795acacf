// Node attribute edits. Each follows the edit pattern of the undo history: an unchanged
// value returns at once, a refused one leaves the node as it was with no step; otherwise
// the old value moves into a new step (the shared step releases it again while undo is off
// or the node is in no net), the new value is installed, the views are told and the change
// is noted on the node. The net's name table always maps each node's current name to it.

#include "Bn/edit/NodeEdits.h"

#include <climits>
#include <new>
#include <cstring>

#include "Basic/ArrayStrings.h"
#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/edit/NetEdits.h"
#include "Bn/core/InferenceServices.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "NetModel/SliceVector.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "NetModel/UserFields.h"
#include "NetModel/Validators.h"
#include "Bn/equations/NodeEquations.h"

namespace {

constexpr int32_t NAME_STEP_WEIGHT = UNDO_STEP_WEIGHT_bn + 30;
constexpr int32_t LINK_NAME_WEIGHT = 34;

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

int32_t cappedweight(int64_t weight) {
    return static_cast<int32_t>(weight < INT32_MAX ? weight : INT32_MAX);
}

undorec* openstep(bnode* node, int32_t code) {
    RegisterNodeAttrsUndo_bn();
    undorec* step = NewUndoRecord_bn(code, node->innet);
    step->bndmodf = node;
    return step;
}

// Title and comment: "" is none, equal texts (none and none too) are unchanged.
int changenodetext(bnode* node, char*& field, char* text, int32_t code, bool tellviews) {
    if (text && !*text) {
        freemem_ut(text);
        text = nullptr;
    }
    if (streql(text, field)) {
        freemem_ut(text);
        return 1;
    }
    undorec* step = openstep(node, code);
    step->weight = cappedweight(static_cast<int64_t>(strsize_ut(field)) + UNDO_STEP_WEIGHT_bn);
    step->text = field;
    field = text;
    if (tellviews) TellNodeViews_bn(node, step, NODE_TEXT_CHANGE);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}

int32_t numparents(const bnode* node) { return node->preds.num(); }

bool hasnames(char* const* names, int32_t count) {
    if (!names) return false;
    for (int32_t i = 0; i < count; ++i)
        if (names[i] && names[i][0]) return true;
    return false;
}

bool othernamed(char* const* names, int32_t count, int32_t position) {
    for (int32_t i = 0; i < count; ++i)
        if (i != position && names[i] && names[i][0]) return true;
    return false;
}

// A child's equation calls the node by the node's name unless one of the child's links
// goes by that name.
bool callsparentbyname(const bnode* child, const char* name) {
    if (!child->rel.inputs) return true;
    for (int32_t i = 0; i < child->preds.num(); ++i)
        if (streql(child->rel.inputs[i], name)) return false;
    return true;
}

bool listed(const bndlist& nodes, const bnode* node) {
    for (int32_t i = 0; i < nodes.num(); ++i)
        if (nodes[i] == node) return true;
    return false;
}

// The nodes whose equation names the node: itself, and each child that calls it by name.
bndlist equationsnaming(bnode* node, const char* name) {
    bndlist nodes;
    if (node->rel.equation) nodes.add(node);
    for (int32_t i = 0; i < node->succs.num(); ++i) {
        bnode* child = node->succs[i];
        if (child->rel.equation && !listed(nodes, child) && callsparentbyname(child, name)) nodes.add(child);
    }
    return nodes;
}

// A renamed node keeps every equation that names it readable: its own equation's output
// and its children's arguments take the new name. The step keeps the old texts (the
// changed nodes in `list`, their texts in `data`), so that undo puts them back with the
// name; the parsed forms are dropped, to be parsed again under the names they now read.
void renameinequations(bnode* node, const char* oldname, undorec* step) {
    bndlist nodes = equationsnaming(node, oldname);
    char** oldtexts = nodes.empty() ? nullptr : newarray_ut<char*>(nodes.num());
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* user = nodes[i];
        char* renamed = RenameInEquationText_bn(user->rel.equation, oldname, node->var.name);
        if (!renamed) continue;
        oldtexts[step->list.num()] = user->rel.equation;
        step->list.add(user);
        step->weight = cappedweight(static_cast<int64_t>(step->weight) + strsize_ut(user->rel.equation));
        user->rel.equation = renamed;
        DropParsedEquation_bn(user);
    }
    nodes.freearray();
    if (step->list.empty())
        freemem_ut(oldtexts);
    else
        step->data = oldtexts;
}

}  // namespace

// ---- Name ----

rept* ChangeNodeName_bn(bnode* node, char* name) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (streql(name, node->var.name)) {
        freemem_ut(name);
        return noaction_sy;
    }
    char reason[NAME_REASON_LEN_bn];
    if (!name || CheckNodeName_bn(name, node, reason, false)) {
        if (!name) std::strcpy(reason, "is missing");
        return makeerror_sy(ERROR_SY(editreport::NodeNameRefused),
                            nameof(node), reason);
    }
    undorec* step = openstep(node, NODE_NAME_UNDO);
    step->weight = NAME_STEP_WEIGHT;
    step->text = node->var.name;
    node->var.name = name;
    RenameInNameTable_bn(node, step->text);
    renameinequations(node, step->text, step);
    TellNodeViews_bn(node, step, NODE_TEXT_CHANGE);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return nullptr;
}

void RenameInNameTable_bn(bnode* node, const char* oldname) {
    bnet* net = node->innet;
    if (!net || !net->nametable) return;
    if (oldname) removesymobj_sy(net->nametable, oldname, node);
    if (node->var.name) insertsym_sy(net->nametable, node->var.name, node, false);
}

void ClearSampleBounds_bn(bnode* node) {
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
}

// ---- Kind ----

int ChangeNodeKind_bn(bnode* node, int32_t kind) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    if (node->kind == kind) return 1;
    if (kind == DISCONNECT_NODE) {
        showerror_sy(ERROR_SY(editreport::KindOnlyByDisconnecting),
                     nameof(node), NodeKindNames_bn[DISCONNECT_NODE]);
        return -1;
    }
    if (kind == UTILITY_NODE && node->var.discrete == DISCRETE) {
        showerror_sy(ERROR_SY(editreport::KindChangeRefused),
                     nameof(node), NodeKindNames_bn[UTILITY_NODE], DiscretenessNames_bn[CONTINUOUS]);
        return -1;
    }
    bnet* net = node->innet;
    const int32_t oldkind = node->kind;
    if (!net) {
        // A working copy outside any net (the node dialog's) has no history and no order.
        node->kind = kind;
        TellNodeViews_bn(node, nullptr, NODE_KIND_CHANGE);
        return 0;
    }
    undorec* step = openstep(node, NODE_KIND_UNDO);
    step->weight = cappedweight(static_cast<int64_t>(net->elimorder.capacity) *
                                    static_cast<int64_t>(sizeof(bnode*)) +
                                UNDO_STEP_WEIGHT_bn);
    step->number = oldkind;
    step->list = net->elimorder;
    net->elimorder = bndlist();
    net->elimorder.count = -1;
    FreeJunctionTree_bn(net);
    node->kind = kind;
    TellNodeViews_bn(node, step, NODE_KIND_CHANGE);
    FinishUndoRecord_bn(step);
    // Constants feed the net's equation context.
    if (oldkind == CONSTANT_NODE || kind == CONSTANT_NODE) NoteStructureChanged_bn(node);
    NoteNodeChanged_bn(node, NOTE_KIND, 0);
    return 0;
}

// ---- Texts ----

int ChangeNodeTitle_bn(bnode* node, char* title) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    return changenodetext(node, node->title, title, NODE_TITLE_UNDO, true);
}

int ChangeNodeComment_bn(bnode* node, char* comment) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    return changenodetext(node, node->comment, comment, NODE_COMMENT_UNDO, false);
}

int ChangeNodeAuthor_bn(bnode* node, char* author) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    const char* interned = internstr_ut(author);
    if (interned == node->author) return 1;
    undorec* step = openstep(node, NODE_AUTHOR_UNDO);
    step->weight = UNDO_STEP_WEIGHT_bn;
    step->shared = node->author;
    node->author = interned;
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}

// ---- User fields ----

int ChangeNodeUserField_bn(bnode* node, const char* name, const char* data, int32_t length) {
    if (ASSERT_GIVES_UP_SY(node && name)) return -1;
    RegisterNodeAttrsUndo_bn();
    int result =
        ChangeUserField_bn(node->fields, node->innet, node, NODE_USERFIELD_UNDO, name, data, length);
    if (result < 0) return -1;
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}

int ChangeNodeUserFields_bn(bnode* node, userfields* fields) {
    if (ASSERT_GIVES_UP_SY(node && fields)) return -1;
    undorec* step = openstep(node, NODE_USERFIELDS_UNDO);
    step->weight = UNDO_STEP_WEIGHT_bn;
    userfields* old = new (newmem_ut(sizeof(userfields))) userfields();
    old->InitUserFields_bn();
    old->MoveUserFields_bn(node->fields);
    step->data = old;
    node->fields.MoveUserFields_bn(*fields);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}

// ---- Link names ----

int ChangeLinkNames_bn(bnode* node, char** names) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    const int32_t count = numparents(node);
    if (equivstrs_ut(names, node->rel.inputs, count, true)) {
        FreeNameArray_bn(names, count);
        return 1;
    }
    char reason[NAME_REASON_LEN_bn];
    if (hasnames(names, count) && CheckLinkNames_bn(names, count, reason, false)) {
        showerror_sy(ERROR_SY(editreport::LinkNamesRefused),
                     nameof(node), reason);
        return -1;
    }
    if (!hasnames(names, count)) {
        FreeNameArray_bn(names, count);
        names = nullptr;
    }
    undorec* step = openstep(node, LINK_NAMES_UNDO);
    step->weight = cappedweight(int64_t{count} * LINK_NAME_WEIGHT + UNDO_STEP_WEIGHT_bn);
    step->data = node->rel.inputs;
    step->num2 = count;
    ClearSampleBounds_bn(node);
    node->rel.inputs = names ? UseStaticNames_bn(names, count) : nullptr;
    TellNodeViews_bn(node, step, LINK_NAMES_CHANGE);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}

int ChangeLinkName_bn(bnode* node, int32_t position, char* name, int32_t skip) {
    if (ASSERT_GIVES_UP_SY(node)) return -1;
    const int32_t count = numparents(node);
    if (!(position >= 0 && position < count)) {
        ASSERT_SY(position >= 0 && position < count);
        return -1;
    }
    char** inputs = node->rel.inputs;
    if (name && !*name) {
        freemem_ut(name);
        name = nullptr;
    }
    const char* current = inputs ? inputs[position] : nullptr;
    if (streqlempty(name, current)) {
        freemem_ut(name);
        return 1;
    }
    if (!name) {
        if (!othernamed(inputs, count, position)) return ChangeLinkNames_bn(node, nullptr);
    } else {
        char reason[NAME_REASON_LEN_bn];
        if (CheckLinkName_bn(name, node, position, skip, reason)) {
            if (skip)
                showerror_sy(ERROR_SY(editreport::NotALinkName), name, reason);
            else
                showerror_sy(ERROR_SY(editreport::LinkNameRefused),
                             static_cast<int>(position), nameof(node), name, reason);
            return -1;
        }
        if (!inputs) {
            char** names = static_cast<char**>(
                newzeromem_ut(static_cast<size_t>(count), sizeof(char*)));
            names[position] = name;
            return ChangeLinkNames_bn(node, names);
        }
    }
    node->rel.inputs = PrivateStaticNames_bn(node->rel.inputs, count);
    undorec* step = openstep(node, LINK_NAME_UNDO);
    step->weight = NAME_STEP_WEIGHT;
    step->index = position;
    step->text = node->rel.inputs[position];
    ClearSampleBounds_bn(node);
    node->rel.inputs[position] = name;
    TellNodeViews_bn(node, step, LINK_NAMES_CHANGE);
    FinishUndoRecord_bn(step);
    NoteNodeChanged_bn(node, NOTE_ATTRIBUTE, 0);
    return 0;
}
