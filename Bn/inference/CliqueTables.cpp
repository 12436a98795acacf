// Clique and sepset tables over the uninstantiated members. A potential here always lists
// the uninstantiated subset of its clique's members in member order; dropping a node keeps
// the slice at its observed state, so a state finding shrinks every table it touches.
#include "Bn/inference/CliqueTables.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/SystemMemory.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/TableLayout.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CptFold.h"
#include "Bn/inference/ExactProducts.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/Potential.h"
#include "Bn/equations/DetermNode.h"

namespace {

// What a clique does with its kept CPT product during a refill (see cptproduct).
enum : int8_t { NONE_CP = 0, KEEP_CP = 1, TAKE_CP = 2 };

// Node names of a table in -2009 reports stop after this many characters.
constexpr size_t MAX_NAMES_TEXT = 100;
// Ends a list of names cut short, so that it is not taken for the whole list.
constexpr char CUT_NAMES_MARK[] = ",...";

int32_t countfree(const bndlist& list) {
    int32_t num = 0;
    for (int32_t i = 0; i < list.count; ++i)
        if (!IsInstantiated_bn(list.items[i])) ++num;
    return num;
}

// A new owned list of the uninstantiated nodes, in order.
bndlist freesubset(const bndlist& list) {
    bndlist result;
    const int32_t num = countfree(list);
    if (num > 0) result.reserve(num);
    for (int32_t i = 0; i < list.count; ++i)
        if (!IsInstantiated_bn(list.items[i])) result.add(list.items[i]);
    return result;
}

// The potential's nodes are exactly the uninstantiated nodes of the list, in order.
bool overfreeof(const Potential& pot, const bndlist& list) {
    int32_t j = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        if (IsInstantiated_bn(list.items[i])) continue;
        if (j >= pot.nodes.count || pot.nodes.items[j] != list.items[i]) return false;
        ++j;
    }
    return j == pot.nodes.count;
}

uint64_t tablelayout = 1;

// A new table's memory is had in one go, on huge pages where the system offers them on
// request, rather than by a fault on every page its first writing touches, which costs far
// more than the writing itself. Small tables share pages that are already there.
constexpr uintptr_t PAGE = uintptr_t{4} << 10;
constexpr uintptr_t HUGE_PAGE = uintptr_t{2} << 20;
constexpr size_t PREFAULT_BYTES = 16 * PAGE;

uintptr_t roundup(uintptr_t address, uintptr_t unit) { return (address + unit - 1) & ~(unit - 1); }
uintptr_t rounddown(uintptr_t address, uintptr_t unit) { return address & ~(unit - 1); }

void prefault(const void* block, size_t bytes) {
    if (!block || bytes < PREFAULT_BYTES) return;
    const uintptr_t first = reinterpret_cast<uintptr_t>(block);
    const uintptr_t last = first + bytes;
    const uintptr_t hugestart = roundup(first, HUGE_PAGE), hugeend = rounddown(last, HUGE_PAGE);
    if (hugeend > hugestart) madvise(reinterpret_cast<void*>(hugestart), hugeend - hugestart, MADV_HUGEPAGE);
    const uintptr_t start = roundup(first, PAGE), end = rounddown(last, PAGE);
    // An older system refuses the advice; the pages then come by faults as before.
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

// Below this tables come from the ordinary allocator: a region's huge page would cost
// more than the small pages it saves (on a virtual machine a small page first touched
// costs as much as writing some hundred kilobytes).
constexpr size_t MIN_REGION_BYTES = size_t{256} << 10;
// The memory of a region is had in parts of about this much, over the table threads: small
// enough that the threads share it evenly, and that a slow part (the system hands out
// fresh memory unevenly) holds up no thread for long.
constexpr size_t POPULATE_PART_BYTES = size_t{2} << 20;

// A region of at least `bytes` whose memory is had at once, before anything is carved
// from it; NULL below MIN_REGION_BYTES or when the system refuses it.
carvedregion_ut* populatedregion(size_t bytes) {
    if (bytes < MIN_REGION_BYTES || !systemcangive_ut(bytes)) return nullptr;
    carvedregion_ut* region = newcarvedregion_ut(bytes);
    if (!region) return nullptr;
    // Zeroing new memory is most of its cost: the table threads share it when it holds the
    // cells of a large table (below, waking the threads would cost more than they save).
    const int64_t parts = static_cast<int64_t>((bytes + POPULATE_PART_BYTES - 1) / POPULATE_PART_BYTES);
    const auto populate = [&](int64_t part) {
        populateregion_ut(region, static_cast<size_t>(part), static_cast<size_t>(parts));
    };
    if (bytes < sizeof(float) * static_cast<size_t>(LargeTableCells_bn()))
        for (int64_t part = 0; part < parts; ++part) populate(part);
    else
        RunTableChunks_bn(parts, populate);
    return region;
}

// The bytes of a table of `cells` cells (one cell for none).
size_t tablebytes(int64_t cells) {
    return sizeof(float) * static_cast<size_t>(cells > 0 ? cells : 1);
}

// Makes the potential's table when it has none, however large, its memory had at once. A
// table the system can't give is not asked for: the system would promise it and then stop
// the process as it is written.
void alloctable(Potential& pot) {
    if (pot.IsAllocated()) return;
    const int64_t cells = PotTableSize(pot.nodes);
    if (cells >= 0 && !systemcangive_ut(tablebytes(cells))) return;
    pot.AllocPotTable(MAX_POT_CELLS);
    if (pot.IsAllocated()) prefault(pot.table, tablebytes(pot.size));
}

// The -2009 report for a table over the uninstantiated nodes of `list` that could not be
// had: its size, and the memory the system can give.
rept* tablememoryreport(const bndlist& list, const char* names) {
    const size_t available = systemmemoryavailable_ut();
    return NOMEMORYFORTABLE_SY(inferencereport::CliqueTableMemory, FreeStateSpaceSize(list),
                               available == SIZE_MAX ? -1.0 : static_cast<double>(available), names);
}

// Takes `list` as the potential's own node list, without a table.
void installnodes(Potential& pot, bndlist& list) {
    ++tablelayout;
    pot.FreePot();
    pot.nodes = list;
    list = bndlist();
    pot.size = PotTableSize(pot.nodes);
}

// The names joined by ",", the list cut before the name that would pass MAX_NAMES_TEXT
// characters and then ended by the mark.
void namestext(const bndlist& list, char* buffer) {
    size_t length = 0;
    buffer[0] = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const char* name = list.items[i]->var.name ? list.items[i]->var.name : "";
        const size_t need = std::strlen(name) + (i > 0 ? 1 : 0);
        if (length + need > MAX_NAMES_TEXT) {
            const char* mark = i > 0 ? CUT_NAMES_MARK : CUT_NAMES_MARK + 1;
            std::memcpy(buffer + length, mark, std::strlen(mark) + 1);
            return;
        }
        if (i > 0) buffer[length++] = ',';
        std::memcpy(buffer + length, name, std::strlen(name) + 1);
        length += std::strlen(name);
    }
}
}  // namespace

// ---- Potentials over the free members of a list ----

bool IsInstantiated_bn(const bnode* node) {
    return node->calcval.state >= 0;
}

void InitPotOverFree(Potential& pot, const bndlist& list) {
    pot.nodes = freesubset(list);
    pot.table = nullptr;
    pot.size = PotTableSize(pot.nodes);
    pot.factor = 1.0;
    pot.owns = true;
}

void SetPotOverFree(Potential& pot, const bndlist& list) {
    bndlist nodes = freesubset(list);
    installnodes(pot, nodes);
}

rept* EnsurePotOverFree(Potential& pot, const bndlist& list) {
    if (!overfreeof(pot, list)) SetPotOverFree(pot, list);
    alloctable(pot);
    if (pot.IsAllocated()) return nullptr;
    char names[MAX_NAMES_TEXT + sizeof CUT_NAMES_MARK];
    namestext(pot.nodes, names);
    return tablememoryreport(pot.nodes, names);
}

int DropInstantiatedNodes(Potential& pot) {
    if (!HasInstantiatedNode(pot)) return 1;
    bndlist remaining = freesubset(pot.nodes);
    if (!pot.IsAllocated()) {
        installnodes(pot, remaining);
        return 0;
    }
    Potential smaller;
    installnodes(smaller, remaining);
    alloctable(smaller);
    if (!smaller.IsAllocated()) return -2;
    for (int32_t i = 0; i < pot.nodes.count; ++i) {
        bnode* node = pot.nodes.items[i];
        if (IsInstantiated_bn(node)) node->state39 = node->calcval.state;
    }
    smaller.CopyFromPot(pot, nullptr);
    SwapPot(pot, smaller);
    ++tablelayout;
    return 0;
}

namespace {
uint64_t scopestamp = 0;  // the open scope's stamp; 0 outside every scope
int scopedepth = 0;
uint64_t laststamp = 0;

// The stamp slot of one of the clique's own potentials, or NULL.
uint64_t* freeslot(clique* cliq, const Potential& pot) {
    if (&pot == &cliq->probs) return &cliq->freein[0];
    if (&pot == &cliq->scratch) return &cliq->freein[1];
    if (&pot == &cliq->utils) return &cliq->freein[2];
    if (&pot == &cliq->scratchutils) return &cliq->freein[3];
    return nullptr;
}

// Records that the potential lists only uninstantiated nodes within the open scope.
void markfree(clique* cliq, const Potential& pot) {
    if (uint64_t* slot = freeslot(cliq, pot); slot && scopestamp) *slot = scopestamp;
}
}  // namespace

TableScope_bn::TableScope_bn() {
    if (scopedepth++ == 0) scopestamp = ++laststamp;
}

TableScope_bn::~TableScope_bn() {
    if (--scopedepth == 0) scopestamp = 0;
}

uint64_t TableLayout_bn() {
    return tablelayout;
}

void WorkingFindingsChanged_bn() {
    if (scopestamp) scopestamp = ++laststamp;
}

int DropCliqueInstantiated_bn(clique* cliq, Potential& pot) {
    uint64_t* slot = freeslot(cliq, pot);
    if (slot && scopestamp && *slot == scopestamp) return 1;
    // A fold left pending is made before its table is laid out anew.
    if (&pot == &cliq->probs && cliq->pendingfold >= 0 && HasInstantiatedNode(pot)) WriteOnes_bn(cliq);
    const int result = DropInstantiatedNodes(pot);
    if (slot && result >= 0) *slot = scopestamp;
    if (result == 0 && &pot == &cliq->probs) RescaleTinyTable_bn(pot);
    return result;
}

void RescaleTinyTable_bn(Potential& pot) {
    if (!pot.IsAllocated()) return;
    const double total = sumfloatsupto_ut(pot.table, pot.size, TINY_TABLE_TOTAL);
    if (total <= 0 || total >= TINY_TABLE_TOTAL) return;
    const double newfactor = total * pot.factor;
    if (newfactor > 0 && newfactor < INFINITY_DBL) pot.SetPotFactor(newfactor);
}

bool HasInstantiatedNode(const Potential& pot) {
    for (int32_t i = 0; i < pot.nodes.count; ++i)
        if (IsInstantiated_bn(pot.nodes.items[i])) return true;
    return false;
}

double FreeStateSpaceSize(const bndlist& list) {
    double product = 1.0;
    for (int32_t i = 0; i < list.count; ++i) {
        const bnode* node = list.items[i];
        const int32_t states = node->var.numstates;
        if (IsInstantiated_bn(node) || states <= 0) continue;
        if (product >= MAX_NUM_CONFIGS_REAL / states) return MAX_NUM_CONFIGS_REAL;
        product *= states;
    }
    return product;
}

// ---- Clique tables ----

namespace {

bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

// Keeps the first error in `first`.
void keepfirst(rept*& first, rept* report) {
    if (!iserror(first) && iserror(report)) first = report;
}

// Refills the potential with `value` after cutting out newly instantiated nodes.
void resetpot(clique* cliq, Potential& pot, float value) {
    DropCliqueInstantiated_bn(cliq, pot);
    if (pot.IsAllocated()) pot.FillPot(value);
}

const char* nodename(const bnode* node) {
    return node->var.name ? node->var.name : "";
}

void setstatesfromfindings(const bndlist& list) {
    for (int32_t i = 0; i < list.count; ++i)
        if (IsInstantiated_bn(list.items[i])) list.items[i]->state39 = list.items[i]->calcval.state;
}

// The CPT to multiply in: the node's own when it is usable, else `filled`, a copy whose
// rows share what their defined entries leave of 1 among the undefined ones (a missing
// table counts as uniform rows). NULL when the copy can't be had.
const Potential* usablecpt(bnode* node, Potential& filled, rept** error) {
    rel& relation = node->rel;
    if (!relation.probscurrent && relation.probs.IsAllocated()) relation.MakeProbsCurrent();
    if (CheckProbs(relation)) return &relation.probs;
    filled.InitPotOverNodes(node->preds_self);
    if ((*error = filled.MakeFullTable())) return nullptr;
    const int32_t n = node->var.numstates;
    const bool hastable = relation.probs.IsAllocated() && relation.probs.size == filled.size;
    if (hastable) filled.CopyFromPot(relation.probs, nullptr);
    filled.ResetPotFactor();
    for (int32_t row = 0; n > 0 && row + n <= filled.size; row += n) {
        float* cells = filled.table + row;
        if (!hastable)
            for (int32_t i = 0; i < n; ++i) cells[i] = UNDEF_FLT;
        FillUndefProbs_bn(cells, n);
    }
    return &filled;
}

clique* homeof(bnode* node, rept** error) {
    clique* cliq = node->homecliq;
    if (!cliq) {
        ASSERT_FAILED_SY("cliq");
        *error = intfailure_sy;
    }
    return cliq;
}

// One CPT to go into its home clique: prepared on the thread that fills (the observed
// states placed, the clique table over its free members), multiplied in after.
struct cptstep {
    clique* home = nullptr;
    const Potential* cpt = nullptr;
    bool first = false;  // the clique's first CPT: a table of 1s times it is a copy of it
    spreadwalk walk;     // made only where the CPTs go in over the table threads
};

// Everything that multiplying the node's CPT in does before the arithmetic. `filled` holds
// the CPT's completed copy when it needs one, and must outlive the step.
rept* preparecpt(bnode* node, Potential& filled, cptstep* step) {
    rept* error = nullptr;
    clique* home = homeof(node, &error);
    if (!home) return error;
    const Potential* cpt = usablecpt(node, filled, &error);
    if (!cpt) return error;
    // A product keeps the key of the node's own CPT only.
    if (cpt != &node->rel.probs) home->initial.use = NONE_CP;
    if (DropCliqueInstantiated_bn(home, home->probs) == -2)
        return tablememoryreport(home->probs.nodes, nodename(node));
    setstatesfromfindings(cpt->nodes);
    step->home = home;
    step->cpt = cpt;
    step->first = home->awaitscpt;
    home->awaitscpt = false;
    return nullptr;
}

// The arithmetic of a prepared step through the general table walks (this thread only).
void applycpt(const cptstep& step) {
    Potential& table = step.home->probs;
    const Potential& cpt = *step.cpt;
    if (ExactProductsOn_bn() && MultiplyExactly_bn(step.home, cpt, step.first)) return;
    if (!step.first) {
        table.MultiplyPot(cpt);
        return;
    }
    // Large cliques take their first CPT in chunks over the table threads.
    if (table.IsAllocated() && cpt.IsAllocated() &&
        SpreadTable_bn(cpt.table, cpt.nodes, table.table, table.nodes))
        table.factor = cpt.factor;
    else
        table.CopyFromPot(cpt, nullptr);
    table.RescaleSmallPot();
}

// The same by the step's spread walk, which touches nothing but the two tables: any thread.
void applycptwalk(const cptstep& step) {
    Potential& table = step.home->probs;
    SpreadWalk_bn(step.cpt->table, table.table, step.walk, !step.first);
    table.factor = step.first ? step.cpt->factor : table.factor * step.cpt->factor;
    table.RescaleSmallPot();
}

rept* multiplycpt(bnode* node) {
    Potential filled;
    cptstep step;
    if (rept* error = preparecpt(node, filled, &step)) return error;
    applycpt(step);
    return nullptr;
}

bool takescpt(const bnode* node) {
    return node->kind == NATURE_NODE && (!node->homecliq || node->homecliq->initial.use != TAKE_CP);
}

// The work of multiplycpts, kept from one filling for the next so that a refill allocates
// nothing: the steps, their order, the cliques' groups of steps, and the completed copies
// of CPTs that need one (emptied after each filling).
struct cptwork {
    std::vector<cptstep> steps;
    std::vector<size_t> order;
    std::vector<std::pair<size_t, size_t>> groups;  // [first, end) in `order`
    // The cliques folded, each with its group of steps, their CPTs and the pieces of all.
    std::vector<foldtable> folds;
    std::vector<std::pair<size_t, size_t>> foldgroups;
    std::vector<foldcpt> foldcpts;
    std::vector<std::pair<size_t, int64_t>> foldpieces;  // a fold and its piece
    std::vector<std::unique_ptr<Potential>> filled;
    size_t numfilled = 0;
    // Per fold: left for the propagation, its clique's table not yet written (the steps and
    // the CPTs' copies are then kept until every such fold is made).
    std::vector<uint8_t> pending;
    size_t numpending = 0;

    void clear() {
        for (size_t f = 0; f < pending.size(); ++f)
            if (pending[f]) homeof(f)->pendingfold = -1;
        pending.clear();
        numpending = 0;
        for (size_t k = 0; k < numfilled; ++k) filled[k]->FreePot();
        numfilled = 0;
        steps.clear();
    }

    clique* homeof(size_t fold) const {
        return steps[order[foldgroups[fold].first]].home;
    }
};
cptwork cpts;

// Tables of at least this many cells take their CPTs folded into one write past the cache
// (below, a table stays in the cache from one CPT to the next anyway)...
int64_t minfoldcells() {
    const int64_t cells = LargeTableCells_bn() / 64;
    return cells > 1 ? cells : 1;
}
// ...when such tables hold this many large tables' cells together (32 MB, the size of the
// last cache): they would not stay in the cache until the propagation reads them. Tables
// that fit it are measured no faster folded than multiplied one CPT at a time.
double foldcells() {
    return 8.0 * static_cast<double>(LargeTableCells_bn());
}

// The clique of the group [first, end) of `w.order` as a fold of its CPTs; false when it
// can't be folded (its CPTs then go in one at a time).
bool plantablefold(cptwork& w, size_t first, size_t end) {
    Potential& table = w.steps[w.order[first]].home->probs;
    if (!table.IsAllocated() || table.size < minfoldcells() || !w.steps[w.order[first]].first) return false;
    for (size_t j = first; j < end; ++j) {
        cptstep& step = w.steps[w.order[j]];
        if (!step.cpt->IsAllocated()) return false;
        step.walk = MakeSpreadWalk_bn(step.cpt->nodes, table.nodes);
        if (!step.walk.valid) return false;
    }
    foldtable fold;
    fold.table = table.table;
    fold.numcpts = static_cast<int32_t>(end - first);
    const size_t cpts = w.foldcpts.size();
    for (size_t j = first; j < end; ++j) w.foldcpts.push_back({w.steps[w.order[j]].cpt->table, &w.steps[w.order[j]].walk});
    fold.cpts = w.foldcpts.data() + cpts;
    if (!PlanFold_bn(fold, table.nodes)) {
        w.foldcpts.resize(cpts);
        return false;
    }
    w.folds.push_back(fold);
    w.foldgroups.emplace_back(first, end);
    return true;
}

// The pieces of the folded cliques laid out.
void planpieces(cptwork& w) {
    size_t cpts = 0;
    w.foldpieces.clear();
    for (size_t f = 0; f < w.folds.size(); ++f) {
        // The vector of CPTs may have moved as it grew: each fold's are the next ones.
        w.folds[f].cpts = w.foldcpts.data() + cpts;
        cpts += static_cast<size_t>(w.folds[f].numcpts);
        if (w.pending[f]) continue;
        for (int64_t piece = 0, pieces = FoldPieces_bn(w.folds[f]); piece < pieces; ++piece)
            w.foldpieces.emplace_back(f, piece);
    }
}

// The first step of the next clique's group in `w.order` after the one from `first`.
size_t groupend(const cptwork& w, size_t first) {
    size_t end = first;
    while (end < w.order.size() && w.steps[w.order[end]].home == w.steps[w.order[first]].home) ++end;
    return end;
}

// The factor of a folded table: its CPTs' factors multiplied in their order.
double foldfactor(const cptwork& w, size_t f) {
    const auto [first, end] = w.foldgroups[f];
    double factor = w.steps[w.order[first]].cpt->factor;
    for (size_t j = first + 1; j < end; ++j) factor *= w.steps[w.order[j]].cpt->factor;
    return factor;
}

// After its pieces: a folded table takes its CPTs' factors and is rescaled as after its
// last CPT; one whose fold may have missed a rescaling takes its CPTs one at a time.
void finishfold(cptwork& w, size_t f) {
    const auto [first, end] = w.foldgroups[f];
    if (w.folds[f].small) {
        for (size_t j = first; j < end; ++j) applycpt(w.steps[w.order[j]]);
        return;
    }
    Potential& table = w.steps[w.order[first]].home->probs;
    table.factor = foldfactor(w, f);
    table.RescaleSmallPot();
}

// Large folded tables are left to the propagation where the refill asks for it: the first
// message into such a clique makes its table with the message's product in one write
// (FoldTimesByRuns_bn), where the fold's write would be read and written again. The clique
// is marked as of 1s meanwhile, so that whatever reads its table first makes the fold
// (WriteOnes_bn).
bool leavesfold(const foldtable& fold) {
    return fold.cells >= LargeTableCells_bn();
}

// The fold is no longer pending; with none left, the work kept for them goes.
void releasependingfold(cptwork& w, size_t f) {
    w.homeof(f)->pendingfold = -1;
    w.pending[f] = 0;
    if (--w.numpending == 0) w.clear();
}

// The CPTs multiplied into their home cliques. Each clique takes its CPTs in node order, so
// every table is the same bit for bit whatever the threads: where the large cliques' tables
// outgrow the cache, each folds them into one write of its table, in pieces; the other
// cliques take them one at a time. The pieces and
// the other cliques are shared among the table threads when they hold the work of a large
// table together. The steps are prepared in node order here first; a clique with a CPT
// whose layout the spread walk does not take gets all of its CPTs here, the general way.
rept* multiplycptsof(cptwork& w, const bndlist& nodes, bool leave) {
    double cells = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!takescpt(node)) continue;
        Potential copy;
        cptstep step;
        if (rept* error = preparecpt(node, copy, &step)) return error;
        if (step.cpt == &copy) {
            if (w.numfilled == w.filled.size()) w.filled.push_back(std::make_unique<Potential>());
            Potential& kept = *w.filled[w.numfilled++];
            SwapPot(kept, copy);
            step.cpt = &kept;
        }
        cells += step.home->probs.size;
        w.steps.push_back(step);
    }
    const bool threads = TableThreads_bn() > 1 && cells >= static_cast<double>(LargeTableCells_bn());
    // Too little to share or to fold: every CPT goes in on this thread, in node order.
    if (!threads && cells < foldcells()) {
        for (const cptstep& step : w.steps) applycpt(step);
        return nullptr;
    }
    // The steps of each clique together, in node order; the largest cliques first, so that
    // no thread is left with a large one at the end.
    w.order.resize(w.steps.size());
    for (size_t k = 0; k < w.order.size(); ++k) w.order[k] = k;
    std::stable_sort(w.order.begin(), w.order.end(), [&](size_t a, size_t b) {
        const clique* x = w.steps[a].home;
        const clique* y = w.steps[b].home;
        return x->probs.size != y->probs.size ? x->probs.size > y->probs.size : x->number < y->number;
    });
    w.groups.clear();
    w.folds.clear();
    w.foldgroups.clear();
    w.foldcpts.clear();
    double large = 0;  // cells of the cliques large enough to fold
    for (size_t k = 0; k < w.order.size(); k = groupend(w, k))
        if (w.steps[w.order[k]].home->probs.size >= minfoldcells()) large += w.steps[w.order[k]].home->probs.size;
    const bool folds = large >= foldcells();
    for (size_t k = 0; k < w.order.size();) {
        const size_t end = groupend(w, k);
        if (!folds || !plantablefold(w, k, end)) {
            bool walked = threads;
            for (size_t j = k; j < end && walked; ++j) {
                cptstep& step = w.steps[w.order[j]];
                Potential& table = step.home->probs;
                if (table.IsAllocated() && step.cpt->IsAllocated())
                    step.walk = MakeSpreadWalk_bn(step.cpt->nodes, table.nodes);
                walked = step.walk.valid;
            }
            if (walked)
                w.groups.emplace_back(k, end);
            else
                for (size_t j = k; j < end; ++j) applycpt(w.steps[w.order[j]]);
        }
        k = end;
    }
    w.pending.assign(w.folds.size(), 0);
    w.numpending = 0;
    for (size_t f = 0; f < w.folds.size() && leave; ++f) {
        if (!leavesfold(w.folds[f])) continue;
        w.pending[f] = 1;
        ++w.numpending;
        w.homeof(f)->pendingfold = static_cast<int32_t>(f);
    }
    // One job: the folded tables' pieces, then the other cliques' groups of steps.
    planpieces(w);
    const auto pieces = static_cast<int64_t>(w.foldpieces.size());
    const auto run = [&](int64_t k) {
        if (k < pieces) {
            const auto [fold, piece] = w.foldpieces[static_cast<size_t>(k)];
            FoldPiece_bn(w.folds[fold], piece);
            return;
        }
        const auto [first, end] = w.groups[static_cast<size_t>(k - pieces)];
        for (size_t j = first; j < end; ++j) applycptwalk(w.steps[w.order[j]]);
    };
    const int64_t count = pieces + static_cast<int64_t>(w.groups.size());
    if (threads)
        RunTableChunks_bn(count, run);
    else
        for (int64_t k = 0; k < count; ++k) run(k);
    for (size_t f = 0; f < w.folds.size(); ++f) {
        if (!w.pending[f]) {
            finishfold(w, f);
            continue;
        }
        clique* home = w.homeof(f);
        home->awaitscpt = false;
        home->ones = true;
    }
    return nullptr;
}

// The pending fold `f` made as the refill would have made it.
void makependingfold(cptwork& w, size_t f) {
    const int64_t pieces = FoldPieces_bn(w.folds[f]);
    RunTableChunks_bn(pieces, [&](int64_t piece) { FoldPiece_bn(w.folds[f], piece); });
    finishfold(w, f);
    releasependingfold(w, f);
}

rept* multiplycpts(const bndlist& nodes, bool leave) {
    rept* error = multiplycptsof(cpts, nodes, leave);
    if (cpts.numpending == 0) cpts.clear();
    return error;
}

rept* addutility(bnode* node) {
    rept* error = nullptr;
    clique* home = homeof(node, &error);
    if (!home) return error;
    Potential& utils = home->utils;
    if (!utils.IsAllocated()) return nullptr;
    if (node->calcval.value != UNDEF_DBL) {
        utils.AddToDefinedCells(node->calcval.value);
        return nullptr;
    }
    if (!node->rel.realfunctable || node->rel.realfunctable == NADDR) return nullptr;
    float* copy = nullptr;
    float* reals = node->rel.realfunctable;
    if (!IsFuncRealsComplete_bn(node)) {
        copy = CopyFuncRealTable_bn(node);
        if (!copy) return outofmem_sy;
        const int32_t count = node->rel.NumParentConfigs();
        for (int32_t i = 0; i < count; ++i)
            if (copy[i] == UNDEF_FLT) copy[i] = 0;
        reals = copy;
    }
    Potential view;
    view.InitPotView(node->preds, reals);
    DropCliqueInstantiated_bn(home, utils);
    setstatesfromfindings(node->preds);
    utils.AddPot(view);
    freemem_ut(copy);
    return nullptr;
}

// A decision node's policy: one state per parent configuration, all undefined.
rept* resetpolicy(bnode* node) {
    rel& relation = node->rel;
    const int32_t count = relation.NumParentConfigs();
    if (count < 0) return NOMEMORY_SY(inferencereport::DecisionTableMemory, UNDEF_DBL,
                                      nodename(node));
    if (!relation.functable || relation.functable == NADDR) {
        const size_t bytes = static_cast<size_t>(count > 0 ? count : 1) * sizeof(intstate);
        relation.functable = static_cast<intstate*>(trynewmem_ut(bytes));
        if (!relation.functable)
            return NOMEMORY_SY(inferencereport::DecisionTableMemory, static_cast<double>(bytes), nodename(node));
    }
    for (int32_t i = 0; i < count; ++i)
        relation.functable[i] = UNDEF_STATE;
    return nullptr;
}
}  // namespace

namespace {
rept* ensurecliquepot(clique* cliq, Potential& pot) {
    rept* error = EnsurePotOverFree(pot, cliq->membs);
    if (!error) markfree(cliq, pot);
    return error;
}
}  // namespace

rept* AllocCliquePots(clique* cliq, bool utility, bool sepset) {
    rept* first = ensurecliquepot(cliq, cliq->probs);
    if (utility) keepfirst(first, ensurecliquepot(cliq, cliq->utils));
    if (sepset) keepfirst(first, ensurecliquepot(cliq, cliq->scratch));
    if (sepset && utility) keepfirst(first, ensurecliquepot(cliq, cliq->scratchutils));
    return first;
}

namespace {
// Which nodes of the refilled list were instantiated at the last refill, and a version that
// changes whenever that differs from the refill before.
uint64_t findingsversion = 0;
const void* flaggedlist = nullptr;
int32_t numflagged = -1;
uint8_t* instantiatedflags = nullptr;

// Brings the version up to date with the list's working findings: one look at each node.
void notefindings(const bndlist& nodes) {
    const size_t bytes = static_cast<size_t>(nodes.count > 0 ? nodes.count : 1);
    bool same = flaggedlist == nodes.items && numflagged == nodes.count && findingsversion != 0;
    if (!instantiatedflags || blocksize_ut(instantiatedflags) < bytes) {
        instantiatedflags = static_cast<uint8_t*>(tryensuremem_ut(instantiatedflags, bytes));
        same = false;
        if (!instantiatedflags) {
            ++findingsversion;
            numflagged = -1;
            return;
        }
    }
    for (int32_t i = 0; i < nodes.count; ++i) {
        const uint8_t flag = IsInstantiated_bn(nodes.items[i]) ? 1 : 0;
        same = same && instantiatedflags[i] == flag;
        instantiatedflags[i] = flag;
    }
    if (!same) ++findingsversion;
    flaggedlist = nodes.items;
    numflagged = nodes.count;
}

// The clique's (or sepset's) potentials were found over its uninstantiated members under
// the current findings and layout, and are still allocated.
bool stillfree(const clique* cliq, bool utility, bool sepset) {
    return findingsversion != 0 && cliq->freefindings == findingsversion &&
           cliq->freelayout == TableLayout_bn() && cliq->probs.IsAllocated() &&
           (!utility || cliq->utils.IsAllocated()) && (!sepset || cliq->scratch.IsAllocated()) &&
           (!sepset || !utility || cliq->scratchutils.IsAllocated());
}

// AllocCliquePots, skipping the look at the members when nothing they depend on changed;
// either way the potentials count as over the free members within the open scope.
rept* alloccliquepots(clique* cliq, bool utility, bool sepset, bool known) {
    if (known && stillfree(cliq, utility, sepset)) {
        markfree(cliq, cliq->probs);
        if (utility) markfree(cliq, cliq->utils);
        if (sepset) markfree(cliq, cliq->scratch);
        if (sepset && utility) markfree(cliq, cliq->scratchutils);
        return nullptr;
    }
    return AllocCliquePots(cliq, utility, sepset);
}

// Records that the clique's potentials are over its free members now.
void notefree(clique* cliq) {
    cliq->freefindings = findingsversion;
    cliq->freelayout = TableLayout_bn();
}

// Sets the probability table to 1s: only marked so with `mark` (its cells are written by
// the first message or by WriteOnes_bn), else written.
void resetones(clique* cliq, bool mark) {
    DropCliqueInstantiated_bn(cliq, cliq->probs);
    cliq->ones = mark && cliq->probs.IsAllocated();
    if (!cliq->ones && cliq->probs.IsAllocated()) cliq->probs.FillPot(1.0f);
}

// ResetCliquePots; a clique that awaits its first CPT keeps its table as it is (only over
// its uninstantiated members), since that CPT writes every cell. With `markones` tables of
// 1s are only marked so. With `known` the findings version is current, so tables found
// over the free members under it are not looked at again.
rept* resetclique(clique* cliq, bool reset, bool utility, bool markones, bool known) {
    rept* first = alloccliquepots(cliq, utility, false, known);
    if (reset && !iserror(first)) {
        for (int32_t i = 0; i < cliq->neighs.count; ++i)
            cliq->sent[i] = 0;
        cliq->state = CHANGED_CS;
        cliq->likelihoodscale = 1.0;
        ResetProductLifts_bn(cliq);
        cliq->ones = false;
        if (cliq->awaitscpt)
            DropCliqueInstantiated_bn(cliq, cliq->probs);
        else
            resetones(cliq, markones);
        if (utility) resetpot(cliq, cliq->utils, 0.0f);
    }
    if (known && !iserror(first)) notefree(cliq);
    for (int32_t i = 0; i < cliq->neighs.count; ++i) {
        if (cliq->neighs[i]->number < cliq->number) continue;
        clique* sepset = cliq->SepsetWith(i);
        rept* error = alloccliquepots(sepset, utility, true, known);
        keepfirst(first, error);
        if (!reset || iserror(error)) continue;
        resetones(sepset, markones);
        if (utility) resetpot(sepset, sepset->utils, 0.0f);
        if (known) notefree(sepset);
    }
    return iserror(first) ? first : nullptr;
}
}  // namespace

rept* ResetCliquePots(clique* cliq, bool reset, bool utility) {
    cliq->awaitscpt = false;
    return resetclique(cliq, reset, utility, false, false);
}

void WriteOnes_bn(clique* cliq) {
    if (!cliq->ones) return;
    cliq->ones = false;
    if (cliq->pendingfold >= 0)
        makependingfold(cpts, static_cast<size_t>(cliq->pendingfold));
    else if (cliq->probs.IsAllocated())
        cliq->probs.FillPot(1.0f);
}

void WriteAllOnes_bn(cliquelist* cliques) {
    if (!cliques) return;
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        WriteOnes_bn(cliq);
        for (int32_t i = 0; i < cliq->neighs.count; ++i)
            WriteOnes_bn(cliq->SepsetWith(i));
    }
}

void FreeCliquePots_bn(cliquelist* cliques) {
    if (!cliques) return;
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        cliq->probs.FreePotTable();
        cliq->utils.FreePotTable();
        cliq->initial.release();
        cliq->ones = false;
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            if (cliq->neighs[i]->number < cliq->number) continue;
            clique* sepset = cliq->SepsetWith(i);
            sepset->probs.FreePotTable();
            sepset->ones = false;
            sepset->scratch.FreePotTable();
            sepset->utils.FreePotTable();
            sepset->scratchutils.FreePotTable();
        }
    }
}

rept* CheckTablesComplete_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind == UTILITY_NODE && !IsFuncRealsComplete_bn(node))
            return notewarning_sy(WARNING_SY(inferencereport::IncompleteUtilities),
                                  nodename(node));
        if (node->kind == NATURE_NODE && !CheckProbs(node->rel))
            return notewarning_sy(WARNING_SY(inferencereport::IncompleteCpts),
                                  nodename(node));
    }
    return nullptr;
}

// ---- Kept CPT products ----

cptproduct::~cptproduct() {
    release();
}

void cptproduct::release() {
    freemem_ut(cells);
    cells = nullptr;
    freemem_ut(key);
    key = nullptr;
    size = -1;
    keybytes = 0;
    cursor = 0;
}

namespace {
// Cells all kept products may hold together (32 large tables' worth, 32 million cells
// unless a test lowered the large size): beyond, refills multiply as before. Measured on
// munin1 (about 110 million cells of products), keeping them all took 440 MB more and made
// its refills no faster than multiplying the CPTs in over the table threads.
double maxkeptcells() {
    return 32.0 * static_cast<double>(LargeTableCells_bn());
}

// A key is fed piece by piece: checked against the kept one, counted, or written.
enum class keymode { CHECK, COUNT, WRITE };

template <keymode Mode> bool feed(cptproduct& kept, const void* data, size_t bytes) {
    if constexpr (Mode == keymode::CHECK) {
        if (kept.cursor + bytes > kept.keybytes || std::memcmp(kept.key + kept.cursor, data, bytes) != 0)
            return false;
    } else if constexpr (Mode == keymode::WRITE) {
        std::memcpy(kept.key + kept.cursor, data, bytes);
    }
    kept.cursor += bytes;
    return true;
}

template <keymode Mode, typename T> bool feedvalue(cptproduct& kept, T value) {
    return feed<Mode>(kept, &value, sizeof value);
}

// The working state of every member (which decides the table's nodes and the CPT slices
// taken) and the table's size.
template <keymode Mode> bool feedstates(clique* cliq) {
    cptproduct& kept = cliq->initial;
    for (int32_t i = 0; i < cliq->membs.count; ++i)
        if (!feedvalue<Mode>(kept, static_cast<int32_t>(cliq->membs.items[i]->calcval.state))) return false;
    return feedvalue<Mode>(kept, cliq->probs.size);
}

// One CPT in multiplication order: its node, its nodes with their state counts, its factor
// and its cells.
template <keymode Mode> bool feedcpt(cptproduct& kept, const bnode* node, const Potential& cpt) {
    if (!feedvalue<Mode>(kept, node) || !feedvalue<Mode>(kept, cpt.nodes.count)) return false;
    for (int32_t i = 0; i < cpt.nodes.count; ++i)
        if (!feedvalue<Mode>(kept, cpt.nodes.items[i]) ||
            !feedvalue<Mode>(kept, cpt.nodes.items[i]->var.numstates))
            return false;
    return feedvalue<Mode>(kept, cpt.size) && feedvalue<Mode>(kept, cpt.factor) &&
           feed<Mode>(kept, cpt.table, sizeof(float) * static_cast<size_t>(cpt.size));
}

// The node's own CPT when the fill multiplies it in as it stands, else NULL.
const Potential* owncpt(bnode* node) {
    rel& relation = node->rel;
    if (!relation.probscurrent && relation.probs.IsAllocated()) relation.MakeProbsCurrent();
    if (!CheckProbs(relation) || !relation.probs.IsAllocated() || relation.probs.size < 0) return nullptr;
    return &relation.probs;
}

bool fillsclique(const bnode* node) {
    return node->kind == NATURE_NODE && node->homecliq;
}

// Before the CPTs go in: each clique with CPTs whose kept product matches what they would
// make takes its cells (TAKE_CP); the others with CPTs are to keep what they make (KEEP_CP).
// Nothing is kept when the products would hold too many cells. Tells whether every clique
// with CPTs took its product (no CPT is to be multiplied in) and whether any is to keep one.
struct productsplan {
    bool alltaken = false;
    bool anytokeep = false;
};

// Copies of kept products are cut into pieces of at most this many cells.
constexpr int64_t COPY_PIECE_CELLS = int64_t{1} << 20;

// A piece of a copy between a kept product and its clique's table.
struct copypiece {
    float* to;
    const float* from;
    int64_t cells;
};
// The pieces of a refill's copies, kept from one refill for the next (allocating nothing).
std::vector<copypiece> copies;
int64_t copiedcells = 0;

// Notes a copy of `cells` cells.
void notecopy(float* to, const float* from, int64_t cells) {
    for (int64_t first = 0; first < cells; first += COPY_PIECE_CELLS)
        copies.push_back({to + first, from + first, std::min(COPY_PIECE_CELLS, cells - first)});
    copiedcells += cells;
}

// The noted copies, over the table threads when they hold the cells of a large table
// together.
void copyall() {
    const auto copy = [](int64_t k) {
        const copypiece& piece = copies[static_cast<size_t>(k)];
        std::memcpy(piece.to, piece.from, sizeof(float) * static_cast<size_t>(piece.cells));
    };
    const auto count = static_cast<int64_t>(copies.size());
    if (copiedcells < LargeTableCells_bn())
        for (int64_t k = 0; k < count; ++k) copy(k);
    else
        RunTableChunks_bn(count, copy);
    copies.clear();
    copiedcells = 0;
}

productsplan takeproducts(cliquelist* cliques, const bndlist& nodes) {
    for (int32_t c = 0; c < cliques->count; ++c)
        cliques->items[c]->initial.use = NONE_CP;
    double cells = 0;
    int32_t homes = 0, taken = 0;
    // A nature node without a home clique or table still goes to multiplycpt, to fail there.
    bool orphan = false;
    for (int32_t i = 0; i < nodes.count; ++i) {
        if (nodes.items[i]->kind != NATURE_NODE) continue;
        clique* home = nodes.items[i]->homecliq;
        if (!home || !home->probs.IsAllocated()) {
            orphan = true;
            continue;
        }
        if (home->initial.use != NONE_CP) continue;
        home->initial.use = KEEP_CP;
        cells += home->probs.size;
        ++homes;
    }
    if (cells > maxkeptcells()) {
        for (int32_t c = 0; c < cliques->count; ++c) {
            cliques->items[c]->initial.release();
            cliques->items[c]->initial.use = NONE_CP;
        }
        return {};
    }
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        cptproduct& kept = cliq->initial;
        if (kept.use != KEEP_CP || kept.size != cliq->probs.size) continue;
        kept.cursor = 0;
        if (feedstates<keymode::CHECK>(cliq)) kept.use = TAKE_CP;
    }
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!fillsclique(node) || node->homecliq->initial.use != TAKE_CP) continue;
        const Potential* cpt = owncpt(node);
        if (!cpt || !feedcpt<keymode::CHECK>(node->homecliq->initial, node, *cpt))
            node->homecliq->initial.use = KEEP_CP;
    }
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        cptproduct& kept = cliq->initial;
        if (kept.use != TAKE_CP) continue;
        if (kept.cursor != kept.keybytes) {
            kept.use = KEEP_CP;
            continue;
        }
        notecopy(cliq->probs.table, kept.cells, kept.size);
        cliq->probs.factor = kept.factor;
        cliq->awaitscpt = false;
        ++taken;
    }
    copyall();
    return {!orphan && taken == homes, taken < homes};
}

// The key of every clique marked KEEP_CP, from its start: its members' states, then the
// CPTs multiplied into it in node order.
template <keymode Mode> void feedkeys(cliquelist* cliques, const bndlist& nodes) {
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        if (cliq->initial.use != KEEP_CP) continue;
        cliq->initial.cursor = 0;
        feedstates<Mode>(cliq);
    }
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (fillsclique(node) && node->homecliq->initial.use == KEEP_CP)
            feedcpt<Mode>(node->homecliq->initial, node, node->rel.probs);
    }
}

bool keepsproduct(const clique* cliq) {
    return cliq->initial.use == KEEP_CP && cliq->probs.IsAllocated();
}

size_t productbytes(const clique* cliq) {
    return sizeof(float) * static_cast<size_t>(cliq->probs.size > 0 ? cliq->probs.size : 1);
}

// The product's cells have a block of the clique table's size.
bool hasroom(const clique* cliq) {
    return cliq->initial.cells && blocksize_ut(cliq->initial.cells) >= productbytes(cliq);
}

// After the CPTs went in: the cliques marked KEEP_CP keep their cells and key. The cells
// that need new blocks are carved from one region, its memory had at once over the table
// threads, and the copies go over them too. A clique whose memory can't be had keeps nothing.
void keepproducts(cliquelist* cliques, const bndlist& nodes) {
    feedkeys<keymode::COUNT>(cliques, nodes);
    size_t fresh = 0;
    for (int32_t c = 0; c < cliques->count; ++c)
        if (keepsproduct(cliques->items[c]) && !hasroom(cliques->items[c]))
            fresh += carvedspace_ut(productbytes(cliques->items[c]));
    carvedregion_ut* region = populatedregion(fresh);
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        cptproduct& kept = cliq->initial;
        if (kept.use != KEEP_CP) continue;
        const size_t bytes = kept.cursor;
        kept.keybytes = 0;  // the old key no longer describes the cells once either block moves
        kept.key = static_cast<unsigned char*>(tryensuremem_ut(kept.key, bytes > 0 ? bytes : 1));
        if (cliq->probs.IsAllocated() && !hasroom(cliq)) {
            freemem_ut(kept.cells);
            kept.cells = static_cast<float*>(carvemem_ut(region, productbytes(cliq)));
            if (!kept.cells) {
                kept.cells = static_cast<float*>(trynewmem_ut(productbytes(cliq)));
                prefault(kept.cells, productbytes(cliq));
            }
        }
        if (!kept.key || !kept.cells || !cliq->probs.IsAllocated()) {
            kept.release();
            kept.use = NONE_CP;
            continue;
        }
        kept.size = cliq->probs.size;
        kept.factor = cliq->probs.factor;
        notecopy(kept.cells, cliq->probs.table, kept.size);
        kept.keybytes = bytes;
    }
    letgoregion_ut(region);
    copyall();
    feedkeys<keymode::WRITE>(cliques, nodes);
}

// The filling, keeping the CPT products for the refills after it when `keep` is set. The
// first filling keeps none: its fresh memory is most of the first answer's time, which the
// products would add a quarter to, while only refills ever take them.
rept* filltables(cliquelist* cliques, const bndlist& nodes, bool utility, bool keep, bool leave) {
    // Folds an earlier refill left and nothing made: every table is filled anew.
    if (cpts.numpending > 0) cpts.clear();
    if (!cliques || cliques->empty()) return nullptr;
    rept* check = CheckTablesComplete_bn(nodes);
    if (iserror(check)) return check;
    if (abortstate_ut == USER_ABORT) return aborted_sy;
    TableScope_bn scope;
    // A table of 1s times a CPT is that CPT: the first CPT into each clique is copied.
    for (int32_t c = 0; c < cliques->count; ++c)
        cliques->items[c]->awaitscpt = false;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->kind == NATURE_NODE && nodes.items[i]->homecliq) nodes.items[i]->homecliq->awaitscpt = true;
    rept* error = nullptr;
    notefindings(nodes);
    // Decision nets read the tables through other modules, so their 1s are written.
    for (int32_t c = 0; c < cliques->count && !error; ++c)
        error = resetclique(cliques->items[c], true, utility, !utility, true);
    // The CPT products are kept for nets without decisions, whose refills repeat them. The
    // exact road multiplies every CPT in, one at a time.
    const bool exact = ExactProductsOn_bn();
    const productsplan plan = !error && !utility && !exact ? takeproducts(cliques, nodes) : productsplan{};
    if (!error && !plan.alltaken && !utility && !exact) {
        // Kept products are copied from the tables the CPTs make: none is left then.
        error = multiplycpts(nodes, leave && !(plan.anytokeep && keep));
    } else {
        for (int32_t i = 0; i < nodes.count && !error && !plan.alltaken; ++i) {
            bnode* node = nodes.items[i];
            if (takescpt(node))
                error = multiplycpt(node);
            else if (node->kind == UTILITY_NODE && utility)
                error = addutility(node);
        }
    }
    if (!error && plan.anytokeep && keep) keepproducts(cliques, nodes);
    for (int32_t c = 0; c < cliques->count; ++c) {
        cliques->items[c]->awaitscpt = false;
        cliques->items[c]->initial.use = NONE_CP;
    }
    if (error) WriteAllOnes_bn(cliques);
    return error;
}
}  // namespace

rept* FillCliqueTables_bn(cliquelist* cliques, const bndlist& nodes, bool utility, bool leavefolds) {
    return filltables(cliques, nodes, utility, true, leavefolds);
}

foldtable* PendingFold_bn(const clique* cliq) {
    return cliq->pendingfold >= 0 ? &cpts.folds[static_cast<size_t>(cliq->pendingfold)] : nullptr;
}

double TakePendingFold_bn(const clique* cliq) {
    if (cliq->pendingfold < 0) return 1.0;
    const auto f = static_cast<size_t>(cliq->pendingfold);
    const double factor = foldfactor(cpts, f);
    releasependingfold(cpts, f);
    return factor;
}

void MakePendingFolds_bn() {
    for (size_t f = 0; f < cpts.pending.size() && cpts.numpending > 0; ++f) {
        if (!cpts.pending[f]) continue;
        cpts.homeof(f)->ones = false;
        makependingfold(cpts, f);
    }
}

namespace {
// Calls table(potential) for every table the first filling makes, in the order it makes
// them (the clique tables, the sepset tables from the lower clique number's side), with its
// node list set as that filling sets it.
template <typename Table> void forfirsttables(cliquelist* cliques, bool utility, Table&& table) {
    const auto over = [&](clique* owner, Potential& pot) {
        if (pot.IsAllocated()) return;
        if (!overfreeof(pot, owner->membs)) SetPotOverFree(pot, owner->membs);
        if (pot.size >= 0) table(pot);
    };
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        over(cliq, cliq->probs);
        if (utility) over(cliq, cliq->utils);
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            if (cliq->neighs[i]->number < cliq->number) continue;
            clique* sepset = cliq->SepsetWith(i);
            over(sepset, sepset->probs);
            over(sepset, sepset->scratch);
            if (utility) over(sepset, sepset->utils);
            if (utility) over(sepset, sepset->scratchutils);
        }
    }
}

// The tables of the first filling carved from one region made at once: the filling then
// writes memory that is already there. A table that finds no room is left to the ordinary
// allocator.
void carvefirsttables(cliquelist* cliques, bool utility) {
    size_t bytes = 0;
    forfirsttables(cliques, utility, [&](const Potential& pot) { bytes += carvedspace_ut(tablebytes(pot.size)); });
    carvedregion_ut* region = populatedregion(bytes);
    if (!region) return;
    forfirsttables(cliques, utility,
                   [&](Potential& pot) { pot.table = static_cast<float*>(carvemem_ut(region, tablebytes(pot.size))); });
    letgoregion_ut(region);
}
}  // namespace

rept* BuildCliqueTables_bn(cliquelist* cliques, const bndlist& nodes, bool utility) {
    if (cliques && !cliques->empty()) carvefirsttables(cliques, utility);
    rept* error = nullptr;
    for (int32_t i = 0; i < nodes.count && !error; ++i)
        if (nodes.items[i]->kind == DECISION_NODE) error = resetpolicy(nodes.items[i]);
    if (!error) error = filltables(cliques, nodes, utility, false, false);
    if (error) FreeCliquePots_bn(cliques);
    return error;
}
