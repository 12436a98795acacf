// Clique and sepset tables over the uninstantiated members. A potential here always lists
// the uninstantiated subset of its clique's members in member order; dropping a node keeps
// the slice at its observed state, so a state finding shrinks every table it touches.
#include "Bn/CliqueTables.h"

#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Bn/BNMultiArray1.h"
#include "Bn/Node.h"
#include "Bn/potential0.h"

namespace {
const char* const SOURCE = "Bn/CliqueTables";

// Node names of a table in -2009 reports stop after this many characters.
constexpr size_t MAX_NAMES_TEXT = 100;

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

// Takes `list` as the potential's own node list, without a table.
void installnodes(Potential& pot, bndlist& list) {
    pot.FreePot();
    pot.nodes = list;
    list = bndlist();
    pot.size = PotTableSize(pot.nodes);
}

void namestext(const bndlist& list, char* buffer) {
    size_t length = 0;
    buffer[0] = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const char* name = list.items[i]->var.name ? list.items[i]->var.name : "";
        const size_t need = std::strlen(name) + (i > 0 ? 1 : 0);
        if (length + need > MAX_NAMES_TEXT) break;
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
    pot.AllocPotTable();
    if (pot.IsAllocated()) return nullptr;
    char names[MAX_NAMES_TEXT + 1];
    namestext(pot.nodes, names);
    return nomemory_sy(-2009, sizeof(float) * FreeStateSpaceSize(pot.nodes),
                       "for a table over nodes: %s", names);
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
    smaller.AllocPotTable();
    if (!smaller.IsAllocated()) return -2;
    for (int32_t i = 0; i < pot.nodes.count; ++i) {
        bnode* node = pot.nodes.items[i];
        if (IsInstantiated_bn(node)) node->state39 = node->calcval.state;
    }
    smaller.CopyFromPot(pot, nullptr);
    SwapPot(pot, smaller);
    return 0;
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
