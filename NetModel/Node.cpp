// Node records: construction and destruction, the serial numbers that order live nodes by
// creation (a released number is the next one handed out), parent placeholders, the
// default names of parent links (never longer than MAX_NAME_LEN_SY) and the full tables
// of a relation over its parent configurations.

#include "NetModel/ModelReports.h"
#include "NetModel/Node.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "Basic/FreeNotices.h"
#include "Basic/Check.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Net.h"
#include "NetModel/NodeGroups.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ViewServices.h"
#include "NetModel/expr/Equation.h"

// ---- Serial numbers ----

namespace {
int32_t nextserial = 0;
int32_t* freeserials = nullptr;  // a stack: the last released is taken first
int32_t numfreeserials = 0;
int32_t capfreeserials = 0;
}  // namespace

// Released numbers go out first, so the counter grows no further than the largest number of nodes
// alive at once. With 0, 1 and 2 taken and then 1 and 0 released, the next calls give 0, 1 and 3.
int32_t TakeNodeSerial_bn() {
    if (numfreeserials > 0) return freeserials[--numfreeserials];
    return nextserial++;
}

void ReleaseNodeSerial_bn(int32_t serial) {
    // FreeBNode_bn leaves -1 in a record whose number has gone back; pushing that would hand -1 to
    // a later node.
    if (serial < 0) return;
    if (numfreeserials == capfreeserials) {
        // Room grows 0, 32, 96, 224. The old capacity is still needed below to give the old size
        // in bytes.
        int32_t room = 2 * capfreeserials + 32;
        freeserials = static_cast<int32_t*>(
            resizemem_ut(freeserials, sizeof(int32_t) * static_cast<size_t>(capfreeserials),
                         sizeof(int32_t) * static_cast<size_t>(room)));
        capfreeserials = room;
    }
    freeserials[numfreeserials++] = serial;
}

// Live nodes keep the numbers they hold while the counter starts again from 0, so numbers stay
// unique only if no node outlives this call.
void ResetNodeSerials_bn() {
    freemem2_ut(freeserials, sizeof(int32_t) * static_cast<size_t>(capfreeserials));
    freeserials = nullptr;
    numfreeserials = capfreeserials = 0;
    nextserial = 0;
}

// ---- Construction and destruction ----

void InitBNode_bn(bnode* node, const bnode* model, char* name) {
    new (node) bnode();
    node->type = model ? model->type : static_cast<uint16_t>(BNODE_TYPE);
    node->preds_self.add(node);
    // The view can take the pointer only after add has given preds_self its array. The node starts
    // as a family of one.
    node->preds.items = node->preds_self.items;
    node->rel.InitRelation(&node->preds, &node->preds_self);
    node->fields.InitUserFields_bn();
    // A count of -1 says the list has not been built, which 0 would not: that is a node with no
    // neighbours.
    node->neighbors.count = -1;
    node->elimneighbors.count = -1;
    node->serial = TakeNodeSerial_bn();
    if (model) {
        node->kind = model->kind;
        node->var.AssignVariable(model->var, name);
        node->innet = model->innet;
        node->author = model->author;
        node->whochanged = model->whochanged;
        node->whenchanged = static_cast<int64_t>(std::time(nullptr));
    } else {
        node->kind = UNKNOWN_KIND;
        node->var.name = name;
    }
}

bnode* NewBNode_bn(const bnode* model, char* name) {
    bnode* node = static_cast<bnode*>(newmem_ut(sizeof(bnode)));
    InitBNode_bn(node, model, name);
    return node;
}

namespace {

template <typename T> void freeblock(T*& block) {
    freemem_ut(block);
    block = nullptr;
}

// Delays, persistence times and positions may be the shared NADDR marker.
void freeunlessmarker(double*& array) {
    if (static_cast<void*>(array) != NADDR) freemem_ut(array);
    array = nullptr;
}

void freelistarray(bndlist& list) {
    freemem_ut(list.items);
    list.items = nullptr;
    list.count = list.capacity = 0;
}

}  // namespace

// What depends on the net or the parent count goes while those still stand, and the parent arrays
// go last. node->innet, if set, must still be alive.
void FreeBNode_bn(bnode* node) {
    const bnode* self = node;
    // A record that has been through here carries DELETED_TYPE, so a second call stops at this
    // test.
    ASSERT_OR_RETURN_SY(TYPEOF(self) == BNODE_TYPE || TYPEOF(self) == STUB_TYPE);
    NoteRecordFreed_sy(node);

    freeblock(node->belief);
    freeblock(node->exputils);
    freeblock(node->define);
    freeblock(node->parenttable);
    freeblock(node->familytable);
    freeblock(node->positions67.items);

    // A placeholder holds none of these; they are freed alike so that none can leak.
    freelistarray(node->succs);
    int32_t dims = NetLayoutDims_bn(node->innet);
    freeunlessmarker(node->delays);
    // The array has no length of its own; it is the parent count times the dimensions, so 3
    // parents in 2 dimensions make 6 entries. preds must therefore not be reset before this line.
    FreeDelayEqns_pz(node->delayeqns, node->preds.count * dims);
    node->delayeqns = nullptr;
    freelistarray(node->neighbors);
    freelistarray(node->elimneighbors);
    freeblock(node->title);
    freeblock(node->comment);
    FreeDelayEqns_pz(node->persisteqns, dims);
    node->persisteqns = nullptr;
    freeunlessmarker(node->position);
    freeunlessmarker(node->persist);
    freelistarray(node->definenodes);
    LeaveNodeGroups_bn(node);
    FreeTwoArrayRecord_bn(node->samplebounds);
    node->samplebounds = nullptr;
    ViewServices_bn().FreeNodeVNodes_vn(node);
    node->vns = nullptr;

    ReleaseNodeSerial_bn(node->serial);
    // After the release the number may go to the next node at once, so this record must stop
    // claiming it.
    node->serial = -1;
    node->type = DELETED_TYPE;

    freeblock(node->workvector);
    node->calcval.freelikelihood();
    node->finding.freelikelihood();
    node->fields.FreeUserFields_bn();
    node->rel.FreeRelation();
    node->var.FreeVariable();
    // preds points into this same array, so it is reset below and not freed; freeing both would
    // free one block twice.
    freelistarray(node->preds_self);
    node->preds = bndlist();
}

void DeleteBNode_bn(bnode* node) {
    FreeBNode_bn(node);
    freemem_ut(node);
}

// ---- The parent list ----

void AppendParent_bn(bnode* node, bnode* parent) {
    bndlist& family = node->preds_self;
    // The node's own last slot takes the parent and the node is added again behind it: [A, N]
    // becomes [A, B, N]. Code that reads the last entry as the node itself depends on this.
    family.items[family.count - 1] = parent;
    family.add(node);
    // add may have moved the array, which would leave the view on the old block. Capacity equal to
    // count shows no spare room.
    node->preds.items = family.items;
    node->preds.count = family.count - 1;
    node->preds.capacity = node->preds.count;
    node->rel.SetRelationLists(&node->preds, &node->preds_self);
}

// ---- Parent placeholders ----

bnode* NewStubNode_bn(char* name) {
    bnode* stub = NewBNode_bn(nullptr, name);
    ASSERT_SY((stub) != NULL);
    // Both fields change together, since the record check wants DISCONNECT_NODE on placeholders
    // and on nothing else.
    stub->type = STUB_TYPE;
    stub->kind = DISCONNECT_NODE;
    return stub;
}

bnode* NewParentStub_bn(const bnode* parent, bnet* net, bool registered) {
    const bnode* bnd = parent;
    ASSERT_OR_RETURN_SY(bnd && TYPEOF(bnd) == BNODE_TYPE, nullptr);
    bnode* stub = NewStubNode_bn(nullptr);
    stub->innet = net;
    stub->var.AssignVariable(parent->var, UniqueNodeName_bn("Param", net, 2));
    // An unregistered placeholder points to the net but is not in its placeholder list, so the
    // caller has to keep track of it.
    if (registered && net) {
        net->stubs.add(stub);
        if (net->nametable) insertsym_sy(net->nametable, stub->var.name, stub, false);
    }
    return stub;
}

bnode* MakeParentStub_bn(bnode* node, int32_t index, bool registered) {
    ASSERT_OR_RETURN_SY(0 <= index && index < node->preds.count, nullptr);
    rel& relation = node->rel;
    int32_t numparents = node->preds.count;
    if (!relation.inputs)
        relation.inputs =
            static_cast<char**>(newzeromem_ut(static_cast<size_t>(numparents), sizeof(char*)));
    if (!relation.inputs[index]) {
        relation.inputs = PrivateStaticNames_bn(relation.inputs, numparents);
        // The name is made while the old parent is still in the slot, because DefaultInputName_bn
        // reads it there. A link from Rain becomes Rain; made after the swap, it would be named
        // after the placeholder, say Param1.
        relation.inputs[index] = DefaultInputName_bn(node, index);
    }

    bnode* parent = node->preds.items[index];
    bnode* stub = NewParentStub_bn(parent, node->innet, registered);
    if (!stub) return nullptr;
    // The change shows in preds too, as both use one array. The old parent's child list is left
    // for the caller to settle.
    node->preds_self.items[index] = stub;
    // The CPT keeps its own copy of the parent list; it must not go on naming a parent
    // that may be freed.
    bndlist& cptnodes = relation.probs.nodes;
    if (index < cptnodes.count && cptnodes.items[index] == parent) cptnodes.items[index] = stub;
    return stub;
}

// ---- Link names ----

namespace {

bool hasdelays(const bnode* node) {
    return node->delays && static_cast<void*>(node->delays) != NADDR && node->innet;
}

bool parentrepeats(const bnode* node, int32_t index) {
    const bnode* parent = node->preds.items[index];
    for (int32_t i = 0; i < node->preds.count; ++i)
        if (i != index && node->preds.items[i] == parent) return true;
    return false;
}

// One digit per time dimension: the link's delay order in it.
void delayorders(const bnode* node, int32_t index, char* digits, size_t size) {
    size_t n = 0;
    for (int32_t dim = 0; dim < NetLayoutDims_bn(node->innet) && n + 1 < size; ++dim)
        digits[n++] = digitchar_sy(DelayOrder_bn(node, index, dim));
    digits[n] = '\0';
}

// The text cut so that `suffix` fits after it within MAX_NAME_LEN_SY, then the suffix.
void fitappend(char* buffer, const char* suffix) {
    // With a limit of 30, a two-digit suffix cuts the text to 28. A suffix longer than the limit
    // would make this subtraction wrap round.
    size_t room = MAX_NAME_LEN_SY - strlen(suffix);
    if (strlen(buffer) > room) buffer[room] = '\0';
    strcat(buffer, suffix);
}

bool islinkname(const bnode* node, int32_t index, const char* name) {
    char* const* inputs = node->rel.inputs;
    if (!inputs) return false;
    for (int32_t i = 0; i < node->preds.count; ++i)
        if (i != index && inputs[i] && streql(inputs[i], name)) return true;
    return false;
}

// Shared by the calls that pass no buffer; the next such call overwrites it, so the text has to be
// copied or used at once.
char defaultargbuffer[12];

const char* argname(int32_t index, char* buffer) {
    char* const* names = DefaultArgNames_bn();
    if (names && 0 <= index && index < 10) return names[index];
    char* out = buffer ? buffer : defaultargbuffer;
    snprintf(out, buffer ? MAX_NAME_LEN_SY + 1 : sizeof defaultargbuffer, "Arg%d", index);
    return out;
}

}  // namespace

char* DefaultInputName_bn(const bnode* node, int32_t index) {
    ASSERT_OR_RETURN_SY(0 <= index && index < node->preds.count, newstr_ut("error"));
    const bnode* parent = node->preds.items[index];
    char base[MAX_NAME_LEN_SY + 1];
    if (parent && parent->var.name)
        strcpyend_ut(base, sizeof base, parent->var.name);
    else
        strcpyend_ut(base, sizeof base, argname(index, nullptr));
    // Two links from one parent would both start from its name, so the delay orders tell them
    // apart: X at delays 0 and 1 gives X0 and X1.
    if (hasdelays(node) && parentrepeats(node, index)) {
        char digits[MAX_NAME_LEN_SY + 1];
        delayorders(node, index, digits, sizeof digits);
        fitappend(base, digits);
    }

    // The number goes on the final text, the base giving way so that nothing is cut off.
    char name[MAX_NAME_LEN_SY + 1];
    strcpyend_ut(name, sizeof name, base);
    for (int64_t number = 1; islinkname(node, index, name); ++number) {
        char digits[24];
        snprintf(digits, sizeof digits, "%ld", static_cast<long>(number));
        // Starts again from the base in each round, so that the numbers don't pile up: Rain,
        // Rain1, Rain2, not Rain12.
        strcpyend_ut(name, sizeof name, base);
        fitappend(name, digits);
    }
    return newstr_ut(name);
}

// The result may point at a link name, a parent's name, a shared text or buffer, so it is not to
// be freed and lasts no longer than its source.
const char* PrintInputName_bn(int32_t index, const bnode* node, char* buffer) {
    if (!node) return argname(index, buffer);
    const bnode* bnd = node;
    int32_t predn = index;
    ASSERT_OR_RETURN_SY(0 <= predn && predn < bnd->preds.num(), "error");
    if (node->rel.inputs && node->rel.inputs[index]) return node->rel.inputs[index];
    const bnode* parent = node->preds.items[index];
    if (!parent || parent->IsStub() || !parent->var.name) return argname(index, buffer);
    if (!hasdelays(node) || !parentrepeats(node, index)) return parent->var.name;
    char digits[MAX_NAME_LEN_SY + 1];
    delayorders(node, index, digits, sizeof digits);
    // A name that would not fit is shown bare, not cut. With a limit of 30, 27 characters plus "_"
    // and one digit make 29 and fit; 28 characters don't.
    if (strlen(parent->var.name) + 1 + strlen(digits) > MAX_NAME_LEN_SY - 1) return parent->var.name;
    strcpyend_ut(buffer, MAX_NAME_LEN_SY + 1, parent->var.name);
    strcat(buffer, "_");
    strcat(buffer, digits);
    return buffer;
}

// ---- Full tables ----

namespace {

constexpr double DEFAULT_EXPERIENCE = 1.0;
constexpr double MAX_FULL_TABLE_CONFIGS = 2147483647.0;

const char* relationnodename(const rel* relation) {
    const bndlist* family = relation->preds_self;
    if (!family || family->count <= 0 || !family->items[family->count - 1]) return "";
    const char* name = family->items[family->count - 1]->var.name;
    return name ? name : "";
}

double numparentconfigs(const rel* relation) {
    return relation->preds ? NumConfigsReal_bn(*relation->preds) : 1.0;
}

// A block of 4-byte entries, one per parent configuration; NULL after the report.
void* newfulltable(const rel* relation, const ReportDef& nomemory) {
    double configs = numparentconfigs(relation);
    void* table = nullptr;
    // Too many configurations and a failed allocation end in the same report, with the size wanted
    // in bytes: parents of 3 and 4 states need 12 entries, 48 bytes. Zero configurations still get
    // one entry, so that NULL means failure.
    if (configs < MAX_FULL_TABLE_CONFIGS)
        table = trynewmem_ut(4 * static_cast<size_t>(configs > 0 ? configs : 1));
    if (!table)
        nomemory_sy(nomemory.num, 4 * configs, nomemory.text, relationnodename(relation));
    return table;
}

template <typename T> void filltable(T* table, double configs, T fill) {
    for (size_t i = 0; i < static_cast<size_t>(configs); ++i)
        table[i] = fill;
}

bool realnode(const bnode* bnd) {
    ASSERT_OR_RETURN_SY(bnd && bnd != (bnode*)NADDR && bnd != (bnode*)UNDEF_PTR, false);
    return true;
}

template <typename T>
T* copytable(const bnode* node, const T* table, const ReportDef& nomemory) {
    if (!table || static_cast<const void*>(table) == NADDR) return nullptr;
    // The table carries no length here; its size is worked out from the node's parents, so the two
    // must agree when this is called.
    double configs = numparentconfigs(&node->rel);
    T* copy = nullptr;
    if (configs < MAX_FULL_TABLE_CONFIGS)
        copy = static_cast<T*>(trydupblock_ut(table, sizeof(T) * static_cast<size_t>(configs)));
    if (!copy && configs > 0)
        nomemory_sy(nomemory.num, sizeof(T) * configs, nomemory.text, node->var.name ? node->var.name : "");
    return copy;
}

}  // namespace

double DefaultExperience_bn(int32_t numstates) {
    if (DEFAULT_EXPERIENCE >= 0 || numstates <= 0) return DEFAULT_EXPERIENCE;
    return -DEFAULT_EXPERIENCE / numstates;
}

float* NewFullExperienceTable_bn(const rel* relation, float fill) {
    float* table = static_cast<float*>(newfulltable(relation, modelreport::NoMemoryExperienceTable));
    // -12 is exact in float, so the comparison is reliable; in return, a table can't be asked to
    // be filled with -12 itself.
    if (table && fill != static_cast<float>(NO_FILL_bn))
        filltable(table, numparentconfigs(relation), fill);
    return table;
}

intstate* NewFullFuncTable_bn(const rel* relation, intstate fill) {
    intstate* table = static_cast<intstate*>(newfulltable(relation, modelreport::NoMemoryFuncStateTable));
    if (table && fill != NO_FILL_bn) filltable(table, numparentconfigs(relation), fill);
    return table;
}

float* NewFullRealTable_bn(const rel* relation, float fill) {
    float* table = static_cast<float*>(newfulltable(relation, modelreport::NoMemoryFuncRealTable));
    if (table && fill != static_cast<float>(NO_FILL_bn))
        filltable(table, numparentconfigs(relation), fill);
    return table;
}

float* CopyExperienceTable_bn(const bnode* node) {
    if (!realnode(node)) return nullptr;
    return copytable(node, node->rel.experience, modelreport::NoMemoryExperienceCopy);
}

intstate* CopyFuncStateTable_bn(const bnode* node) {
    if (!realnode(node)) return nullptr;
    return copytable(node, node->rel.functable, modelreport::NoMemoryFuncStateCopy);
}

float* CopyFuncRealTable_bn(const bnode* node) {
    if (!realnode(node)) return nullptr;
    return copytable(node, node->rel.realfunctable, modelreport::NoMemoryFuncRealCopy);
}
