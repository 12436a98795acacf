// The field tables of net and node records and the two templates. Equality routines never
// read past an array: each array's length is the one its record implies, and a block
// shorter than that compares unequal. Duplication routines fill a field that holds nothing.

#include "NetModel/FieldTables.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Basic/ArrayStrings.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/CopyNodes.h"
#include "NetModel/ModelReports.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateNames.h"
#include "NetModel/TableLayout.h"
#include "NetModel/Units.h"
#include "NetModel/expr/Equation.h"

// Lets code compare or copy one field of a net or node record by number: the number picks a name,
// an equality routine and a duplication routine out of parallel arrays. The routine slots are NULL
// until InitFields_bn(true) has built the two template records and filled the flags, names and
// routines. Most routines are thin and lean on a few shared helpers for arrays, name lists, node
// lists and text. Array lengths are not stored with the arrays but worked out from state counts,
// parent lists and the net's time dimensions, so the helpers measure a block before reading it.
const char* NetFieldNames_bn[NUM_NET_FIELDS_bn];
const char* NodeFieldNames_bn[NUM_NODE_FIELDS_bn];
EqualNetField_bn equalbnet[NUM_NET_FIELDS_bn];
DupNetField_bn dupbnet[NUM_NET_FIELDS_bn];
EqualNodeField_bn equalbnode[NUM_NODE_FIELDS_bn];
DupNodeField_bn dupbnode[NUM_NODE_FIELDS_bn];
int32_t RealNodeFieldFlags_bn[NUM_NODE_FIELDS_bn];
int32_t StubFieldFlags_bn[NUM_NODE_FIELDS_bn];
int32_t NodeFieldFlags_bn[NUM_NODE_FIELDS_bn];
bnode* EmptyNode_bn = nullptr;
bnet* EmptyNet_bn = nullptr;

bool SameUserData_bn(const void* a, const void* b) { return a == b; }
void* ShareUserData_bn(void* data) { return data; }
// The hooks are looked up at each call, so a replacement takes effect with the next compare or
// copy. The two hooks of a kind belong together: a Dup hook that makes a new block needs an Equal
// hook that looks inside it, or a copy would differ from its source.
UserDataEqual_bn NetUserDataEqual_bn = SameUserData_bn;
UserDataEqual_bn NodeUserDataEqual_bn = SameUserData_bn;
UserDataDup_bn NetUserDataDup_bn = ShareUserData_bn;
UserDataDup_bn NodeUserDataDup_bn = ShareUserData_bn;

namespace {

// ---- Arrays of a record ----

// A block of the allocator that holds at least `bytes` bytes.
bool holds(const void* block, size_t bytes) {
    // NULL and marker pointers are turned away before blocksize_ut is asked about them. A larger
    // block passes too: three doubles need 24 bytes, so a block of 32 will do and one of 16 will
    // not.
    return block && !isblockmarker_ut(block) && blocksize_ut(block) >= bytes;
}

// Equal as bytes over `count` elements; a block too short for them is unequal.
template <typename T> bool samearray(const T* a, const T* b, int64_t count) {
    // The same pointer on both sides, two NULLs included, is equal whatever the count, so a
    // damaged block still equals itself.
    if (a == b) return true;
    if (!a || !b || count < 0) return false;
    size_t bytes = static_cast<size_t>(count) * sizeof(T);
    // With a count of 0 two different real blocks are equal and nothing is read. The comparison is
    // of bits, so for floating values 0.0 and -0.0 differ, while two NaNs with the same bits
    // agree.
    return holds(a, bytes) && holds(b, bytes) && (bytes == 0 || std::memcmp(a, b, bytes) == 0);
}

// A fresh copy of `count` elements; NULL and the markers as they are.
template <typename T> T* copyarray(const T* src, int64_t count) {
    if (!src || isblockmarker_ut(src)) return const_cast<T*>(src);
    size_t bytes = static_cast<size_t>(count > 0 ? count : 0) * sizeof(T);
    // A count of 0 or less still allocates room for one element, so that a present array stays
    // present in the copy. The source is not measured here: the caller must know that it holds
    // `count` elements.
    T* copy = static_cast<T*>(newmem_ut(bytes ? bytes : sizeof(T)));
    if (bytes) std::memcpy(copy, src, bytes);
    return copy;
}

// Name arrays: a shared static list is trusted to be long enough, any other array must be
// a block of at least `count` entries.
bool nameshold(char* const* names, int32_t count) {
    if (IsStandardNames_bn(names) || IsStaticNameArray_bn(names)) return true;
    return holds(names, static_cast<size_t>(count) * sizeof(char*));
}

// Both absent: equal; one absent: unequal; otherwise entry by entry, an absent entry
// standing for "".
bool samenames(char* const* a, char* const* b, int32_t count) {
    if (a == b) return true;
    // The negative count has to be caught here, because nameshold accepts a shared static list
    // without looking at the count.
    if (!a || !b || isblockmarker_ut(a) || isblockmarker_ut(b) || count < 0) return false;
    if (!nameshold(a, count) || !nameshold(b, count)) return false;
    return equivstrs_ut(a, b, count, true);
}

// Compares the node pointers in order, not what the nodes hold: {A, B} and {B, A} differ. The
// counts must match even when negative, so -1 and 0 are unequal.
bool samelist(const bndlist& a, const bndlist& b) {
    if (a.count != b.count) return false;
    if (a.count <= 0) return true;
    if (a.items == b.items) return true;
    if (!a.items || !b.items) return false;
    return std::memcmp(a.items, b.items, static_cast<size_t>(a.count) * sizeof(bnode*)) == 0;
}

// `dest` (empty) takes the pointers of `src`, its array enlarged when short.
void copylist(const bndlist& src, bndlist* dest) {
    // The count stays 0 until the pointers are in place. A source count of -1 comes out as 0, so a
    // caller for whom -1 has its own meaning must treat it first, as netelimdup does. The nodes
    // themselves are not duplicated.
    dest->count = 0;
    int32_t count = src.count > 0 ? src.count : 0;
    dest->reserve(count);
    if (count) std::memcpy(dest->items, src.items, static_cast<size_t>(count) * sizeof(bnode*));
    dest->count = count;
}

char* copytext(const char* text) { return text ? newstr_ut(text) : nullptr; }

// The time dimensions the delay, persistence and position arrays of a node are laid out
// over: those of its net (at least one), or of the other record's net; none without nets.
int64_t timedimensions(const bnode* a, const bnode* b) {
    // `b` may be NULL, as when positiondup asks about the source alone. When both records are in
    // nets, the net of `a` decides for both.
    const bnet* net = a->innet ? a->innet : b ? b->innet : nullptr;
    if (!net) return 0;
    return NetLayoutDims_bn(net);
}

// The -1 for a negative parent count makes samearray refuse two different arrays instead of
// working out a length from it.
int64_t parentconfigs(const bnode* node) { return node->preds.count < 0 ? -1 : NumProduct(node->preds); }

// ---- Default and asserting routines ----

bool missingnetequal(const bnet*, const bnet*) {
    // Answering false after the report keeps a caller that carries on from taking the two records
    // as matching.
    internalerror_sy(INTERNAL_SY(modelreport::MissingNetEqual));
    return false;
}
void missingnetdup(const bnet*, bnet*) { internalerror_sy(INTERNAL_SY(modelreport::MissingNetDup)); }
bool missingnodeequal(const bnode*, const bnode*) {
    internalerror_sy(INTERNAL_SY(modelreport::MissingNodeEqual));
    return false;
}
void missingnodedup(const bnode*, bnode*) { internalerror_sy(INTERNAL_SY(modelreport::MissingNodeDup)); }

// Fields no caller compares or copies this way.
bool nevernetequal(const bnet*, const bnet*) {
    ASSERT_FAILED_SY("0");
    return false;
}
void nevernetdup(const bnet*, bnet*) { ASSERT_FAILED_SY("0"); }

// ---- Net fields ----

bool netnameequal(const bnet* a, const bnet* b) { return streql(a->name, b->name); }
// The destination's old pointer is overwritten, not freed, here and in the other text routines, so
// a string still held there would be lost. A NULL text stays NULL and does not become "".
void netnamedup(const bnet* s, bnet* d) { d->name = copytext(s->name); }
// The destination's list points at the source's own stub records, as netnodesdup does for nodes.
// Neither routine touches the records, so their `innet` is left as it was.
void netparamsdup(const bnet* s, bnet* d) { copylist(s->stubs, &d->stubs); }
void netnodesdup(const bnet* s, bnet* d) { copylist(s->nodes, &d->nodes); }
bool netdimsequal(const bnet* a, const bnet* b) { return a->numdimensions == b->numdimensions; }
void netdimsdup(const bnet* s, bnet* d) { d->numdimensions = s->numdimensions; }
bool netautoequal(const bnet* a, const bnet* b) { return a->autoupdate == b->autoupdate; }
void netautodup(const bnet* s, bnet* d) { d->autoupdate = s->autoupdate; }
bool netelimequal(const bnet* a, const bnet* b) {
    // A negative count means that there is no order, which is different from an empty one: -1
    // against -1 is equal, -1 against 0 is not.
    bool absenta = a->elimorder.count < 0, absentb = b->elimorder.count < 0;
    if (absenta || absentb) return absenta == absentb;
    return samelist(a->elimorder, b->elimorder);
}
void netelimdup(const bnet* s, bnet* d) {
    // copylist would turn the -1 into 0 and so make an absent order an empty one. Only the count
    // is set; the destination's array is left alone.
    if (s->elimorder.count < 0)
        d->elimorder.count = -1;
    else
        copylist(s->elimorder, &d->elimorder);
}
bool netuserequal(const bnet* a, const bnet* b) { return NetUserDataEqual_bn(a->userdata, b->userdata); }
void netuserdup(const bnet* s, bnet* d) { d->userdata = NetUserDataDup_bn(s->userdata); }
bool nettitleequal(const bnet* a, const bnet* b) { return streql(a->title, b->title); }
void nettitledup(const bnet* s, bnet* d) { d->title = copytext(s->title); }
bool netcommentequal(const bnet* a, const bnet* b) { return streql(a->comment, b->comment); }
void netcommentdup(const bnet* s, bnet* d) { d->comment = copytext(s->comment); }
// Authors are shared references and are compared by pointer, as whochanged is: the same text held
// in two places counts as different.
bool netauthorequal(const bnet* a, const bnet* b) { return a->author == b->author; }
void netauthordup(const bnet* s, bnet* d) { d->author = s->author; }
bool netwhoequal(const bnet* a, const bnet* b) { return a->whochanged == b->whochanged; }
void netwhodup(const bnet* s, bnet* d) { d->whochanged = s->whochanged; }
bool netwhenequal(const bnet* a, const bnet* b) { return a->whenchanged == b->whenchanged; }
void netwhendup(const bnet* s, bnet* d) { d->whenchanged = s->whenchanged; }
bool netlockedequal(const bnet* a, const bnet* b) { return a->locked == b->locked; }
void netlockeddup(const bnet* s, bnet* d) { d->locked = s->locked; }

// ---- Node fields: the variable ----

bool nameequal(const bnode* a, const bnode* b) { return streql(a->var.name, b->var.name); }
void namedup(const bnode* s, bnode* d) { d->var.name = copytext(s->var.name); }
bool kindequal(const bnode* a, const bnode* b) { return a->kind == b->kind; }
void kinddup(const bnode* s, bnode* d) { d->kind = s->kind; }
bool discreteequal(const bnode* a, const bnode* b) { return a->var.discrete == b->var.discrete; }
void discretedup(const bnode* s, bnode* d) { d->var.discrete = s->var.discrete; }
bool measureequal(const bnode* a, const bnode* b) { return a->var.measure == b->var.measure; }
void measuredup(const bnode* s, bnode* d) { d->var.measure = s->var.measure; }
bool chanceequal(const bnode* a, const bnode* b) { return a->rel.chance == b->rel.chance; }
void chancedup(const bnode* s, bnode* d) { d->rel.chance = s->rel.chance; }
bool numstatesequal(const bnode* a, const bnode* b) { return a->var.numstates == b->var.numstates; }
void numstatesdup(const bnode* s, bnode* d) { d->var.numstates = s->var.numstates; }

bool statesequal(const bnode* a, const bnode* b) {
    // Two variables without state names agree here even if one has 2 states and the other 3; that
    // difference shows up in the numstates field. The state titles follow the same rule.
    if (!a->var.states && !b->var.states) return true;
    if (a->var.numstates != b->var.numstates) return false;
    return samenames(a->var.states, b->var.states, a->var.numstates);
}
void statesdup(const bnode* s, bnode* d) {
    // The count is the source's, not the destination's, so the names can be copied before or after
    // numstates.
    d->var.states = CopyStateNames_bn(s->var.states, s->var.numstates, 0);
}
bool titlesequal(const bnode* a, const bnode* b) {
    if (!a->var.statetitles && !b->var.statetitles) return true;
    if (a->var.numstates != b->var.numstates) return false;
    return samenames(a->var.statetitles, b->var.statetitles, a->var.numstates);
}
void titlesdup(const bnode* s, bnode* d) {
    d->var.statetitles = copystrs_ut(s->var.statetitles, s->var.numstates);
}
bool levelsequal(const bnode* a, const bnode* b) {
    if (a->var.levels == b->var.levels) return true;
    if (!a->var.levels || !b->var.levels) return false;
    // The length is taken from `a` alone, so both variables must agree in what it rests on before
    // it can be used for the array of `b`.
    if (a->var.discrete != b->var.discrete || a->var.numstates != b->var.numstates) return false;
    return samearray(a->var.levels, b->var.levels, a->var.NumLevels());
}
// A damaged source shorter than its variable needs gives a copy of the same length.
void levelsdup(const bnode* s, bnode* d) {
    const double* levels = s->var.levels;
    // The block's own size sets the length for a short source: if 5 levels (40 bytes) are needed
    // and the block has 24 bytes, 3 doubles are copied and nothing is read beyond them. Such a
    // copy still compares unequal to its source, since levelsequal wants the full length.
    if (levels && !isblockmarker_ut(levels) && !holds(levels, s->var.NumLevels() * sizeof(double)))
        d->var.levels = copyarray(levels, static_cast<int64_t>(blocksize_ut(levels) / sizeof(double)));
    else
        d->var.levels = CopyLevels_bn(s->var);
}

// A units record converts into itself, and into a copy holding the same words and name.
bool unitsequal(const bnode* a, const bnode* b) {
    const units* ua = a->var.units;
    const units* ub = b->var.units;
    // SameUnits_bn is asked before the NULL test below, so it must accept one NULL argument. When
    // it says no, records with the same words and name still count as equal.
    if (ua == ub || SameUnits_bn(ua, ub)) return true;
    if (!ua || !ub) return false;
    return std::memcmp(ua->words, ub->words, sizeof ua->words) == 0 &&
           std::strncmp(ua->name, ub->name, UNITS_NAME_LEN) == 0;
}
void unitsdup(const bnode* s, bnode* d) { d->var.units = CopyUnits_bn(s->var.units); }

// ---- Node fields: the relation ----

bool inputsequal(const bnode* a, const bnode* b) {
    // Without input names on either side the parent counts do not matter; with names on one side
    // or both, the counts must match first.
    if (!a->rel.inputs && !b->rel.inputs) return true;
    if (a->preds.count != b->preds.count) return false;
    return samenames(a->rel.inputs, b->rel.inputs, a->preds.count);
}
void inputsdup(const bnode* s, bnode* d) {
    // Copy the parents before the input names. parentsdup and numparentsdup drop the destination's
    // names when its slot count changes, so names for 2 slots put into a node that still has 0
    // would be gone once its parents arrive.
    d->rel.inputs = CopyOrShareArray_bn(s->rel.inputs, s->preds.count, 0);
}
bool parentsequal(const bnode* a, const bnode* b) { return samelist(a->preds, b->preds); }

// Names given per slot belong to the slots the destination had: a new slot count drops
// them, so that input names always number as many as the node's parent slots.
void dropinputsunless(bnode* d, int32_t parents) {
    if (d->preds.count == parents) return;
    // The names are freed by the old slot count, so this has to run before pointparents changes
    // preds.count.
    FreeNameArray_bn(d->rel.inputs, d->preds.count > 0 ? d->preds.count : 0);
    d->rel.inputs = nullptr;
}

// The destination's parent list becomes a view of its family list once more.
void pointparents(bnode* d) {
    // Both lists share one array and the parent list stops one short of its end: with preds_self
    // {P1, P2, d} and count 3, preds has count 2. Call this after any step that may move or resize
    // the family array, or preds would point at the old one. The capacity equals the count because
    // the next slot holds the node itself.
    d->preds.items = d->preds_self.items;
    d->preds.count = d->preds_self.count - 1;
    d->preds.capacity = d->preds.count;
}
void parentsdup(const bnode* s, bnode* d) {
    int32_t parents = s->preds.count > 0 ? s->preds.count : 0;
    dropinputsunless(d, parents);
    // Room for the parents and the node is reserved first, because memcpy writes straight into the
    // array without growing it.
    d->preds_self.count = 0;
    d->preds_self.reserve(parents + 1);
    if (parents)
        std::memcpy(d->preds_self.items, s->preds.items, static_cast<size_t>(parents) * sizeof(bnode*));
    d->preds_self.count = parents;
    // The last entry is the destination, not the source: each family list ends with its own node.
    // The parents before it are the same nodes that the source has.
    d->preds_self.add(d);
    pointparents(d);
    // The table is given the new family only now, when the list is complete with `d` at its end.
    d->rel.probs.ReplacePotNodes(d->preds_self, nullptr);
}
bool functableequal(const bnode* a, const bnode* b) {
    const rel& ra = a->rel;
    const rel& rb = b->rel;
    // Covers the same tables on both sides, including none at all. After this, a node with neither
    // kind of table is unequal to one that has either.
    if (ra.functable == rb.functable && ra.realfunctable == rb.realfunctable) return true;
    if ((!ra.functable && !ra.realfunctable) || (!rb.functable && !rb.realfunctable)) return false;
    int64_t configs = parentconfigs(a);
    if (configs != parentconfigs(b)) return false;
    // Both kinds must agree. samearray takes two NULLs as equal and one NULL as unequal, so a node
    // with only a functable never matches one with only a realfunctable.
    return samearray(ra.functable, rb.functable, configs) &&
           samearray(ra.realfunctable, rb.realfunctable, configs);
}
void functabledup(const bnode* s, bnode* d) {
    d->rel.functable = CopyFuncStateTable_bn(s);
    d->rel.realfunctable = CopyFuncRealTable_bn(s);
}
bool probsequal(const bnode* a, const bnode* b) {
    // Comparing puts both tables in their current form, as every reader of a CPT does.
    const_cast<bnode*>(a)->rel.MakeProbsCurrent();
    const_cast<bnode*>(b)->rel.MakeProbsCurrent();
    return a->rel.probs.SamePotTable(b->rel.probs);
}
void probsdup(const bnode* s, bnode* d) {
    d->rel.probs.AssignPot(s->rel.probs);
    // The copied table still ends with the source node, so its last place goes to the destination;
    // the parents stay as they are. A table without nodes has no last place to change.
    if (d->rel.probs.nodes.count > 0) d->rel.probs.ReplaceLastNode(d);
    // The two flags describe the state of the table, so they travel with it.
    d->rel.probsokay = s->rel.probsokay;
    d->rel.probscurrent = s->rel.probscurrent;
}
bool numcasesequal(const bnode* a, const bnode* b) {
    if (a->rel.experience == b->rel.experience) return true;
    if (!a->rel.experience || !b->rel.experience) return false;
    int64_t configs = parentconfigs(a);
    // The experience array has one entry per parent configuration, so equal configuration counts
    // are required before the bytes are compared.
    return configs == parentconfigs(b) && samearray(a->rel.experience, b->rel.experience, configs);
}
void numcasesdup(const bnode* s, bnode* d) { d->rel.experience = CopyExperienceTable_bn(s); }
bool equationequal(const bnode* a, const bnode* b) { return streql(a->rel.equation, b->rel.equation); }
void equationdup(const bnode* s, bnode* d) { d->rel.equation = copytext(s->rel.equation); }

// ---- Node fields: time ----

bool delaysequal(const bnode* a, const bnode* b) {
    // With different parent counts the arrays have no common layout, so the nodes agree only if
    // neither has delays or delay equations.
    if (a->preds.count != b->preds.count)
        return !a->delays && !b->delays && !a->delayeqns && !b->delayeqns;
    // One entry per parent and time dimension: 3 parents in 2 dimensions give 6. The persistence
    // and position arrays are laid out over the dimensions alone.
    int64_t n = a->preds.count * timedimensions(a, b);
    return samearray(a->delays, b->delays, n) &&
           EqualDelayEqns_pz(a->delayeqns, b->delayeqns, static_cast<int32_t>(n));
}
void delaysdup(const bnode* s, bnode* d) { CopyLinkDelays_bn(s, d, true); }
bool persistequal(const bnode* a, const bnode* b) {
    int64_t n = timedimensions(a, b);
    return samearray(a->persist, b->persist, n) &&
           EqualDelayEqns_pz(a->persisteqns, b->persisteqns, static_cast<int32_t>(n));
}
void persistdup(const bnode* s, bnode* d) { CopyPersistence_bn(s, d, true); }
bool positionequal(const bnode* a, const bnode* b) {
    return samearray(a->position, b->position, timedimensions(a, b));
}
void positiondup(const bnode* s, bnode* d) { d->position = copyarray(s->position, timedimensions(s, nullptr)); }

// ---- Node fields: documentation ----

bool userequal(const bnode* a, const bnode* b) { return NodeUserDataEqual_bn(a->userdata, b->userdata); }
void userdup(const bnode* s, bnode* d) { d->userdata = NodeUserDataDup_bn(s->userdata); }
bool titleequal(const bnode* a, const bnode* b) { return streql(a->title, b->title); }
void titledup(const bnode* s, bnode* d) { d->title = copytext(s->title); }
bool commentequal(const bnode* a, const bnode* b) { return streql(a->comment, b->comment); }
void commentdup(const bnode* s, bnode* d) { d->comment = copytext(s->comment); }
bool authorequal(const bnode* a, const bnode* b) { return a->author == b->author; }
void authordup(const bnode* s, bnode* d) { d->author = s->author; }
bool whoequal(const bnode* a, const bnode* b) { return a->whochanged == b->whochanged; }
void whodup(const bnode* s, bnode* d) { d->whochanged = s->whochanged; }
bool whenequal(const bnode* a, const bnode* b) { return a->whenchanged == b->whenchanged; }
void whendup(const bnode* s, bnode* d) { d->whenchanged = s->whenchanged; }
bool lockedequal(const bnode* a, const bnode* b) { return a->locked == b->locked; }
void lockeddup(const bnode* s, bnode* d) { d->locked = s->locked; }

// ---- Node fields: findings and beliefs ----

bool evidenceequal(const bnode* a, const bnode* b) { return a->finding.state == b->finding.state; }
void evidencedup(const bnode* s, bnode* d) { d->finding.state = s->finding.state; }
bool valueequal(const bnode* a, const bnode* b) {
    double x = a->finding.value, y = b->finding.value;
    // A NaN is not == to itself, so without the second test a record holding one would differ from
    // its own copy.
    return x == y || (std::isnan(x) && std::isnan(y));
}
void valuedup(const bnode* s, bnode* d) { d->finding.value = s->finding.value; }
bool likelihoodequal(const bnode* a, const bnode* b) {
    if (a->finding.likelihood == b->finding.likelihood) return true;
    // The vector has one entry per state, so different state counts make two different vectors
    // unequal before anything is read.
    if (a->var.numstates != b->var.numstates) return false;
    return samearray(a->finding.likelihood, b->finding.likelihood, a->var.numstates);
}
void likelihooddup(const bnode* s, bnode* d) {
    d->finding.likelihood = copyarray(s->finding.likelihood, s->var.numstates);
}
bool beliefequal(const bnode* a, const bnode* b) {
    if (a->belief == b->belief) return true;
    int32_t n = a->var.numstates;
    if (n != b->var.numstates || !a->belief || !b->belief) return false;
    // A negative state count is taken as 0 here, since the cast to size_t would turn it into a
    // huge size.
    size_t bytes = static_cast<size_t>(n > 0 ? n : 0) * sizeof(float);
    if (isblockmarker_ut(a->belief) || isblockmarker_ut(b->belief) || !holds(a->belief, bytes) || !holds(b->belief, bytes))
        return false;
    // Beliefs are judged by SameProbVector_bn, whereas likelihoods are compared byte by byte.
    return SameProbVector_bn(a->belief, b->belief, n);
}
void beliefdup(const bnode* s, bnode* d) { d->belief = copyarray(s->belief, s->var.numstates); }

// ---- Node fields: structure ----

bool numparentsequal(const bnode* a, const bnode* b) { return a->preds.count == b->preds.count; }
// Sized to the source's family; the new parent slots stay empty and the node keeps its
// place at the end, so the family list still ends with the node itself.
void numparentsdup(const bnode* s, bnode* d) {
    int32_t parents = s->preds.count > 0 ? s->preds.count : 0;
    dropinputsunless(d, parents);
    d->preds_self.count = 0;
    d->preds_self.reserve(parents + 1);
    // For 2 parents the family becomes {NULL, NULL, d} with count 3. Whoever reads the parents
    // before the slots are filled must expect NULL. Unlike parentsdup, this leaves the probability
    // table's node list alone.
    for (int32_t i = 0; i < parents; ++i) d->preds_self.items[i] = nullptr;
    d->preds_self.items[parents] = d;
    d->preds_self.count = parents + 1;
    pointparents(d);
}
bool childrenequal(const bnode* a, const bnode* b) { return samelist(a->succs, b->succs); }
void childrendup(const bnode* s, bnode* d) {
    // The old array is let go without being freed, so the destination must not own one. A source
    // without children leaves the list with NULL items and count 0.
    d->succs.items = nullptr;
    d->succs.count = d->succs.capacity = 0;
    if (s->succs.count <= 0) return;
    bnode** items = static_cast<bnode**>(newmem_ut(static_cast<size_t>(s->succs.count) * sizeof(bnode*)));
    std::memcpy(items, s->succs.items, static_cast<size_t>(s->succs.count) * sizeof(bnode*));
    d->succs.set(items, s->succs.count, -1);
}

// ---- Filling the tables ----

void setnet(int field, const char* name, EqualNetField_bn equal, DupNetField_bn dup) {
    NetFieldNames_bn[field] = name;
    // A NULL routine leaves the slot's default in place; the name is written in either case.
    if (equal) equalbnet[field] = equal;
    if (dup) dupbnet[field] = dup;
}
void setnode(int field, const char* name, EqualNodeField_bn equal, DupNodeField_bn dup) {
    NodeFieldNames_bn[field] = name;
    if (equal) equalbnode[field] = equal;
    if (dup) dupbnode[field] = dup;
}

void fillnetroutines() {
    // Every slot first gets the reporting default, so a call through a field without a routine
    // ends in an internal error and not in a jump through NULL. Net fields 14 to 26 keep it.
    for (int i = 0; i < NUM_NET_FIELDS_bn; ++i) {
        equalbnet[i] = missingnetequal;
        dupbnet[i] = missingnetdup;
    }
    // Each name is read from the table and written back to the same slot, so filling the routines
    // leaves the names unchanged.
    const char* const* names = NetFieldNames_bn;
    setnet(0, names[0], netnameequal, netnamedup);
    // The stub and node lists can be copied but not compared: asking for equality is an assertion
    // failure. Field 4 refuses both.
    setnet(1, names[1], nevernetequal, netparamsdup);
    setnet(2, names[2], nevernetequal, netnodesdup);
    setnet(3, names[3], netdimsequal, netdimsdup);
    setnet(4, names[4], nevernetequal, nevernetdup);
    setnet(5, names[5], netautoequal, netautodup);
    setnet(6, names[6], netelimequal, netelimdup);
    setnet(7, names[7], netuserequal, netuserdup);
    setnet(8, names[8], nettitleequal, nettitledup);
    setnet(9, names[9], netcommentequal, netcommentdup);
    setnet(10, names[10], netauthorequal, netauthordup);
    setnet(11, names[11], netwhoequal, netwhodup);
    setnet(12, names[12], netwhenequal, netwhendup);
    setnet(13, names[13], netlockedequal, netlockeddup);
}

void fillnoderoutines() {
    // Node fields 30 and 33 to 40 have no row below and keep these defaults.
    for (int i = 0; i < NUM_NODE_FIELDS_bn; ++i) {
        equalbnode[i] = missingnodeequal;
        dupbnode[i] = missingnodedup;
    }
    struct Row {
        int field;
        EqualNodeField_bn equal;
        DupNodeField_bn dup;
    };
    // Each row carries its own field number, so the order of the rows is free; if a field stood
    // here twice, the later row would win.
    const Row rows[] = {
        {NAME_FIELD, nameequal, namedup},
        {KIND_FIELD, kindequal, kinddup},
        {DISCRETE_FIELD, discreteequal, discretedup},
        {MEASURE_FIELD, measureequal, measuredup},
        {CHANCE_FIELD, chanceequal, chancedup},
        {NUMSTATES_FIELD, numstatesequal, numstatesdup},
        {STATES_FIELD, statesequal, statesdup},
        {STATETITLES_FIELD, titlesequal, titlesdup},
        {LEVELS_FIELD, levelsequal, levelsdup},
        {UNITS_FIELD, unitsequal, unitsdup},
        {INPUTS_FIELD, inputsequal, inputsdup},
        {PARENTS_FIELD, parentsequal, parentsdup},
        {FUNCTABLE_FIELD, functableequal, functabledup},
        {PROBS_FIELD, probsequal, probsdup},
        {NUMCASES_FIELD, numcasesequal, numcasesdup},
        {EQUATION_FIELD, equationequal, equationdup},
        {DELAYS_FIELD, delaysequal, delaysdup},
        {PERSIST_FIELD, persistequal, persistdup},
        {POSITION_FIELD, positionequal, positiondup},
        {USERDATA_FIELD, userequal, userdup},
        {TITLE_FIELD, titleequal, titledup},
        {COMMENT_FIELD, commentequal, commentdup},
        {AUTHOR_FIELD, authorequal, authordup},
        {WHOCHANGED_FIELD, whoequal, whodup},
        {WHENCHANGED_FIELD, whenequal, whendup},
        {LOCKED_FIELD, lockedequal, lockeddup},
        {EVIDENCE_FIELD, evidenceequal, evidencedup},
        {VALUE_FIELD, valueequal, valuedup},
        {LIKELIHOOD_FIELD, likelihoodequal, likelihooddup},
        {BELIEF_FIELD, beliefequal, beliefdup},
        {NUMPARENTS_FIELD, numparentsequal, numparentsdup},
        {CHILDREN_FIELD, childrenequal, childrendup},
    };
    for (const Row& row : rows) setnode(row.field, NodeFieldNames_bn[row.field], row.equal, row.dup);
}

void fillflags() {
    for (int i = 0; i < NUM_NODE_FIELDS_bn; ++i) {
        NodeFieldFlags_bn[i] = FIELD_ABSENT_bn;
        RealNodeFieldFlags_bn[i] = FIELD_PRESENT_bn;
        StubFieldFlags_bn[i] = FIELD_ABSENT_bn;
    }
    // A placeholder has its variable's description, its net and its definition nodes, but no kind,
    // parents or findings: FieldPresent_bn(StubFieldFlags_bn, PARENTS_FIELD) tests 1 > 2 and is
    // false. This comes after the loop above, which would otherwise reset the ten flags.
    for (int field : {NAME_FIELD, DISCRETE_FIELD, MEASURE_FIELD, NUMSTATES_FIELD, STATES_FIELD,
                      STATETITLES_FIELD, LEVELS_FIELD, UNITS_FIELD, INNET_FIELD, DEFINENODES_FIELD})
        StubFieldFlags_bn[field] = FIELD_PRESENT_bn;
}

void freetemplates() {
    // The NULL tests and the clearing afterwards let this run before the first start and more than
    // once. The net takes two steps: FreeBNet_bn for what it holds, then freemem_ut for its block.
    if (EmptyNode_bn) DeleteBNode_bn(EmptyNode_bn);
    EmptyNode_bn = nullptr;
    if (EmptyNet_bn) {
        FreeBNet_bn(EmptyNet_bn);
        freemem_ut(EmptyNet_bn);
    }
    EmptyNet_bn = nullptr;
}

}  // namespace

void InitFieldNames_bn() {
    for (const char*& name : NetFieldNames_bn) name = "????";
    for (const char*& name : NodeFieldNames_bn) name = "????";
    // The place in the list is the field number: "ElimOrder" stands seventh and is
    // NET_ELIMORDER_FIELD, 6. The "<dummy>" at 14 keeps the later names in their places, such as
    // "definenodes" at 16.
    const char* const netnames[NUM_NET_FIELDS_bn] = {
        "name",        "params",     "nodes",        "numdimensions", "eqncontext",
        "autoupdate",  "ElimOrder",  "userdata",     "title",         "comment",
        "author",      "whochanged", "whenchanged",  "locked",        "<dummy>",
        "filename",    "definenodes", "visnet",      "numnodes",      "numstubs",
        "numdecnnodes", "numevidnodes", "numlikelihoodnodes", "connected", "numsubnets",
        "beliefvalid", "fields",
    };
    // The order must match NodeField_bn. The fillers at 30, 33 and 34 hold numbers that the enum
    // leaves out, so that "numparents" falls on 31 and "subnetnum" on 35.
    const char* const nodenames[NUM_NODE_FIELDS_bn] = {
        "name",      "kind",       "discrete",    "measure",     "chance",     "numstates",
        "states",    "statetitles", "levels",     "units",       "inputs",     "parents",
        "functable", "probs",      "numcases",    "equation",    "delays",     "persist",
        "position",  "userdata",   "title",       "comment",     "author",     "whochanged",
        "whenchanged", "locked",   "evidence",    "value",       "likelihood", "belief",
        "<dummy>",   "numparents", "children",    "????",        "????",       "subnetnum",
        "innet",     "visual",     "definenodes", "isdefine",    "fields",
    };
    for (int i = 0; i < NUM_NET_FIELDS_bn; ++i) NetFieldNames_bn[i] = netnames[i];
    for (int i = 0; i < NUM_NODE_FIELDS_bn; ++i) NodeFieldNames_bn[i] = nodenames[i];
}

void InitFields_bn(bool start) {
    // Templates from an earlier start are freed first, so a repeated start does not leak them.
    // With `start` false the work ends there: the names, flags and routines keep their values and
    // only the templates become NULL.
    freetemplates();
    if (!start) return;
    EmptyNode_bn = NewBNode_bn(nullptr, newstr_ut("Empty_Node"));
    EmptyNet_bn = NewBNet_bn(nullptr, newstr_ut("Empty_Net"), env_sy);
    fillflags();
    InitFieldNames_bn();
    fillnetroutines();
    fillnoderoutines();
}
