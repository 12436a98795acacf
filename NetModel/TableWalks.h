// Walks over tables laid out on node lists: the translation of two node lists into the
// dimensions and strides of the process-wide walk state, and the copies, reorders, fills,
// maximisations and multiplexer tables built on it. The one TableMapWork keeps its maps
// between setups (lists of up to 256 nodes), so repeated walks allocate nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/MultiArray.h"
#include "NetModel/NodeList.h"

struct TableMapWork {
    int* posmap = nullptr;  // per node of the first list of the last setup
    int* revmap = nullptr;  // per node of its second list
    int numinner = 0;       // inner dimensions of the last setup
};

// The process's one work object, between module start and close.
extern TableMapWork* tablemapwork_bn;

TableMapWork* NewTableMapWork_bn();
void FreeTableMapWork_bn(TableMapWork* work);
// Makes the work object (start) or frees it with its maps and the walk arrays (close).
void InitMultiArray2_bn(bool start);

// Walk over B's nodes in B's order. Array 1 is the table over A: a node of B not in A has
// stride 0, a node of A not in B is fixed at its state39, which the returned byte offset
// carries. Array 2 is the contiguous table over B with `elsize` elements. `map` is A's
// positions in B, or null to compute them.
ptrdiff_t SetupSubTableStrides_bn(const bndlist& A, const bndlist& B, const int* map,
                                  size_t elsize);
// Walk over A's nodes: first those in B (in B's order), then the rest (in A's order), which
// are the work's numinner inner dimensions. Array 1 is the table over A; unless noarr2,
// array 2 is the table over B with inner stride 0 and B's nodes not in A fixed at their
// state39 (the returned byte offset). A given map is rewritten: each entry becomes the
// walk dimension of that node of A.
ptrdiff_t SetupTableMap_bn(TableMapWork* work, const bndlist& A, const bndlist& B, int* map,
                           size_t elsize, bool noarr2 = false);

void CopySubTable_bn(const void* probs1, const bndlist& A, void* probs2, const bndlist& B,
                     const int* map, size_t elsize);
// Makes the table over B from the table over A: a node of B not in A repeats the source
// along its states, a node of A not in B is taken at its state39. The trailing nodes the
// two layouts share are copied as one block per cell.
void ReorderTable_bn(const void* probs1, const bndlist& A, void* probs2, const bndlist& B,
                     const int* map, size_t elsize);
void ReorderFloatTable_bn(const float* probs1, const bndlist& A, float* probs2, const bndlist& B,
                          const int* map = nullptr);
// Sets to *value every cell of the table over A whose nodes not in B are at their state39;
// returns the number of cells set.
int FillSubTable_bn(void* table, const bndlist& A, const bndlist& B, const void* value,
                    size_t elsize);
// Maximises the table over A down to B: each cell of `maxima` (over B) gets the largest of
// its cells, and `maxsettings` numinner states per cell (A's nodes not in B, in A's order)
// at the first maximum. Either output may be null; both null does nothing.
void MaxOutTable_bn(const float* table, const bndlist& A, float* maxima, const bndlist& B,
                    indextype* maxsettings);
// The sums of the table over A onto each of its nodes, in one pass over the table: node
// j's sums go to sums[o_j .. o_j + its state count), o_j counting the states of the nodes
// before it. False, with nothing written, for more than 64 nodes or a node without states.
bool TableMarginals_bn(const float* table, const bndlist& A, double* sums);
// bnds are the address nodes addrs plus one data node per configuration of addrs: each
// entry of the function table over bnds becomes the state of the data node that the
// address configuration selects.
void MultiplexTable_bn(const bndlist& bnds, const bndlist& addrs, indextype* functable);
// The range test along node ofbndn: for every configuration of the other nodes, fn of the
// smallest and largest cells along it; false as soon as a result falls below lo or above
// hi. outmin and outmax (when given) receive the extremes of the results seen.
bool FuncRange_bn(const float* table, const bndlist& A, int ofbndn, double (*fn)(double, double),
                  double lo, double hi, double* outmin, double* outmax);
