// Cliques, sepsets and the clique-number pool; fill-in, maximum cardinality search, clique
// extraction and ordering, the join tree, home cliques, size sums and the report. Visit
// labels mark nodes while a step works on them; a clique's three parallel arrays always
// hold one entry per neighbour.
#include "Bn/inference/JuncTree.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/inference/InferenceReports.h"
#include "NetModel/TableLayout.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/MessageSchedule.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Bn/edit/Parents.h"

namespace {

// ---- The clique-number pool ----

int32_t nextcliquenumber = 0;
int32_t* releasednumbers = nullptr;
int32_t numreleased = 0;
int32_t capreleased = 0;

int32_t takecliquenumber() {
    if (numreleased > 0) return releasednumbers[--numreleased];
    return nextcliquenumber++;
}

void releasecliquenumber(int32_t number) {
    if (numreleased >= capreleased) {
        const int32_t room = 2 * capreleased + 32;
        releasednumbers = static_cast<int32_t*>(
            resizemem_ut(releasednumbers, sizeof(int32_t) * static_cast<size_t>(capreleased),
                         sizeof(int32_t) * static_cast<size_t>(room)));
        capreleased = room;
    }
    releasednumbers[numreleased++] = number;
}

// Grows a parallel array of `T` to hold `count` + 1 entries: twice plus 32, or by 32.
template <typename T> void growparallel(T*& array, int32_t& capacity, int32_t count, bool bysteps) {
    if (count < capacity) return;
    const int32_t room = bysteps ? capacity + 32 : 2 * capacity + 32;
    array = static_cast<T*>(resizemem_ut(array, sizeof(T) * static_cast<size_t>(capacity),
                                         sizeof(T) * static_cast<size_t>(room)));
    capacity = room;
}

clique* newclique(const bndlist& members, int32_t index) {
    void* storage = newmem_ut(sizeof(clique));
    return new (storage) clique(members, index);
}

void deleteclique(clique* cliq) {
    cliq->~clique();
    freemem_ut(cliq);
}

void freefilllist(bnode* node) {
    node->elimneighbors.freearray();
}

// The neighbour set of a node, empty while not built.
int32_t numneighbours(const bnode* node) { return node->neighbors.count > 0 ? node->neighbors.count : 0; }
int32_t numfill(const bnode* node) { return node->elimneighbors.count > 0 ? node->elimneighbors.count : 0; }

bool byelimposn(const bnode* a, const bnode* b) { return a->elimposn < b->elimposn; }

}  // namespace

// ---- Clique lists ----

void cliquelist::add(clique* cliq) {
    if (count >= capacity) {
        const int32_t room = 2 * capacity + 32;
        items = static_cast<clique**>(resizemem_ut(items, sizeof(clique*) * static_cast<size_t>(capacity),
                                                   sizeof(clique*) * static_cast<size_t>(room)));
        capacity = room;
    }
    items[count++] = cliq;
}

void cliquelist::trim(int32_t slack) {
    if (capacity - count <= slack) return;
    if (count <= 0) {
        freearray();
        return;
    }
    items = static_cast<clique**>(resizemem_ut(items, sizeof(clique*) * static_cast<size_t>(capacity),
                                               sizeof(clique*) * static_cast<size_t>(count)));
    capacity = count;
}

void cliquelist::freearray() {
    freemem_ut(items);
    items = nullptr;
    count = capacity = 0;
}

// ---- The clique record ----

clique::clique(const bndlist& members, int32_t idx) : index(idx) {
    membs.reserve(members.count);
    for (int32_t i = 0; i < members.count; ++i) membs.add(members.items[i]);
    tablesize = NumConfigsReal_bn(membs);
    InitPotOverFree(probs, membs);
    InitPotOverFree(scratch, membs);
    InitPotOverFree(utils, membs);
    InitPotOverFree(scratchutils, membs);
    number = takecliquenumber();
}

clique::~clique() {
    neighs.freearray();
    freemem_ut(sepsets);
    freemem_ut(sent);
    freemem_ut(marginals);
    freemem_ut(runs);
    membs.freearray();
    releasecliquenumber(number);
}

cliquelist* NewCliqueList_bn() {
    void* storage = newmem_ut(sizeof(cliquelist));
    return new (storage) cliquelist();
}

cliquelist* NetCliques_bn(const bnet* net) {
    return net && net->cliques ? net->cliques->tree : nullptr;
}

void SetNetCliques_bn(bnet* net, cliquelist* list) {
    ASSERT_SY(!net->cliques);
    if (!list || list->empty()) {
        DeleteCliqueList_bn(list);
        net->cliques = nullptr;
        return;
    }
    list->items[0]->tree = list;
    net->cliques = list->items[0];
}

void FreeCliqueList_bn(cliquelist* list) {
    if (!list) return;
    for (int32_t k = 0; k < list->count; ++k) {
        clique* cliq = list->items[k];
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            clique* neigh = cliq->neighs.items[i];
            if (neigh == cliq) {
                ASSERT_FAILED_SY("neigh != cliq");
                continue;
            }
            if (cliq->number < neigh->number) deleteclique(cliq->sepsets[i]);
        }
    }
    for (int32_t k = 0; k < list->count; ++k) deleteclique(list->items[k]);
    list->freearray();
}

void DeleteCliqueList_bn(cliquelist* list) {
    if (!list) return;
    FreeCliqueList_bn(list);
    freemem_ut(list);
}

void FreeCliques_bn(clique* first) {
    if (!first) return;
    cliquelist* list = first->tree;
    if (ASSERT_GIVES_UP_SY(list)) return;
    DeleteCliqueList_bn(list);
}

void FreeCliqueIds_bn(bool start) {
    if (start) return;
    // The environment closes: the propagation's threads and kept work go with the numbers.
    StopTableThreads_bn();
    FreeRunKernelWork_bn();
    FreeMessageSchedule_bn();
    freemem_ut(releasednumbers);
    releasednumbers = nullptr;
    numreleased = capreleased = 0;
    nextcliquenumber = 0;
}

// ---- Fill-in ----

void FillInElimOrder_bn(const bndlist& order) {
    const int64_t inorder = NewUniqueLabel_bn();
    for (int32_t i = 0; i < order.count; ++i) {
        bnode* node = order.items[i];
        freefilllist(node);
        node->elimposn = i;
        node->label = inorder;
    }
    for (int32_t i = 0; i < order.count; ++i) {
        bnode* w = order.items[i];
        w->follow = w;
        w->followindex = i;
        for (int32_t k = 0; k < numneighbours(w); ++k) {
            bnode* x = w->neighbors.items[k];
            if (x->label != inorder || x->elimposn >= i) continue;
            while (x->followindex < i) {
                x->followindex = i;
                w->elimneighbors.add(x);
                x->elimneighbors.add(w);
                x = x->follow;
            }
            if (x->follow == x) x->follow = w;
        }
    }
    for (int32_t i = 0; i < order.count; ++i) order.items[i]->elimneighbors.trim(2);
}

// ---- Maximum cardinality search ----

namespace {
// One node's place in the buckets of equal weight: a doubly linked list of cell indices.
struct searchcell {
    int32_t next;
    int32_t prev;  // -1 at the head of its bucket
    bnode* node;
    int32_t weight;
};

struct buckets {
    int32_t* heads;
    searchcell* cells;

    void unlink(int32_t c) {
        searchcell& cell = cells[c];
        if (cell.prev >= 0) cells[cell.prev].next = cell.next;
        else heads[cell.weight] = cell.next;
        if (cell.next >= 0) cells[cell.next].prev = cell.prev;
    }
    void pushfront(int32_t c) {
        searchcell& cell = cells[c];
        cell.prev = -1;
        cell.next = heads[cell.weight];
        if (cell.next >= 0) cells[cell.next].prev = c;
        heads[cell.weight] = c;
    }
};
}  // namespace

rept* MaxCardinalitySearch_bn(const bndlist& nodes, bool usefill) {
    const int32_t n = nodes.count;
    if (n <= 0) return noaction_sy;
    const size_t cellbytes = sizeof(searchcell) * static_cast<size_t>(n);
    buckets b{static_cast<int32_t*>(trynewmem_ut(sizeof(int32_t) * static_cast<size_t>(n + 1))),
              static_cast<searchcell*>(trynewmem_ut(cellbytes))};
    if (!b.heads || !b.cells) {
        freemem_ut(b.heads);
        freemem_ut(b.cells);
        return NOMEMORY_SY(inferencereport::JuncTreeSearchMemory, static_cast<double>(cellbytes));
    }
    const int64_t inlist = NewUniqueLabel_bn();
    for (int32_t w = 0; w <= n; ++w) b.heads[w] = -1;
    for (int32_t i = 0; i < n; ++i) {
        bnode* node = nodes.items[i];
        node->index67 = -1;
        node->searchcell = i;
        node->label = inlist;
        b.cells[i] = searchcell{i + 1 < n ? i + 1 : -1, i - 1, node, 0};
    }
    b.heads[0] = 0;

    int32_t top = 0;
    for (int32_t i = 0; i < n; ++i) {
        int32_t w = std::min(top + 1, n);
        while (b.heads[w] < 0) --w;
        top = w;
        const int32_t c = b.heads[w];
        b.unlink(c);
        bnode* node = b.cells[c].node;
        node->index67 = i;
        const bndlist& adj = usefill ? node->elimneighbors : node->neighbors;
        for (int32_t k = 0; k < adj.count; ++k) {
            bnode* neigh = adj.items[k];
            if (neigh->label != inlist || neigh->index67 != -1) continue;
            const int32_t nc = neigh->searchcell;
            b.unlink(nc);
            if (b.cells[nc].weight < n) ++b.cells[nc].weight;
            b.pushfront(nc);
        }
    }
    freemem_ut(b.heads);
    freemem_ut(b.cells);
    return nullptr;
}

// ---- Cliques ----

cliquelist* BuildCliques_bn(const bndlist& ordered) {
    cliquelist* cliques = NewCliqueList_bn();
    for (int32_t k = 0; k < ordered.count; ++k) ordered.items[k]->cliquescratch = 0;
    bndlist madj;
    for (int32_t k = ordered.count - 1; k >= 0; --k) {
        bnode* p = ordered.items[k];
        if (p->index67 != k) {
            ASSERT_FAILED_SY("bnd->FIELD == bndp - bnds->begin()");
            break;
        }
        madj.clear();
        bnode* latest = nullptr;
        for (int32_t i = 0; i < numfill(p); ++i) {
            bnode* neigh = p->elimneighbors.items[i];
            if (neigh->index67 < 0 || neigh->index67 >= p->index67) continue;
            madj.add(neigh);
            if (!latest || neigh->index67 > latest->index67) latest = neigh;
        }
        const int32_t d = madj.count;
        if (latest) latest->cliquescratch = std::max(latest->cliquescratch, d - 1);
        if (numfill(p) == 0 || p->cliquescratch < d) {
            madj.add(p);
            std::stable_sort(madj.items, madj.items + madj.count, byelimposn);
            cliques->add(newclique(madj, cliques->count));
        }
    }
    madj.freearray();
    cliques->trim(2);
    std::reverse(cliques->items, cliques->items + cliques->count);
    return cliques;
}

void SortCliques_bn(cliquelist* cliques) {
    const int32_t n = cliques->count;
    if (n <= 1) return;
    int32_t* keys = newarray_ut<int32_t>(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c) {
        const clique* cliq = cliques->items[c];
        int32_t key = INT_MAX;
        for (int32_t d = 0; d < n; ++d) {
            if (d == c) continue;
            const clique* other = cliques->items[d];
            if (other->membs.count == 0) continue;
            const int64_t mark = label_all(other->membs, NewUniqueLabel_bn());
            for (int32_t m = cliq->membs.count - 1; m >= 0; --m) {
                const bnode* node = cliq->membs.items[m];
                if (node->label == mark) continue;
                if (node->elimposn < key && node->elimposn < other->membs.last()->elimposn)
                    key = node->elimposn;
                break;
            }
        }
        keys[c] = key;
    }
    // Sort positions by key, largest first; the clique pointers follow.
    int32_t* order = newarray_ut<int32_t>(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c) order[c] = c;
    std::sort(order, order + n, [keys](int32_t a, int32_t b) { return keys[a] > keys[b]; });
    clique** sorted = newarray_ut<clique*>(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c) sorted[c] = cliques->items[order[c]];
    for (int32_t c = 0; c < n; ++c) {
        cliques->items[c] = sorted[c];
        sorted[c]->index = c;
    }
    freemem_ut(sorted);
    freemem_ut(order);
    freemem_ut(keys);
}

// ---- Join tree ----

void LinkCliques(clique* cliq, clique* earlier, const bndlist& separator) {
    clique* sepset = newclique(separator, -1);
    clique* ends[2] = {cliq, earlier};
    for (clique* end : ends) {
        clique* other = end == cliq ? earlier : cliq;
        const int32_t at = end->neighs.count;
        growparallel(end->sepsets, end->sepsetcapacity, at, true);
        growparallel(end->sent, end->sentcapacity, at, false);
        end->neighs.add(other);
        end->sepsets[at] = sepset;
        end->sent[at] = 0;
    }
}

namespace {
// Whether every node carrying `mark` in its second label (`count` of them) is a member.
bool holdsall(const clique* cliq, int64_t mark, int32_t count) {
    int32_t found = 0;
    for (int32_t i = 0; i < cliq->membs.count; ++i)
        if (cliq->membs.items[i]->label2 == mark) ++found;
    return found == count;
}
}  // namespace

void BuildJoinTree_bn(cliquelist* cliques) {
    for (int32_t c = 0; c < cliques->count; ++c) cliques->items[c]->index = c;
    const int64_t seen = NewUniqueLabel_bn();
    // The cliques so far that hold each node, in order: a clique's neighbour is looked for
    // among the cliques of its separator's member in the fewest, not among all before it.
    std::unordered_map<const bnode*, std::vector<int32_t>> holders;
    bndlist separator;
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        separator.clear();
        for (int32_t i = 0; i < cliq->membs.count; ++i) {
            bnode* node = cliq->membs.items[i];
            if (node->label == seen) separator.add(node);
            else node->label = seen;
        }
        if (c > 0) {
            // The latest clique before this one that holds the whole separator.
            int32_t cliqn = -1;
            if (separator.count == 0) {
                cliqn = c - 1;
            } else {
                const std::vector<int32_t>* fewest = nullptr;
                for (int32_t i = 0; i < separator.count; ++i) {
                    const std::vector<int32_t>& held = holders[separator.items[i]];
                    if (!fewest || held.size() < fewest->size()) fewest = &held;
                }
                const int64_t mark = label2_all(separator, NewUniqueLabel_bn());
                for (auto e = fewest->rbegin(); e != fewest->rend() && cliqn < 0; ++e)
                    if (holdsall(cliques->items[*e], mark, separator.count)) cliqn = *e;
            }
            if (cliqn == -1) {
                ASSERT_FAILED_SY("cliqn != -1 || cliq->index == 0");
                break;
            }
            LinkCliques(cliq, cliques->items[cliqn], separator);
        }
        for (int32_t i = 0; i < cliq->membs.count; ++i) holders[cliq->membs.items[i]].push_back(c);
    }
    separator.freearray();
}

// ---- Home cliques ----

namespace {
bool familymarked(const bnode* node, int64_t mark) {
    for (int32_t i = 0; i < node->preds.count; ++i) {
        const bnode* parent = node->preds.items[i];
        if (parent->label != mark && parent->kind != CONSTANT_NODE) return false;
    }
    return true;
}

void offerhome(bnode* node, clique* cliq) {
    if (!node->homecliq || cliq->tablesize < node->homecliq->tablesize) node->homecliq = cliq;
}

// Depth first from the first clique: each decision member without a home takes the first
// clique that reaches it.
void assigndecisionhomes(cliquelist* cliques) {
    for (int32_t c = 0; c < cliques->count; ++c) cliques->items[c]->state = UNCHANGED_CS;
    cliquelist stack;
    stack.add(cliques->items[0]);
    cliques->items[0]->state = VISITED_CS;
    while (!stack.empty()) {
        clique* cliq = stack.items[--stack.count];
        for (int32_t i = 0; i < cliq->membs.count; ++i) {
            bnode* node = cliq->membs.items[i];
            if (node->kind == DECISION_NODE && !node->homecliq) node->homecliq = cliq;
        }
        for (int32_t i = cliq->neighs.count - 1; i >= 0; --i) {
            clique* neigh = cliq->neighs.items[i];
            if (neigh->state == VISITED_CS) continue;
            neigh->state = VISITED_CS;
            stack.add(neigh);
        }
    }
    stack.freearray();
}
// A decision's parents become what its home clique holds that is eliminated after it:
// all that is known when it is made. The edit is undoable and keeps the junction tree.
void informdecision(bnode* decision) {
    const clique* home = decision->homecliq;
    if (!home) return;
    bndlist parents;
    for (int32_t m = home->membs.count - 1; m >= 0 && home->membs.items[m] != decision; --m)
        parents.add(home->membs.items[m]);
    ChangeNodeParents_bn(decision, &parents, nullptr, false, NO_LINK_CHECK, NO_LINK_CHECK, true);
    parents.freearray();
}

}  // namespace

void AssignHomeCliques_bn(const bndlist& nodes, const bndlist& utilnodes, cliquelist* cliques) {
    if (!cliques || cliques->empty()) return;
    for (int32_t i = 0; i < nodes.count; ++i) nodes.items[i]->homecliq = nullptr;
    for (int32_t i = 0; i < utilnodes.count; ++i) utilnodes.items[i]->homecliq = nullptr;
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        const int64_t mark = label_all(cliq->membs, NewUniqueLabel_bn());
        for (int32_t i = 0; i < cliq->membs.count; ++i) {
            bnode* node = cliq->membs.items[i];
            if (node->kind != DECISION_NODE && familymarked(node, mark)) offerhome(node, cliq);
        }
        for (int32_t i = 0; i < utilnodes.count; ++i)
            if (familymarked(utilnodes.items[i], mark)) offerhome(utilnodes.items[i], cliq);
    }
    assigndecisionhomes(cliques);
    for (int32_t c = 0; c < cliques->count; ++c) cliques->items[c]->state = UNCHANGED_CS;
    for (int32_t i = 0; i < nodes.count; ++i)
        if (nodes.items[i]->kind == DECISION_NODE) informdecision(nodes.items[i]);
}

// ---- Lookups and sums ----

clique* SmallestCliqueWith_bn(const bndlist& nodes, const cliquelist* cliques) {
    if (!cliques) return nullptr;
    const int64_t mark = label_all(nodes, NewUniqueLabel_bn());
    clique* best = nullptr;
    double bestsize = std::numeric_limits<double>::max();
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        int32_t marked = 0;
        for (int32_t i = 0; i < cliq->membs.count; ++i)
            if (cliq->membs.items[i]->label == mark) ++marked;
        if (marked == nodes.count && cliq->tablesize < bestsize) {
            best = cliq;
            bestsize = cliq->tablesize;
        }
    }
    return best;
}

namespace {
// Sums a size over every clique and, once each, every sepset.
template <typename SizeOf> double sumsizes(const cliquelist* cliques, double* sepsetsum, SizeOf sizeof_) {
    double cliquepart = 0.0;
    double sepsetpart = 0.0;
    if (cliques) {
        for (int32_t c = 0; c < cliques->count; ++c) {
            const clique* cliq = cliques->items[c];
            cliquepart += sizeof_(cliq);
            for (int32_t i = 0; i < cliq->neighs.count; ++i)
                if (cliq->number < cliq->neighs.items[i]->number) sepsetpart += sizeof_(cliq->sepsets[i]);
        }
    }
    if (sepsetsum) *sepsetsum = sepsetpart;
    return cliquepart + sepsetpart;
}
}  // namespace

double SumCliqueSizes_bn(const cliquelist* cliques, double* sepsetsum) {
    return sumsizes(cliques, sepsetsum, [](const clique* cliq) { return cliq->tablesize; });
}

double SumFreeCliqueSizes_bn(const cliquelist* cliques) {
    return sumsizes(cliques, nullptr, [](const clique* cliq) { return FreeStateSpaceSize(cliq->membs); });
}

// ---- Report ----

namespace {
void reportclique(CharBuf& text, const clique* cliq) {
    const size_t linestart = text.size();
    text.appendf("%2d  [", static_cast<int>(cliq->index));
    for (int32_t i = 0; i < cliq->neighs.count; ++i)
        text.appendf(i + 1 < cliq->neighs.count ? "%d " : "%d", static_cast<int>(cliq->neighs.items[i]->index));
    text.push(']');
    char size[64];
    if (cliq->tablesize >= 2147483647.0) std::snprintf(size, sizeof size, "%g", cliq->tablesize);
    else std::snprintf(size, sizeof size, "%.0f", std::floor(cliq->tablesize));
    const long used = static_cast<long>(text.size() - linestart + std::strlen(size));
    const long blanks = std::clamp(25L - used, 1L, 80L);
    for (long b = 0; b < blanks; ++b) text.push(' ');
    text.append(size);
    text.append("  (");
    for (int32_t i = 0; i < cliq->membs.count; ++i) {
        const bnode* node = cliq->membs.items[i];
        if (i > 0) text.append(", ");
        if (node->homecliq == cliq) text.push('*');
        text.append(node->var.name ? node->var.name : "");
    }
    text.append(")\n");
}
}  // namespace

size_t ReportJunctionTree_bn(const cliquelist* cliques, char* buffer) {
    CharBuf text;
    text.append("Clique  [Joined To]  Size   Member nodes (* means home)\n");
    const int32_t n = cliques ? cliques->count : 0;
    for (int32_t c = 0; c < n; ++c) reportclique(text, cliques->items[c]);
    double sepsets = 0.0;
    const double total = SumCliqueSizes_bn(cliques, &sepsets);
    text.appendf("Sum of clique sizes = %g  (with sepsets = %g)\n", total - sepsets, total);
    const double free = SumFreeCliqueSizes_bn(cliques);
    if (free != total) text.appendf("(considering current findings = %g)\n", free);
    const size_t length = text.size();
    if (!buffer) return length + 1;
    if (length > 0) std::memcpy(buffer, text.begin, length);
    buffer[length] = '\0';
    return length;
}
