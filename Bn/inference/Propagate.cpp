// Belief updating: the driver that raises a compiled net step by step to PROPAGATED_JS,
// entering findings, Hugin propagation over the junction tree, and beliefs and expected
// utilities read from home cliques. A belief vector is marked valid only when it was
// normalised by a positive total; propagation state lives in the cliques, the sepsets'
// two tables and the net's work queue, so a repeated update allocates nothing.
#include "Bn/inference/Propagate.h"

#include "NetModel/ViewServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/MultiArray.h"
#include "Basic/SpecialVals.h"
#include "NetModel/TableWalks.h"
#include "NetModel/BeliefFlags.h"
#include "Bn/edit/BeliefValidity.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/CptFold.h"
#include "Bn/inference/DecisionMessages.h"
#include "Bn/inference/ExactProducts.h"
#include "Bn/inference/ImpossHunt.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/JointProb.h"
#include "Bn/inference/MessageSchedule.h"
#include "Bn/inference/MostProbable.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/inference/ZeroBlocks.h"
#include "NetModel/GraphSearch.h"
#include "NetModel/Net.h"
#include "Bn/core/NetTexts.h"
#include "Face/DdeAdvise.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/ProbUtils.h"
#include "Face/Messages.h"
#include "Bn/equations/CalcValue.h"

namespace {

// A message whose ratio stays this close to 1 changes nothing.
constexpr double NO_CHANGE_TOL = 5e-6;
// The most a cell of propagated tables may be off, relative to their total, for the answer
// read from them to be trusted (see cellerror below).
constexpr double TRUSTED_CELL_ERROR = 1e-9;
// Without findings, a probability of all findings below this calls for the hunt of wrongly
// impossible conditions.
constexpr double FULL_PROB = 0.999998;

const char* nodename(const bnode* node) {
    return node->var.name ? node->var.name : "";
}

bool isreal(const float* likelihood) {
    return likelihood && likelihood != NADDR && likelihood != UNDEF_PTR;
}

// The node's finding has a weight the probability of the findings takes.
bool weighs(const bnode* node) {
    const Value& finding = node->finding;
    return node->kind == NATURE_NODE && (finding.state >= 0 || isreal(finding.likelihood));
}

bool iserror(const rept* report) {
    return report && report->severity >= ERROR_SEV;
}

// ---- Work queue: a ring of n + 1 slots in the net's inference block ----
}  // namespace

struct alignas(clique*) cliquequeue {
    int32_t slots;  // n + 1 for n cliques
    int32_t read;
    int32_t write;
    clique** ring() { return reinterpret_cast<clique**>(this + 1); }
    // After the ring: the walk's known zeros, one record per clique, then their bits.
    zeroblocks* zeros() { return reinterpret_cast<zeroblocks*>(ring() + slots); }
    uint64_t* zerobits() { return reinterpret_cast<uint64_t*>(zeros() + (slots - 1)); }
};

namespace {
// The clique's table has bits of known zeros: a large table, whose messages go in chunks.
bool keepszeros(const clique* cliq) {
    return cliq->probs.IsAllocated() && cliq->probs.size >= LargeTableCells_bn();
}

size_t zerowords(const cliquelist* cliques) {
    size_t words = 0;
    for (int32_t i = 0; i < cliques->count; ++i)
        if (keepszeros(cliques->items[i])) words += zeroblocks::wordsfor(cliques->items[i]->probs.size);
    return words;
}

cliquequeue* queueof(bnet* net, const cliquelist* cliques) {
    const int32_t numcliques = cliques->count;
    const size_t bytes = sizeof(cliquequeue) + sizeof(clique*) * static_cast<size_t>(numcliques + 1) +
                         sizeof(zeroblocks) * static_cast<size_t>(numcliques) + sizeof(uint64_t) * zerowords(cliques);
    if (!net->inferblock || blocksize_ut(net->inferblock) < bytes) {
        freemem_ut(net->inferblock);
        net->inferblock = newmem_ut(bytes);
    }
    cliquequeue* queue = static_cast<cliquequeue*>(net->inferblock);
    queue->slots = numcliques + 1;
    queue->read = queue->write = 0;
    return queue;
}

// The slot after `slot` in the ring.
int32_t nextslot(const cliquequeue* queue, int32_t slot) {
    return slot + 1 == queue->slots ? 0 : slot + 1;
}

void push(cliquequeue* queue, clique* cliq) {
    if (cliq->onlist) return;
    const int32_t next = nextslot(queue, queue->write);
    if (next == queue->read) {
        ASSERT_FAILED_SY("end != next");
        return;
    }
    queue->ring()[queue->write] = cliq;
    queue->write = next;
    cliq->onlist = true;
}

clique* pop(cliquequeue* queue) {
    if (queue->read == queue->write) {
        ASSERT_FAILED_SY("!empty()");
        return nullptr;
    }
    clique* cliq = queue->ring()[queue->read];
    queue->read = nextslot(queue, queue->read);
    ASSERT_SY(cliq->onlist);
    cliq->onlist = false;
    return cliq;
}

bool isempty(const cliquequeue* queue) {
    return queue->read == queue->write;
}

void pushall(cliquequeue* queue, const cliquelist& cliques) {
    for (int32_t i = 0; i < cliques.count; ++i)
        push(queue, cliques.items[i]);
}

// Sets the state and queues the clique and its neighbours.
void mark(propagation& walk, clique* cliq, CliqueState_bn state) {
    cliq->state = state;
    push(walk.queue, cliq);
    for (int32_t i = 0; i < cliq->neighs.count; ++i)
        push(walk.queue, cliq->neighs[i]);
}

// Stops the walk with the report (out of memory when none is more precise).
void fail(propagation& walk, rept* report) {
    if (walk.failed) return;
    walk.failed = true;
    walk.error = report ? report : outofmem_sy;
}

int32_t neighbourindex(const clique* cliq, const clique* neighbour) {
    for (int32_t i = 0; i < cliq->neighs.count; ++i)
        if (cliq->neighs[i] == neighbour) return i;
    return -1;
}

void clearsent(clique* cliq, const clique* except) {
    for (int32_t i = 0; i < cliq->neighs.count; ++i)
        if (cliq->neighs[i] != except) cliq->sent[i] = 0;
}

// ---- Findings ----

// The node's working finding becomes a copy of its finding; a likelihood vector held from
// before is reused.
void copyfinding(bnode* node) {
    Value& work = node->calcval;
    const Value& finding = node->finding;
    if (work.state != finding.state) WorkingFindingsChanged_bn();
    work.state = finding.state;
    work.value = finding.value;
    const int32_t n = node->var.numstates;
    if (!isreal(finding.likelihood) || n <= 0) {
        work.freelikelihood();
        return;
    }
    if (!isreal(work.likelihood)) {
        work.likelihood = nullptr;
        work.likelihood = newarray_ut<float>(static_cast<size_t>(n));
    }
    std::memcpy(work.likelihood, finding.likelihood, sizeof(float) * static_cast<size_t>(n));
}

void copyfindings(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i)
        copyfinding(nodes.items[i]);
}

float* ownvector(float*& vector, int32_t n) {
    if (!vector) vector = newarray_ut<float>(static_cast<size_t>(n > 0 ? n : 1));
    return vector;
}

// A single-node list over the node, borrowed from the end of its family list.
bndlist alone(bnode* node) {
    bndlist list;
    list.items = node->preds_self.items + node->preds_self.count - 1;
    list.count = list.capacity = 1;
    return list;
}

// The likelihood, scaled so that its largest entry is 1, multiplied into the node's home
// table as ScaleProducts_bn makes products (in double, into float's range); the
// likelihood's own scale goes into the table's factor, and is noted with the clique (the
// update tells from it how probable the findings are whatever their likelihoods' scale).
// Multiplied in float, entries far above 1 would take cells beyond float's range, and the
// same entries scaled down first would take small cells below it, where the products
// themselves fit.
void multiplylikelihood(clique* home, bnode* node, const float* likelihood) {
    DropCliqueInstantiated_bn(home, home->probs);
    WriteOnes_bn(home);
    Potential& table = home->probs;
    const bndlist& nodes = table.nodes;
    int32_t at = 0;
    while (at < nodes.count && nodes.items[at] != node) ++at;
    if (ASSERT_GIVES_UP_SY(at < nodes.count && table.IsAllocated())) return;
    const int32_t n = node->var.numstates;
    const double largestentry = *std::max_element(likelihood, likelihood + n);
    home->state = CHANGED_CS;
    clearsent(home, nullptr);
    // No state possible (a net file may hold such a likelihood, though no entry takes one):
    // the table holds 0 wherever it holds a number, and the findings are inconsistent.
    if (!(largestentry > 0)) {
        std::replace_if(table.table, table.table + table.size, [](float cell) { return cell >= 0; }, 0.0f);
        return;
    }
    int64_t run = 1;  // cells of one state of the node, the nodes after it taking every state
    for (int32_t i = at + 1; i < nodes.count; ++i)
        run *= nodes.items[i]->var.numstates;
    const double lift = ScaleProducts_bn(table, [&](auto&& visit) {
        for (int64_t block = 0; block < table.size; block += run * n)
            for (int32_t s = 0; s < n; ++s)
                for (float *cell = table.table + block + s * run, *end = cell + run; cell < end; ++cell)
                    if (*cell >= 0) visit(*cell, likelihood[s] / largestentry);
    });
    NoteProductLift_bn(home, lift);
    table.factor *= largestentry;
    home->likelihoodscale *= largestentry;
}

// Enters the working finding into the home clique.
void enterworkingfinding(bnode* node) {
    clique* home = node->homecliq;
    const int32_t n = node->var.numstates;
    if (node->calcval.state >= 0) {
        SetUnitVector_bn(ownvector(node->belief, n), node->calcval.state, n);
        MultiplyIntoClique(home, nullptr);
    } else if (isreal(node->calcval.likelihood)) {
        multiplylikelihood(home, node, node->calcval.likelihood);
    }
}

bool hasworkingfinding(const bnode* node) {
    return node->calcval.state >= 0 || isreal(node->calcval.likelihood);
}

// ---- Beliefs ----

void zerofill(float*& vector, int32_t n) {
    float* cells = ownvector(vector, n);
    for (int32_t i = 0; i < n; ++i)
        cells[i] = 0;
}

void placeobserved(bnode* node) {
    if (IsInstantiated_bn(node)) node->state39 = node->calcval.state;
}

// ---- The driver's steps ----

bool beliefscurrent(bnet* net) {
    if (HasDecisionNodes_bn(net)) return net->JuncStep > FINDINGS_ENTERED_JS;
    if (net->beliefvalid == 1) return true;
    if (net->beliefvalid == 0) return false;
    return AreNetBeliefsValid_bn(net);
}

void throwif(rept* report) {
    if (iserror(report)) throwrept_sy(report);
}

// `inconsistent` is one of the entries that say the findings contradict the model.
rept* inconsistentfindings(const ReportDef& inconsistent) {
    return makeerror_sy(inconsistent.num, "%s", inconsistent.text);
}

// Levels 1 to 4: tables built or refilled, findings entered.
void filltables(bnet* net, cliquelist* cliques) {
    const bool utility = HasDecisionNodes_bn(net);
    if (net->JuncStep == HAS_JUNC_TREE_JS) {
        throwif(BuildCliqueTables_bn(cliques, net->nodes, utility));
        net->JuncStep = TABLES_FILLED_JS;
    } else if (net->JuncStep == TABLES_ALLOC_JS) {
        throwif(FillCliqueTables_bn(cliques, net->nodes, utility, true));
        net->JuncStep = TABLES_FILLED_JS;
    }
    if (net->JuncStep == TABLES_FILLED_JS) {
        // The findings' weights are taken into it after the walk (WeighFindings_bn).
        net->findingsprob = 1.0;
        EnterAllFindings_bn(net->nodes);
        net->JuncStep = FINDINGS_ENTERED_JS;
    }
}

// Level 4 to 5. Findings of probability 0 keep level 4, with or without findings, so no
// belief is ever normalised by a zero total.
void propagate(bnet* net, cliquelist* cliques) {
    clique* root = HasDecisionNodes_bn(net) && cliques->count > 0 ? cliques->items[0] : nullptr;
    rept* error = nullptr;
    const int result = PropagateJuncTree_bn(net, root, &error);
    if (result == PROPAGATION_FAILED_bn) throwrept_sy(error);
    if (result == ZERO_FINDINGS_PROB_bn) net->findingsprob = 0;
    if (net->findingsprob == 0) throwrept_sy(inconsistentfindings(inferencereport::InconsistentFindings));
    net->JuncStep = PROPAGATED_JS;
}

bool weightsnormaldouble_ut(const bndlist& nodes) {
    return std::all_of(nodes.items, nodes.items + nodes.count,
                       [](const bnode* node) { return !weighs(node) || normaldouble_ut(node->finding.weight); });
}

// What a filling may leave a cell off by, relative to its table's total: float's smallest
// step for each cell of the largest table. Cells below float's normal range hold fewer
// digits; findings that make tables hold mostly such cells take that error up in proportion
// (the tables are normalised to their new total): by the inverse of their probability.
double cellquantum(const cliquelist* cliques) {
    int64_t cells = 1;
    for (int32_t i = 0; i < cliques->count; ++i) cells = std::max(cells, cliques->items[i]->probs.size);
    return std::numeric_limits<float>::denorm_min() * static_cast<double>(cells);
}

// The largest entries of the likelihoods multiplied into the tables since the last walk,
// multiplied together; the cliques start again from 1.
double takelikelihoodscale(cliquelist* cliques) {
    double scale = 1;
    for (int32_t i = 0; i < cliques->count; ++i) {
        scale *= cliques->items[i]->likelihoodscale;
        cliques->items[i]->likelihoodscale = 1;
    }
    return scale;
}

void printfindingsprob(bnet* net, double oldprob) {
    if (net->mpemode) {
        ReportMostProbableConfig_bn(net);  // max-marginals tell no probability of findings
        return;
    }
    // Float tables bring a net without findings only to 1 within the sum tolerance.
    const bool certain = std::fabs(net->findingsprob - 1.0) <= PROB_SUM_TOLERANCE;
    if (certain && !NetHasFindings_bn(net)) return;
    ConsolePrintf_fc("Probability of new finding = %g %%, of all findings = %g %%.\n",
                     net->findingsprob / oldprob * 100, net->findingsprob * 100);
}

// What an update returns for a caught report.
rept* updateresult(bnet* net, rept* report, bool complain) {
    if (complain || net->JuncStep >= TABLES_FILLED_JS) {
        if (iserror(report) && report->displayed < DIALOG_BOX) report->show(DIALOG_BOX);
        return report;
    }
    if (report && !report->IsPermanent()) deleterept_sy(report);
    return genfailure_sy;
}
}  // namespace

// ---- Entering findings ----

void MultiplyIntoClique(clique* cliq, const Potential* pot) {
    DropCliqueInstantiated_bn(cliq, cliq->probs);
    // A state finding changes no cell of a table over the free members: a fold left pending
    // stays so.
    if (pot || cliq->pendingfold < 0) WriteOnes_bn(cliq);
    if (pot) {
        for (int32_t i = 0; i < pot->nodes.count; ++i)
            placeobserved(pot->nodes.items[i]);
        cliq->probs.MultiplyPot(*pot);
    }
    cliq->state = CHANGED_CS;
    clearsent(cliq, nullptr);
}

void EnterFindingInClique_bn(bnode* node) {
    if (ASSERT_GIVES_UP_SY(node->kind != CONSTANT_NODE && node->kind != UTILITY_NODE)) return;
    ASSERT_OR_RETURN_SY(node->homecliq);
    if (ASSERT_GIVES_UP_SY(node->innet && node->innet->JuncStep >= TABLES_ALLOC_JS)) return;
    // The caller has set the working finding to what is to be multiplied in: an added
    // likelihood is only the new factor, while the node's finding is the product with the
    // factors the clique holds already.
    WorkingFindingsChanged_bn();
    enterworkingfinding(node);
}

double WeighFindings_bn(double probability, const bndlist& nodes) {
    long double weighed = probability;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (weighs(nodes.items[i])) weighed *= nodes.items[i]->finding.weight;
    return static_cast<double>(weighed);
}

void EnterAllFindings_bn(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind != NATURE_NODE && node->kind != DECISION_NODE) continue;
        if (hasworkingfinding(node) && node->homecliq) enterworkingfinding(node);
    }
}

// ---- Propagation ----

double NormalizeRootClique(clique* root) {
    WriteOnes_bn(root);
    Potential& table = root->probs;
    // A large table is totalled in chunks over the table threads.
    double sum = 0;
    if (table.IsAllocated() && ChunkedTableTotal_bn(table.table, table.size, &sum))
        sum *= table.factor;
    else
        sum = table.PotTotal();
    for (int32_t i = 0; i < table.nodes.count; ++i) {
        const bnode* node = table.nodes.items[i];
        if (node->kind == DECISION_NODE && node->var.numstates > 0) sum /= node->var.numstates;
    }
    if (sum != 0) table.ScalePot(1 / sum);
    clearsent(root, nullptr);
    return sum;
}

namespace {
// ---- Messages walked by runs ----

bool samenodes(const bndlist& a, const bndlist& b) {
    return a.count == b.count &&
           (a.count == 0 || std::memcmp(a.items, b.items, sizeof(bnode*) * static_cast<size_t>(a.count)) == 0);
}

void makeruns(sepsetruns& runs, const bndlist& nodes, const bndlist& sepnodes) {
    runs.numruns = 0;
    int32_t j = 0;
    for (int32_t i = 0; i < nodes.count; ++i) {
        const bool shared = j < sepnodes.count && nodes.items[i] == sepnodes.items[j];
        if (shared) ++j;
        const int64_t size = nodes.items[i]->var.numstates;
        if (runs.numruns > 0 && runs.shared[runs.numruns - 1] == shared) {
            runs.sizes[runs.numruns - 1] *= size;
            continue;
        }
        if (runs.numruns == MAX_SEPSET_RUNS) {
            runs.numruns = -1;
            return;
        }
        runs.sizes[runs.numruns] = size;
        runs.shared[runs.numruns++] = shared;
    }
    if (j != sepnodes.count) {
        runs.numruns = -1;
        return;
    }
    runs.cells = runs.sepsetcells = 1;
    for (int32_t i = 0; i < runs.numruns; ++i) {
        runs.cells *= runs.sizes[i];
        if (runs.shared[i]) runs.sepsetcells *= runs.sizes[i];
    }
}

// The runs of the clique's table against the sepset's current message, kept with the
// sepset; NULL when the two can't be walked so (the general table walks serve then).
const sepsetruns* runsof(clique* cliq, clique* sepset) {
    if (!sepset->runs) {
        sepset->runs = static_cast<sepsetruns*>(trynewmem_ut(2 * sizeof(sepsetruns)));
        if (!sepset->runs) return nullptr;
        new (&sepset->runs[0]) sepsetruns();
        new (&sepset->runs[1]) sepsetruns();
    }
    sepsetruns* runs = &sepset->runs[0];
    if (runs->owner && runs->owner != cliq) ++runs;
    const bndlist& nodes = cliq->probs.nodes;
    const bndlist& sepnodes = sepset->probs.nodes;
    if (runs->owner != cliq || runs->layout != TableLayout_bn() || runs->cliquenodes != nodes.items ||
        runs->numcliquenodes != nodes.count || runs->sepsetnodes != sepnodes.items ||
        runs->numsepsetnodes != sepnodes.count) {
        runs->owner = cliq;
        runs->layout = TableLayout_bn();
        runs->cliquenodes = nodes.items;
        runs->numcliquenodes = nodes.count;
        runs->sepsetnodes = sepnodes.items;
        runs->numsepsetnodes = sepnodes.count;
        makeruns(*runs, nodes, sepnodes);
    }
    if (runs->numruns < 0) return nullptr;
    // Lists changed behind the tables' backs would leave runs of another size: never walked.
    return runs->cells == cliq->probs.size && runs->sepsetcells == sepset->probs.size ? runs : nullptr;
}

// The blocks of the clique's table that the walk knows to be +0 (all bits clear), as the
// messages that wrote the table found them; NULL when the walk keeps none for the table as
// it is laid out now. Products keep such cells as they are, and sums need not read them.
zeroblocks* knownzeros(const propagation& walk, const clique* cliq) {
    if (!walk.zeros || cliq->index < 0 || cliq->index >= walk.numcliques) return nullptr;
    zeroblocks* zeros = &walk.zeros[cliq->index];
    return zeros->maybe && zeros->cells == cliq->probs.size ? zeros : nullptr;
}

void forgetzeros(const propagation& walk, const clique* cliq) {
    if (zeroblocks* zeros = knownzeros(walk, cliq)) zeros->forget();
}

// The source clique's table summed onto the sepset's nodes into `marginal`. `total`, when
// given, gets the total of its cells as sumruns_ar tells it, or -1.
void sumontosepset(const propagation& walk, clique* source, clique* sepset, Potential& marginal, double* total,
                   const sumwork* work, const sepsetruns* runs) {
    const Potential& table = source->probs;
    if (!runs) runs = runsof(source, sepset);
    if (runs && table.IsAllocated() && marginal.IsAllocated() && samenodes(marginal.nodes, sepset->probs.nodes) &&
        SumByRuns_bn(table.table, marginal.table, *runs, total, work, knownzeros(walk, source))) {
        marginal.factor = table.factor;
        return;
    }
    if (total) *total = -1;
    marginal.SumOutPot(table, nullptr);
}

// RescaleLargePot for a factor below 1, skipped when `total`, the table's cells' total
// found by the pass that wrote them, lies clearly below the limit (-1: not known).
void rescalelarge(Potential& pot, double total) {
    if (pot.factor < 1.0 && !(0 <= total && total <= LARGE_POT_TOTAL * 0.999)) pot.RescaleLargePot();
}

// The cells of a message with this factor that stand for 1 within the no-change tolerance.
struct nochangebounds {
    float lo, hi;
    explicit nochangebounds(double factor)
        : lo(static_cast<float>((1 - NO_CHANGE_TOL) / factor)), hi(static_cast<float>((1 + NO_CHANGE_TOL) / factor)) {}
};

// The message's cells all lie within the no-change tolerance of 1.
bool nochange(const Potential& change) {
    const auto [lo, hi] = nochangebounds(change.factor);
    bool unchanged = true;
    for (int64_t i = 0; i < change.size && unchanged; ++i)
        unchanged = lo <= change.table[i] && change.table[i] <= hi;
    return unchanged;
}

// RescaleSmallPot, skipped when `total`, the cells' total but for markers found by the
// pass that wrote them (-1: a cell below 0 or a NaN), is clearly not small: a sum from the
// first cell then either passes the limit or meets a marker, which leaves it far below 0,
// and either way RescaleSmallPot would leave the table.
void rescalesmall(Potential& pot, double total) {
    if (!(total >= 2 * SMALL_POT_TOTAL)) pot.RescaleSmallPot();
}

bool islaidoutlike(const Potential& a, const Potential& b) {
    return a.IsAllocated() && b.IsAllocated() && samenodes(a.nodes, b.nodes) && a.size == b.size;
}

// The ratio new / old as ratiointo makes it, but divided in double and scaled so that its
// largest cell is the exact road's top, the scale kept in its factor (the road's): after a
// finding of very small probability an old cell may lie so far below the new one that their
// quotient in float is infinite, and a product of such a ratio with large cells would be too.
bool ratioinrange(Potential& message, const Potential& marginal) {
    if (!islaidoutlike(message, marginal)) {
        message.PotQuotient(marginal, message);
        return nochange(message);
    }
    const auto marked = [&](int64_t i) { return message.table[i] == IMPOSS_FLT || marginal.table[i] == IMPOSS_FLT; };
    const auto quotient = [&](int64_t i) {
        return message.table[i] == 0 ? 0.0 : static_cast<double>(marginal.table[i]) / message.table[i];
    };
    double largest = 0;
    for (int64_t i = 0; i < message.size; ++i)
        if (!marked(i)) largest = std::max(largest, quotient(i));
    const double scale = largest > 0 && std::isfinite(largest) ? largest / ExactTop_bn() : 1.0;
    for (int64_t i = 0; i < message.size; ++i)
        message.table[i] = message.table[i] != 0 && marked(i) ? IMPOSS_FLT : static_cast<float>(quotient(i) / scale);
    message.factor = marginal.factor / message.factor * scale;
    return nochange(message);
}

// The sepset's current message becomes the ratio new / old, cell by cell: 0 where the old
// cell is 0, IMPOSS_FLT where either is. (In float: dividing in extended precision costs
// several times the walks around it.) Tells whether the ratio is 1 within the no-change
// tolerance, found in the same pass when no rescaling follows; the same pass also totals
// the cells, which spares RescaleLargePot and RescaleSmallPot their own passes.
bool ratiointo(Potential& message, const Potential& marginal) {
    if (ExactProductsOn_bn()) return ratioinrange(message, marginal);
    double total = -1;
    if (!message.IsAllocated() || !marginal.IsAllocated() || !samenodes(message.nodes, marginal.nodes) ||
        message.size != marginal.size) {
        message.PotQuotient(marginal, message);
        return nochange(message);
    }
    message.factor = marginal.factor / message.factor;
    const auto [lo, hi] = nochangebounds(message.factor);
    // A large message is divided in chunks over the table threads; its total only decides
    // whether the rescalings must look, with room to spare for the order of its sum. It is
    // asked for where RescaleLargePot would look, and where RescaleSmallPot could read
    // millions of cells (it mostly stops after a few; the total costs the pass some time).
    double* wanted = message.factor < 1.0 || message.size >= LargeTableCells_bn() ? &total : nullptr;
    bool unchanged = false;
    if (!ChunkedRatioCells_bn(message.table, marginal.table, message.size, IMPOSS_FLT, lo, hi, wanted, &unchanged))
        unchanged = ratiocells_ar(message.table, marginal.table, message.size, IMPOSS_FLT, lo, hi, wanted);
    const double factor = message.factor;
    rescalelarge(message, total);
    // Rescaled, the cells have another total.
    rescalesmall(message, message.factor == factor ? total : -1);
    if (message.factor != factor) unchanged = nochange(message);
    return unchanged;
}

// The first message through a sepset of 1s: the ratio new / 1 is the marginal itself,
// cell for cell (zeros and markers included), so the marginal serves as the ratio and its
// factor stays. The no-change test as ratiointo makes it. False when the two tables are not
// laid out alike (ratiointo then divides by the 1s written out).
bool ratioofones(const Potential& ones, Potential& marginal, double total, bool* unchanged) {
    if (!ones.IsAllocated() || !marginal.IsAllocated() || !samenodes(ones.nodes, marginal.nodes) ||
        ones.size != marginal.size)
        return false;
    // The exact road keeps the marginal's cells at the scale its products gave them.
    if (!ExactProductsOn_bn()) {
        rescalelarge(marginal, total);
        marginal.RescaleSmallPot();
    }
    *unchanged = nochange(marginal);
    return true;
}

// The destination's table multiplied by the ratio (set to it, when a table of 1s) and
// summed onto its sepset with `foldto` in one pass: true when made, the sepset's scratch
// then holding the sums by runs the message from the destination to `foldto` would make.
// Only onto a sepset over free nodes alone, whose opening then cuts nothing. `*large` as
// MultiplyByRuns_bn tells it.
bool multiplyandsum(const propagation& walk, clique* dest, clique* foldto, const Potential& ratio,
                    const sepsetruns& runs, bool* large) {
    const int32_t at = neighbourindex(dest, foldto);
    if (at < 0) return false;
    clique* sepset = dest->SepsetWith(at);
    Potential& sums = sepset->scratch;
    if (HasInstantiatedNode(sepset->probs) || !islaidoutlike(sepset->probs, sums)) return false;
    const sepsetruns* sumruns = runsof(dest, sepset);
    return sumruns && MultiplyAndSumByRuns_bn(dest->probs.table, ratio.table, runs, dest->ones, sums.table, *sumruns,
                                              SMALL_POT_TOTAL, knownzeros(walk, dest), large);
}

// The table of 1s set to a ratio's cells (`factor` theirs) over the runs.
void setones(const propagation& walk, clique* dest, const float* cells, double factor, const sepsetruns& runs) {
    Potential& table = dest->probs;
    dest->ones = false;
    // The pass tells when the cells surely total SMALL_POT_TOTAL, where RescaleSmallPot
    // would only read them all again to learn it (a large table often begins with millions
    // of zeros).
    const bool large = SetByRuns_bn(table.table, cells, runs, SMALL_POT_TOTAL, knownzeros(walk, dest));
    table.factor = factor;
    if (!large) table.RescaleSmallPot();
}

// The table multiplied by a ratio's cells (`factor` theirs) over the runs.
void multiplyinto(const propagation& walk, clique* dest, const float* cells, double factor, const sepsetruns& runs) {
    Potential& table = dest->probs;
    const bool large = MultiplyByRuns_bn(table.table, cells, runs, SMALL_POT_TOTAL, knownzeros(walk, dest));
    table.factor *= factor;
    if (!large) table.RescaleSmallPot();
}

// Leaves the ratio's product into a large table of 1s pending: the pass that makes it
// makes that of the next message at once, as the two passes would. Into a table of 1s
// only when setting the table to it would surely leave the table's total clear of the
// rescaling RescaleSmallPot makes; a fold left pending checks its products' totals as it
// makes them.
bool leaveproduct(clique* dest, const Potential& ratio, const sepsetruns& runs, pendingproduct& pending) {
    if (!dest->ones || runs.cells < LargeTableCells_bn() || runs.sepsetcells < 1) return false;
    const double copies = static_cast<double>(runs.cells / runs.sepsetcells);
    if (dest->pendingfold < 0 && !PlainCellsReach_bn(ratio.table, runs.sepsetcells, 2 * SMALL_POT_TOTAL / copies))
        return false;
    pending = pendingproduct{ratio.table, ratio.factor, &runs};
    return true;
}

// The table of 1s set to the pending product and the ratio's in one pass; false, with
// nothing written, where the pass can't be made.
bool setproduct(const propagation& walk, clique* dest, const pendingproduct& pending, const Potential& ratio,
                const sepsetruns& runs) {
    Potential& table = dest->probs;
    bool large = false;
    if (!dest->ones || dest->pendingfold >= 0 ||
        !SetProductByRuns_bn(table.table, pending.cells, *pending.runs, ratio.table, runs, SMALL_POT_TOTAL,
                             knownzeros(walk, dest), &large))
        return false;
    dest->ones = false;
    table.factor = pending.factor;
    table.factor *= ratio.factor;
    if (!large) table.RescaleSmallPot();
    return true;
}

// The table of a fold left pending made with the products of the one `pending` (when
// given) and of the ratio in one pass, as folding and then multiplying make it; false,
// where the pass can't (the fold is then made again by WriteOnes_bn, and multiplied as any
// table).
bool foldtimes(const propagation& walk, clique* dest, foldtable& fold, const pendingproduct* pending,
               const Potential& ratio, const sepsetruns& runs) {
    runfactors factors[MAX_FOLD_MESSAGES];
    int count = 0;
    if (pending) factors[count++] = runfactors{pending->cells, pending->runs};
    factors[count++] = runfactors{ratio.table, &runs};
    bool large = false, between = false;
    if (!FoldTimesByRuns_bn(fold, factors, count, SMALL_POT_TOTAL, knownzeros(walk, dest), &large, &between))
        return false;
    // Where a rescaling between the products would have changed the table, they have to be
    // made one at a time.
    if (!between) {
        forgetzeros(walk, dest);
        return false;
    }
    Potential& table = dest->probs;
    dest->ones = false;
    table.factor = TakePendingFold_bn(dest);
    if (pending) table.factor *= pending->factor;
    table.factor *= ratio.factor;
    if (!large) table.RescaleSmallPot();
    return true;
}

// The destination clique's table multiplied by the ratio over the sepset's nodes; a table
// of 1s is written with the ratio instead. With `foldto`, its sums onto the sepset with
// that neighbour are made in the same pass when they can be: `*folded` tells. A product
// `pending` from the message before is made first, or with this one; with `leave` this
// one may be left there.
void multiplybysepset(const propagation& walk, clique* dest, clique* sepset, const Potential& ratio,
                      const sepsetruns* runs, clique* foldto, bool* folded, pendingproduct* pending, bool leave) {
    Potential& table = dest->probs;
    // The exact road's walk is one message at a time: no product is pending or left.
    if (ExactProductsOn_bn()) {
        forgetzeros(walk, dest);
        WriteOnes_bn(dest);
        if (!MultiplyExactly_bn(dest, ratio, false)) table.MultiplyPot(ratio);
        return;
    }
    if (!runs && ratio.nodes.count > 0) runs = runsof(dest, sepset);
    const bool byruns =
        runs && table.IsAllocated() && ratio.IsAllocated() && samenodes(ratio.nodes, sepset->probs.nodes);
    // A fold left pending (never on a task's thread: a message into such a table stays on
    // the walking thread) is made with the products, or this one is left to the next, or
    // the fold is made before them.
    if (dest->pendingfold >= 0) {
        pendingproduct* left = pending && pending->cells ? pending : nullptr;
        if (byruns && !foldto) {
            if (!left && leave && pending && leaveproduct(dest, ratio, *runs, *pending)) return;
            if (foldtimes(walk, dest, *PendingFold_bn(dest), left, ratio, *runs)) {
                if (left) left->cells = nullptr;
                return;
            }
        }
        WriteOnes_bn(dest);
    }
    if (pending && pending->cells) {
        if (byruns && !foldto && setproduct(walk, dest, *pending, ratio, *runs)) {
            pending->cells = nullptr;
            return;
        }
        MakePendingProduct_bn(walk, dest, *pending);
    }
    if (!byruns) {
        forgetzeros(walk, dest);
        WriteOnes_bn(dest);
        table.MultiplyPot(ratio);
        return;
    }
    bool large = false;
    if (foldto && multiplyandsum(walk, dest, foldto, ratio, *runs, &large)) {
        table.factor = dest->ones ? ratio.factor : table.factor * ratio.factor;
        dest->ones = false;
        const double factor = table.factor;
        if (!large) table.RescaleSmallPot();
        // Rescaled, the table no longer has the sums made from it.
        *folded = table.factor == factor;
        if (*folded) dest->SepsetWith(neighbourindex(dest, foldto))->scratch.factor = factor;
        return;
    }
    if (dest->ones) {
        if (!(leave && pending && !foldto && leaveproduct(dest, ratio, *runs, *pending)))
            setones(walk, dest, ratio.table, ratio.factor, *runs);
        return;
    }
    multiplyinto(walk, dest, ratio.table, ratio.factor, *runs);
}
}  // namespace

bool OpenCliqueMessage(propagation& walk, clique* source, clique* dest, openmessage* open) {
    const int32_t at = neighbourindex(source, dest);
    if (ASSERT_GIVES_UP_SY(at >= 0)) {
        fail(walk, nullptr);
        return false;
    }
    if (source->sent[at]) return false;
    clique* sepset = source->SepsetWith(at);
    open->at = at;
    open->keptnodes = DropCliqueInstantiated_bn(sepset, sepset->probs) == 1;
    const int scratchcut = DropCliqueInstantiated_bn(sepset, sepset->scratch);
    if (scratchcut == -2) {
        fail(walk, NOMEMORY_SY(inferencereport::CliqueUpdatingMemory, 0));
        return false;
    }
    open->cut = scratchcut == 0;
    // A table cut down to fewer nodes is laid out anew: its known zeros go.
    for (clique* cliq : {source, dest}) {
        const int dropped = DropCliqueInstantiated_bn(cliq, cliq->probs);
        if (dropped == -2) {
            fail(walk, NOMEMORY_SY(inferencereport::CliqueUpdatingMemory, 0));
            return false;
        }
        if (dropped == 0) forgetzeros(walk, cliq);
        // Cut within a walk's scope, a table would lose the layout a pending product was
        // left for; the scope keeps every table as the walk's first message laid it out.
        if (dropped == 0 && cliq == dest && ASSERT_GIVES_UP_SY(!open->pending || !open->pending->cells)) {
            fail(walk, nullptr);
            return false;
        }
        if (dropped == 0 && cliq == source) open->cut = true;
    }
    WriteOnes_bn(source);
    return true;
}

bool MessageByRunsAlone(bnet* net, clique* source, clique* dest, openmessage* open, int64_t* sums,
                        int64_t* offsets) {
    clique* sepset = source->SepsetWith(open->at);
    if (net->mpemode || HasDecisionNodes_bn(net) || sepset->probs.nodes.count == 0) return false;
    if (!source->probs.IsAllocated() || !dest->probs.IsAllocated()) return false;
    if (!islaidoutlike(sepset->probs, sepset->scratch)) return false;
    // Made here, where they may be allocated; the message's own calls find them made.
    open->sourceruns = runsof(source, sepset);
    open->destruns = runsof(dest, sepset);
    if (!open->sourceruns || !open->destruns) return false;
    SumWorkNeeds_bn(*open->sourceruns, sums, offsets);
    return true;
}

bool FinishCliqueMessage(propagation& walk, clique* source, clique* dest, const openmessage& open,
                         const sumwork* work, bool* folded) {
    bnet* net = walk.net;
    clique* sepset = source->SepsetWith(open.at);
    const bool decisions = HasDecisionNodes_bn(net);
    Potential& marginal = sepset->scratch;
    double total = -1;  // of the marginal's cells, when the pass that made it tells
    const bool presummed = open.presummed && !open.cut && !net->mpemode && !decisions;
    if (presummed) {
        // The message into the source made the sums as it multiplied.
    } else if (net->mpemode) {
        marginal.MaxOutPot(source->probs, nullptr);
    } else if (!decisions) {
        // Only a first message with a factor below 1 asks whether it is large.
        const bool wanted = sepset->ones && source->probs.factor < 1.0;
        sumontosepset(walk, source, sepset, marginal, wanted ? &total : nullptr, work, open.sourceruns);
    } else if (rept* error = MarginalizeToSepset_bn(net, source, source->probs, sepset, marginal, false)) {
        fail(walk, error);
        return false;
    }
    bool unchanged = false;
    const bool first = sepset->ones && ratioofones(sepset->probs, marginal, total, &unchanged);
    if (!first) WriteOnes_bn(sepset);
    sepset->ones = false;
    Potential& ratio = first ? marginal : sepset->probs;
    if (!first) unchanged = ratiointo(ratio, marginal);
    bool madefold = false;
    const bool fold = open.foldto && !net->mpemode && !decisions;
    multiplybysepset(walk, dest, sepset, ratio, open.destruns, fold ? open.foldto : nullptr, &madefold, open.pending,
                     open.leave && !net->mpemode && !decisions);
    if (folded) *folded = madefold;
    if (decisions && source->utils.IsAllocated()) {
        if (rept* error = SendUtilityMessage(net, source, dest, sepset)) {
            fail(walk, error);
            return false;
        }
    }
    SwapPotTables(sepset->probs, sepset->scratch);  // current = new marginal, scratch = ratio
    source->sent[open.at] = 1;
    if (open.keptnodes) {
        if (unchanged && decisions && sepset->scratchutils.IsAllocated())
            unchanged = sepset->scratchutils.AllCellsZero();
        if (unchanged) return false;
    }
    clearsent(dest, source);
    return true;
}

void MakePendingProduct_bn(const propagation& walk, clique* dest, pendingproduct& pending) {
    if (!pending.cells) return;
    // A table cut since (which fails the walk) has no room for the product as it was.
    if (dest->probs.IsAllocated() && dest->probs.size == pending.runs->cells) {
        if (dest->ones && dest->pendingfold < 0) {
            setones(walk, dest, pending.cells, pending.factor, *pending.runs);
        } else {
            // A fold left pending is made first, as the refill would have made it.
            WriteOnes_bn(dest);
            multiplyinto(walk, dest, pending.cells, pending.factor, *pending.runs);
        }
    }
    pending.cells = nullptr;
}

bool SendCliqueMessage(propagation& walk, clique* source, clique* dest) {
    openmessage open;
    return OpenCliqueMessage(walk, source, dest, &open) && FinishCliqueMessage(walk, source, dest, open, nullptr);
}

namespace {
// Sends the message, or notes it in a recording walk; false when the walk is to stop.
bool message(propagation& walk, clique* source, clique* dest) {
    if (walk.record) return NoteWalkStep_bn(walk, source, dest);
    SendCliqueMessage(walk, source, dest);
    return !walk.failed;
}
}  // namespace

bool ProcessClique_bn(propagation& walk, clique* cliq) {
    const CliqueState_bn state = cliq->state;
    if (state == COLLECTED_CS || state == FINISHED_CS) return true;
    if (state == DISTRIBUTING_CS) {
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            clique* neighbour = cliq->neighs[i];
            if (neighbour->state != COLLECTED_CS) continue;
            if (!message(walk, cliq, neighbour)) return false;
            mark(walk, neighbour, DISTRIBUTING_CS);
        }
        mark(walk, cliq, FINISHED_CS);
        return true;
    }
    if (walk.phase == 1 && state != UNCHANGED_CS) return true;
    clique* open = nullptr;
    int32_t numopen = 0;
    for (int32_t i = 0; i < cliq->neighs.count; ++i) {
        if (cliq->neighs[i]->state == COLLECTED_CS) continue;
        open = cliq->neighs[i];
        ++numopen;
    }
    if (numopen >= 2 || (state == ROOT_WAITS_CS && numopen > 0)) return true;
    if (numopen == 1) {
        if (state == CHANGED_CS) {
            if (!message(walk, cliq, open)) return false;
            if (open->state != ROOT_WAITS_CS) mark(walk, open, CHANGED_CS);
        }
        mark(walk, cliq, COLLECTED_CS);
        return true;
    }
    mark(walk, cliq, DISTRIBUTING_CS);
    if (walk.record) return NoteWalkStep_bn(walk, cliq, nullptr);
    return NormalizeCollectedClique_bn(walk, cliq);
}

bool NormalizeCollectedClique_bn(propagation& walk, clique* cliq) {
    const double sum = NormalizeRootClique(cliq);
    walk.net->findingsprob *= sum;
    walk.zeroprob = sum == 0;
    return !walk.zeroprob;
}

namespace {
// The walk keeps each large clique's known zeros by its index, from none at its start.
void keepzeros(propagation& walk, const cliquelist* cliques) {
    for (int32_t i = 0; i < cliques->count; ++i)
        if (cliques->items[i]->index != i) return;
    walk.zeros = walk.queue->zeros();
    walk.numcliques = cliques->count;
    uint64_t* bits = walk.queue->zerobits();
    for (int32_t i = 0; i < cliques->count; ++i) {
        const clique* cliq = cliques->items[i];
        zeroblocks& zeros = walk.zeros[i];
        zeros = zeroblocks{};
        if (!keepszeros(cliq)) continue;
        zeros.attach(bits, cliq->probs.size);
        bits += zeroblocks::wordsfor(cliq->probs.size);
    }
}

// Every clique not changed since the last walk counts as unchanged, the root as waiting;
// false when no clique changed.
bool startstates(cliquelist* cliques, clique* root) {
    bool changed = false;
    for (int32_t i = 0; i < cliques->count; ++i) {
        clique* cliq = cliques->items[i];
        cliq->onlist = false;
        if (cliq->state == CHANGED_CS)
            changed = true;
        else
            cliq->state = UNCHANGED_CS;
    }
    if (root) root->state = ROOT_WAITS_CS;
    return changed;
}

}  // namespace

void WalkJuncTree_bn(propagation& walk, cliquelist* cliques) {
    pushall(walk.queue, *cliques);
    for (;;) {
        if (isempty(walk.queue)) {
            if (walk.phase == 2) return;
            walk.phase = 2;
            pushall(walk.queue, *cliques);
            continue;
        }
        clique* cliq = pop(walk.queue);
        if (!cliq) return;
        if (!ProcessClique_bn(walk, cliq)) {
            while (!isempty(walk.queue)) pop(walk.queue);
            return;
        }
    }
}

int PropagateJuncTree_bn(bnet* net, clique* root, rept** error) {
    *error = nullptr;
    cliquelist* cliques = NetCliques_bn(net);
    if (!cliques || !startstates(cliques, root)) {
        WriteAllOnes_bn(cliques);
        return 1;
    }
    propagation walk;
    walk.net = net;
    walk.phase = root ? 2 : 1;
    {
        TableScope_bn scope;
        walk.queue = queueof(net, cliques);
        keepzeros(walk, cliques);
        if (SubtreesAtOnce_bn(net) && !ExactProductsOn_bn())
            RunWalkAtOnce_bn(walk, cliques);
        else
            WalkJuncTree_bn(walk, cliques);
    }
    // Tables no message reached (the walk stopped early) hold their 1s for others.
    WriteAllOnes_bn(cliques);
    *error = walk.error;
    if (walk.failed) return PROPAGATION_FAILED_bn;
    return walk.zeroprob ? ZERO_FINDINGS_PROB_bn : 0;
}

// ---- Beliefs and expected utilities ----

namespace {
// The tail of every belief vector: normalised by a positive total, tidied and marked valid.
void finishbeliefs(bnode* node, double sum, double* total) {
    *total = sum;
    // Nothing to normalise by, or no number: the beliefs stay invalid.
    if (!(sum > 0) || !std::isfinite(sum)) return;
    FixMaxBeliefs_bn(node->belief, node->var.numstates);
    SetBeliefValid_bn(node);
}

// Each pass of ComputeAllBeliefs_bn sums a table onto all its nodes at once.
uint64_t beliefpass = 0;

// Room for the sums of the clique's table onto each of its nodes; false when it can't be had.
bool marginalsroom(clique* cliq) {
    const bndlist& nodes = cliq->probs.nodes;
    size_t count = 0;
    for (int32_t i = 0; i < nodes.count; ++i)
        count += static_cast<size_t>(nodes.items[i]->var.numstates > 0 ? nodes.items[i]->var.numstates : 0);
    const size_t bytes = (count > 0 ? count : 1) * sizeof(double);
    if (!cliq->marginals || blocksize_ut(cliq->marginals) < bytes)
        cliq->marginals = static_cast<double*>(tryensuremem_ut(cliq->marginals, bytes));
    return cliq->marginals != nullptr;
}

// The sums of the clique's allocated table onto each of its nodes, into its room: the same
// whichever thread makes them (a large table is summed in chunks over the table threads).
bool summarginals(clique* cliq) {
    const Potential& table = cliq->probs;
    return ChunkedTableMarginals_bn(table.table, table.nodes, cliq->marginals) ||
           TableMarginals_bn(table.table, table.nodes, cliq->marginals);
}

const double* cliquemarginals(clique* cliq) {
    if (cliq->marginalsof == beliefpass) return cliq->marginals;
    if (!marginalsroom(cliq)) return nullptr;
    WriteOnes_bn(cliq);
    if (!cliq->probs.IsAllocated() || !summarginals(cliq)) return nullptr;
    cliq->marginalsof = beliefpass;
    return cliq->marginals;
}

// Homes of fewer cells than this are summed as they are: looking for a smaller table
// would cost about as much.
constexpr int32_t SMALL_HOME_CELLS = 4096;

// The position of the node in the table's node list, and its first sum's; false when the
// table lacks it.
bool findnode(const bndlist& nodes, const bnode* node, int32_t* offset) {
    *offset = 0;
    for (int32_t at = 0; at < nodes.count; ++at) {
        if (nodes.items[at] == node) return true;
        *offset += nodes.items[at]->var.numstates;
    }
    return false;
}

// A sepset whose last message left it the sums of its cliques' tables onto its nodes.
bool holdsmarginal(const clique* sepset) {
    return !sepset->ones && sepset->probs.IsAllocated();
}

// The smallest table over the node among its home clique and the sepsets that hold it in
// the home's part of the junction tree (the cliques that hold a node make a subtree, joined
// by the sepsets that hold it): after a propagation each holds the node's marginal, times
// its factor, and fewer cells are fewer bytes to sum. Sepsets serve only in nets without
// decisions, where the messages are plain sums.
clique* smallesttable(bnet* net, bnode* node) {
    clique* best = node->homecliq;
    if (best->probs.size < SMALL_HOME_CELLS || HasDecisionNodes_bn(net)) return best;
    // A walk over the subtree from the home, never back the way it came.
    struct step {
        clique* cliq;
        const clique* from;
    };
    step stack[64];
    int32_t depth = 0;
    stack[depth++] = {node->homecliq, nullptr};
    while (depth > 0) {
        const step here = stack[--depth];
        for (int32_t i = 0; i < here.cliq->neighs.count; ++i) {
            clique* neighbour = here.cliq->neighs[i];
            clique* sepset = here.cliq->SepsetWith(i);
            int32_t offset = 0;
            if (neighbour == here.from || !holdsmarginal(sepset) ||
                !findnode(sepset->probs.nodes, node, &offset))
                continue;
            if (sepset->probs.size < best->probs.size) best = sepset;
            if (depth < 64) stack[depth++] = {neighbour, here.cliq};
        }
    }
    return best;
}

// The small tables a pass of beliefs would sum one after the other, at most this many, are
// summed at once over the table threads when they hold this many cells together (below,
// handing them over would cost about what the threads save).
constexpr int32_t MAX_SUMMED_AT_ONCE = 1024;
int64_t atoncecells() {
    return LargeTableCells_bn() / 8;
}

void summarginalsof(clique* table) {
    // A table whose sums fail is left for its nodes to find.
    if (!summarginals(table)) table->marginalsof = 0;
}

// Sums the tables the nature nodes' beliefs will read over the table threads, each into its
// own room, before the nodes take them in turn: the sums are the same whichever thread makes
// them. Only tables the nodes would read as they stand are taken (written, with no node to
// drop); the nodes find the others themselves.
void summarginalsatonce(bnet* net, const bndlist& nodes) {
    if (TableThreads_bn() <= 1 || net->mpemode) return;
    clique* tables[MAX_SUMMED_AT_ONCE];
    int32_t count = 0;
    int64_t cells = 0;
    for (int32_t i = 0; i < nodes.count && count < MAX_SUMMED_AT_ONCE; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind != NATURE_NODE || !node->homecliq || IsInstantiated_bn(node)) continue;
        // A small home is summed in less time than it takes to look for a smaller table.
        const Potential& home = node->homecliq->probs;
        if (home.size < SMALL_HOME_CELLS || HasInstantiatedNode(home)) continue;
        clique* table = smallesttable(net, node);
        // A large table is summed in chunks over the table threads of its own, through one
        // buffer for them all: never from within this job.
        if (table->marginalsof == beliefpass || table->ones || !table->probs.IsAllocated() ||
            table->probs.size >= LargeTableCells_bn() || HasInstantiatedNode(table->probs) || !marginalsroom(table))
            continue;
        // Marked as summed now, so that it is listed once.
        table->marginalsof = beliefpass;
        tables[count++] = table;
        cells += table->probs.size;
    }
    if (cells < atoncecells()) {
        for (int32_t k = 0; k < count; ++k) summarginalsof(tables[k]);
        return;
    }
    RunTableChunks_bn(count, [&](int64_t k) { summarginalsof(tables[k]); });
}

// A nature node's beliefs from the sums of the smallest table over it onto its nodes; false
// when they can't be had that way (the node is instantiated, or the sums are missing).
bool beliefsfromsums(bnet* net, bnode* node, double* total) {
    if (!node->homecliq || IsInstantiated_bn(node)) return false;
    DropCliqueInstantiated_bn(node->homecliq, node->homecliq->probs);
    clique* table = smallesttable(net, node);
    DropCliqueInstantiated_bn(table, table->probs);
    int32_t offset = 0;
    if (!findnode(table->probs.nodes, node, &offset)) return false;
    const double* sums = cliquemarginals(table);
    if (!sums) return false;
    const int32_t n = node->var.numstates;
    float* belief = ownvector(node->belief, n);
    // Normalised in the table's own units: its factor, far from 1 after very improbable
    // findings, would take the cells beyond float's range, to 0 or to infinity.
    double sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += sums[offset + i];
    for (int32_t i = 0; i < n; ++i)
        belief[i] = sum != 0 ? static_cast<float>(sums[offset + i] / sum) : 0.0f;
    finishbeliefs(node, sum * table->probs.factor, total);
    return true;
}
}  // namespace

rept* BeliefsFromHomeClique(bnet* net, bnode* node, double* total) {
    clique* home = node->homecliq;
    ASSERT_OR_RETURN_SY(home, intfailure_sy);
    if (node->kind == DECISION_NODE && !net->mpemode) {
        rept* report = ExpectedUtilsFromClique_bn(net, home, node);
        if (!iserror(report)) SetBeliefValid_bn(node);
        return report;
    }
    const int32_t n = node->var.numstates;
    zerofill(node->belief, n);
    DropCliqueInstantiated_bn(home, home->probs);
    WriteOnes_bn(home);
    placeobserved(node);
    Potential onto;
    onto.InitPotView(alone(node), node->belief);
    // The home's cells in their own units, normalised before its factor is applied (in
    // double): the factor may lie beyond float's range.
    Potential cells;
    cells.InitPotView(home->probs.nodes, home->probs.table);
    double sum = 0;
    if (net->mpemode) {
        onto.MaxOutPot(cells, nullptr);
        NormalizeByMax_bn(node->belief, n, &sum);
    } else {
        onto.SumOutPot(cells, nullptr);
        NormalizeBySum_bn(node->belief, n, &sum);
    }
    finishbeliefs(node, sum * home->probs.factor, total);
    return nullptr;
}

rept* ComputeAllBeliefs_bn(bnet* net, const bndlist& nodes, double* total) {
    *total = 1.0;
    TableScope_bn scope;
    ++beliefpass;
    summarginalsatonce(net, nodes);
    for (int32_t i = 0; i < nodes.count && *total != 0; ++i) {
        bnode* node = nodes.items[i];
        if (node->kind != NATURE_NODE && node->kind != DECISION_NODE) continue;
        if (node->kind == NATURE_NODE && !net->mpemode && beliefsfromsums(net, node, total)) continue;
        if (rept* report = BeliefsFromHomeClique(net, node, total); iserror(report)) return report;
    }
    return nullptr;
}

// ---- The update driver ----

namespace {
// The node has no beliefs to show, or beliefs that are all numbers.
bool finitebelief(const bnode* node) {
    if ((node->kind != NATURE_NODE && node->kind != DECISION_NODE) || !node->belief) return true;
    return std::all_of(node->belief, node->belief + node->var.numstates, [](float b) { return std::isfinite(b); });
}

bool finitebeliefs(const bndlist& nodes) {
    return std::all_of(nodes.items, nodes.items + nodes.count, finitebelief);
}

// Beliefs that are no number are never left to be read: they become zeros, not valid.
void dropnonfinitebeliefs(const bndlist& nodes) {
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (finitebelief(node)) continue;
        zerofill(node->belief, node->var.numstates);
        InvalidateNodeBelief_bn(node);
    }
}

// The update again from tables filled afresh, the earlier road's report dropped; with
// `exact`, on the exact road.
rept* refilled(bnet* net, rept* report, bool exact, bool refreshviews, bool printprob, bool complain) {
    if (report && !report->IsPermanent()) deleterept_sy(report);
    InvalidateCliqueTables_bn(net);
    if (!exact) return AdvanceJuncStep_bn(net, refreshviews, printprob, complain);
    rept* result = nullptr;
    {
        ExactProducts_bn road(!HasDecisionNodes_bn(net));
        result = AdvanceJuncStep_bn(net, refreshviews, printprob, complain);
    }
    BringCellsToOne_bn(NetCliques_bn(net));
    return result;
}

// The tables may hold the findings with few digits or none, as the exact road found: they
// are reported as findings of probability 0 are, and left for the next update to fill
// afresh, never shown.
[[noreturn]] void beyondfloat(bnet* net) {
    dropnonfinitebeliefs(net->nodes);
    InvalidateCliqueTables_bn(net);
    throwrept_sy(inconsistentfindings(inferencereport::InconsistentAfterUpdate));
}
}  // namespace

rept* AdvanceJuncStep_bn(bnet* net, bool refreshviews, bool printprob, bool complain) {
    if (beliefscurrent(net) && net->JuncStep > FINDINGS_ENTERED_JS) return nullptr;
    if (net->JuncStep < HAS_JUNC_TREE_JS) {
        if (!complain) return genfailure_sy;
        return showerror_sy(ERROR_SY(inferencereport::NotCompiled),
                            net->name ? net->name : "");
    }
    cliquelist* cliques = NetCliques_bn(net);
    if (!cliques && net->nodes.count == 0) {
        // Nothing to believe: the net's findings (none) are certain.
        net->findingsprob = 1;
        net->JuncStep = PROPAGATED_JS;
        return nullptr;
    }
    // Findings multiplied into propagated tables: float cells may not hold what a finding of
    // very small probability leaves of them, which tables filled afresh do hold; those may
    // not either, which the exact road tells (ExactProducts.h).
    const bool incremental = net->JuncStep == FINDINGS_ENTERED_JS;
    const bool exact = ExactProductsOn_bn();
    // Tables filled afresh in place of the incremental road still tell the new findings'
    // probability by the probability the findings had before them, as that road does.
    const double priorprob = net->findingsprob;
    const auto refillinstead = [&](rept* report) {
        rept* result = refilled(net, report, false, refreshviews, false, complain);
        if (!result && printprob) printfindingsprob(net, priorprob);
        return result;
    };
    struct incrementaldoubted {};
    struct exactinstead {};
    const auto doubt = [&]() {
        if (incremental) throw incrementaldoubted{};
        if (!exact) throw exactinstead{};
        beyondfloat(net);
    };
    try {
        if (!cliques) throwrept_sy(intfailure_sy);
        if (net->JuncStep < FINDINGS_ENTERED_JS) {
            copyfindings(net->nodes);
            // Deterministic nodes whose parents are known take their calculated values as
            // working findings, before any table is filled from them.
            CalcNetDeterministic_bn(net);
            ForgetLostDigits_bn();
        }
        // From here on the working findings stay as they are.
        TableScope_bn scope;
        // Folds the refill leaves to the propagation are all made by the update's end,
        // whatever stops it.
        struct foldsmade {
            ~foldsmade() { MakePendingFolds_bn(); }
        } made;
        if (net->JuncStep < PROPAGATED_JS) filltables(net, cliques);
        const double oldprob = net->findingsprob;
        if (net->JuncStep == FINDINGS_ENTERED_JS) {
            propagate(net, cliques);
            // The probability of the findings the walk added, their likelihoods scaled to at
            // most 1 (max-marginals tell none).
            const double added = net->findingsprob / oldprob / takelikelihoodscale(cliques);
            // Tables filled afresh hold the findings without their weights.
            if (!incremental) net->findingsprob = WeighFindings_bn(net->findingsprob, net->nodes);
            double& error = cliques->items[0]->cellerror;
            error = incremental ? error / added : cellquantum(cliques) / (exact ? 1.0 : added);
            const bool unsure = !exact && !net->mpemode && !(error <= TRUSTED_CELL_ERROR);
            // A probability of all findings, or a finding's weight, below double's normal
            // range has lost its digits; one above it has lost all.
            const bool outofrange = !normaldouble_ut(net->findingsprob) || !weightsnormaldouble_ut(net->nodes);
            if (DigitsLost_bn() || unsure || outofrange) doubt();
        }
        double total = 1.0;
        throwif(ComputeAllBeliefs_bn(net, net->nodes, &total));
        if (total == 0) {
            net->findingsprob = 0;
            throwrept_sy(inconsistentfindings(inferencereport::InconsistentAfterUpdate));
        }
        if (!std::isfinite(total) || !finitebeliefs(net->nodes)) doubt();
        DropJointProbCache_bn(net);
        if (printprob) printfindingsprob(net, oldprob);
    } catch (incrementaldoubted&) {
        return refillinstead(nullptr);
    } catch (exactinstead&) {
        return refilled(net, nullptr, true, refreshviews, printprob, complain);
    } catch (rept* report) {
        // Findings found of probability 0 by tables that may have lost what they held.
        if (!exact && rept::hasflags(report, INCONSISTENT_FINDINGS_MASK))
            return incremental ? refillinstead(report)
                               : refilled(net, report, true, refreshviews, printprob, complain);
        // A walk that failed on tables filled afresh left them holding the findings without
        // their weights, which only the end of that walk takes in: the next update fills
        // them afresh rather than taking them for propagated ones with findings added.
        if (!incremental && net->JuncStep == FINDINGS_ENTERED_JS &&
            !rept::hasflags(report, INCONSISTENT_FINDINGS_MASK))
            InvalidateCliqueTables_bn(net);
        return updateresult(net, report, complain);
    }
    if (refreshviews) ViewServices_bn().RedrawNodeValues_vn(&net->nodes);
    PostDdeAdvise_fc(net);
    return nullptr;
}

// ---- Entry points of the net model and the programming interface ----


bool NetBeliefsCurrent_bn(bnet* net) {
    return beliefscurrent(net);
}

namespace {
// Without findings a probability of findings short of 1 (0 included) can only come from a
// condition declared impossible that isn't. Max-marginals (MPE mode) tell no probability.
bool callsforhunt(bnet* net, const rept* report) {
    if (net->findingsprob == UNDEF_DBL || net->findingsprob >= FULL_PROB) return false;
    if (net->mpemode || net->JuncStep < FINDINGS_ENTERED_JS) return false;
    if (iserror(report) && !rept::hasflags(report, INCONSISTENT_FINDINGS_MASK)) return false;
    return !NetHasFindings_bn(net);
}
}  // namespace

rept* UpdateBeliefs_bn(bnet* net, bool refreshviews, bool printprob, bool complain) {
    const bool current = net->JuncStep == PROPAGATED_JS && beliefscurrent(net);
    rept* report = AdvanceJuncStep_bn(net, refreshviews, printprob, complain);
    if (!current && callsforhunt(net, report)) FindImpossErrorsInNet_bn(net);
    return report;
}

double FindingsProbability_bn(bnet* net) {
    // A failed update leaves the stored probability stale: the failure answers instead.
    if (net->JuncStep < PROPAGATED_JS) {
        const rept* report = UpdateBeliefs_bn(net, false, false, true);
        if (report && report->severity >= ERROR_SEV) return -1.0;
    }
    return net->findingsprob;
}

rept* AutoUpdateBeliefs_bn(bnet* net, bool refreshviews) {
    if (!net || !net->autoupdate || net->JuncStep >= PROPAGATED_JS) return noaction_sy;
    if (net->env && net->env->isappl) return nullptr;
    if (net->JuncStep == NOT_COMPILED_JS) return noaction_sy;
    return UpdateBeliefs_bn(net, refreshviews, true, false);
}

namespace {
const char* kindword(const bnode* node) {
    const bool known = node->kind >= 0 && node->kind < NUM_NODE_KIND_NAMES_bn;
    return known ? NodeKindNames_bn[node->kind] : "UNKNOWN_KIND";
}
}  // namespace

const float* ComputeNodeBeliefs_bn(bnode* node) {
    const int32_t n = node->var.numstates;
    if (node->kind != NATURE_NODE) {
        showerror_sy(ERROR_SY(inferencereport::BeliefsOfNatureOnly),
                     nodename(node), kindword(node));
        return zerofloats_bn(n);
    }
    if (!node->beliefvalid || !node->belief) {
        rept* report = node->innet ? UpdateBeliefs_bn(node->innet, true, false, true) : genfailure_sy;
        if (iserror(report) || !node->beliefvalid) zerofill(node->belief, n);
    }
    return node->belief;
}

const float* ComputeNodeExpectedUtils_bn(bnode* node) {
    const int32_t n = node->var.numstates;
    if (node->kind != DECISION_NODE) {
        showerror_sy(ERROR_SY(inferencereport::UtilitiesOfDecisionOnly),
                     nodename(node), kindword(node));
        return zerofloats_bn(n);
    }
    if (const bnode* ancestor = FindAncestorDecision_bn(node)) {
        showerror_sy(ERROR_SY(inferencereport::UndecidedAncestor),
                     nodename(node), nodename(ancestor));
        zerofill(node->exputils, n);
        return node->exputils;
    }
    bnet* net = node->innet;
    rept* report = nullptr;
    if (!net || net->JuncStep < PROPAGATED_JS || !node->exputils)
        report = net ? UpdateBeliefs_bn(net, true, false, true) : genfailure_sy;
    if (iserror(report) || !node->exputils) zerofill(node->exputils, n);
    return node->exputils;
}
