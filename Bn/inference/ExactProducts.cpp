// The exact road's products: in double, scaled to the road's top, their lifts watched.
#include "Bn/inference/ExactProducts.h"

#include "Basic/SpecialVals.h"
#include "Bn/inference/Clique.h"

namespace {
// The top of nets without decisions: sums of many such cells stay within float's range.
constexpr double HEADROOM_TOP = 0x1p90;
// A cell that lay below a table's depth may count for at most this share of its largest.
constexpr double NEGLIGIBLE = 1e-7;

int exactdepth = 0;
double top = 1.0;
bool digitslost = false;
}  // namespace

ExactProducts_bn::ExactProducts_bn(bool headroom) {
    if (exactdepth++ > 0) return;
    digitslost = false;
    top = headroom ? HEADROOM_TOP : 1.0;
}

ExactProducts_bn::~ExactProducts_bn() {
    if (--exactdepth == 0) top = 1.0;
}

bool ExactProductsOn_bn() {
    return exactdepth > 0;
}

double ExactTop_bn() {
    return top;
}

bool DigitsLost_bn() {
    return digitslost;
}

void NoteDigitsLost_bn() {
    digitslost = true;
}

void ForgetLostDigits_bn() {
    digitslost = false;
}

void ResetProductLifts_bn(clique* cliq) {
    cliq->productlift = 1.0;
}

void NoteProductLift_bn(clique* cliq, double lift) {
    // Off the road only the product itself is weighed; the update then takes the road.
    const double lifted = exactdepth > 0 ? (cliq->productlift *= lift) : lift;
    // The depth a table keeps with all its digits, below its largest cell.
    const double depth = std::numeric_limits<float>::min() / top;
    if (lifted < depth / NEGLIGIBLE) NoteDigitsLost_bn();
}

bool MultiplyExactly_bn(clique* cliq, const Potential& factor, bool ones) {
    Potential& table = cliq->probs;
    if (!table.IsAllocated() || !factor.IsAllocated()) return false;
    Potential laid;
    laid.InitPotOverNodes(table.nodes);
    laid.AllocPotTable(MAX_POT_CELLS);
    if (!laid.IsAllocated()) return false;
    laid.CopyFromPot(factor, nullptr);
    if (ones) table.FillPot(1.0f);
    float* cells = table.table;
    const float* by = laid.table;
    // A marker (below 0) in the factor marks the cell it multiplies, unless that is 0.
    for (int64_t i = 0; i < table.size; ++i)
        if (by[i] < 0 && cells[i] != 0) cells[i] = by[i];
    const double lift = ScaleProducts_bn(table, [&](auto&& visit) {
        for (int64_t i = 0; i < table.size; ++i)
            if (cells[i] >= 0 && by[i] >= 0) visit(cells[i], static_cast<double>(by[i]));
    });
    table.factor *= laid.factor;
    NoteProductLift_bn(cliq, lift);
    return true;
}

namespace {
void bringtoone(const clique* owner, Potential& pot) {
    if (!pot.IsAllocated() || owner->ones) return;
    float largest = 0;
    for (int64_t i = 0; i < pot.size; ++i) largest = std::max(largest, pot.table[i]);
    // Where the factor would leave double's range the cells stay as they are, holding the same
    // values (likelihoods near float's largest, read from a file, can take a table there).
    const double factor = pot.factor * largest;
    if (largest > 0 && largest != 1 && factor > 0 && factor < INFINITY_DBL) pot.SetPotFactor(factor);
}
}  // namespace

void BringCellsToOne_bn(cliquelist* cliques) {
    if (!cliques) return;
    for (int32_t c = 0; c < cliques->count; ++c) {
        clique* cliq = cliques->items[c];
        bringtoone(cliq, cliq->probs);
        for (int32_t i = 0; i < cliq->neighs.count; ++i) {
            clique* sepset = cliq->SepsetWith(i);
            if (cliq->neighs[i]->number > cliq->number) bringtoone(sepset, sepset->probs);
        }
    }
}
