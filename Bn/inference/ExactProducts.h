// Products of tables that keep float's digits, for the road an update takes again where the
// usual one may have lost them. Each product is formed in double and scaled so that its
// largest cell is the road's top, the scale kept in the table's factor. Nets without
// decisions take a top far above 1, so that a table keeps relative values some 65 powers of
// ten deep with all their digits (cells near 1 keep 38); decision nets, whose utilities
// multiply the cells, keep 1. A product whose largest cell lies far below the most its
// factors could give lifts the table's smaller cells by as much: where the lifts into one
// table since it was filled could bring a cell from below the depth kept up to where it
// counts, the road notes lost digits, and the update reports the findings as it reports
// findings of probability 0 instead of answering them.
#pragma once

#include <algorithm>
#include <limits>

#include "NetModel/Potential.h"

struct clique;
struct cliquelist;

// Within its lifetime the updates take the exact road, which starts with no digits lost;
// `headroom`: the net has no decisions.
struct ExactProducts_bn {
    explicit ExactProducts_bn(bool headroom);
    ~ExactProducts_bn();
    ExactProducts_bn(const ExactProducts_bn&) = delete;
    ExactProducts_bn& operator=(const ExactProducts_bn&) = delete;
};
bool ExactProductsOn_bn();
// The largest cell products are scaled to: the road's top, 1 off the road.
double ExactTop_bn();
// A product (exact or not) lost digits since the exact road began, or since
// ForgetLostDigits_bn.
bool DigitsLost_bn();
void NoteDigitsLost_bn();
void ForgetLostDigits_bn();

// A product into the clique's table left its largest cell `lift` times the most its factors
// could give (at most 1); on the road the lifts into a table are multiplied together from its
// filling on (ResetProductLifts_bn). Lost digits are noted where they could count.
void NoteProductLift_bn(clique* cliq, double lift);
void ResetProductLifts_bn(clique* cliq);

// Every cell `each` visits becomes its product with the factor it is paired with, formed in
// double and scaled so that the largest is ExactTop_bn() (that scale goes into the table's
// factor). `each(visit)` calls visit(float& cell, double factor) for every cell that holds a
// number (not a marker, below 0). Returns the lift (1 for a product of zeros); a table whose
// cells all lay below float's normal range notes lost digits.
template <typename Each> double ScaleProducts_bn(Potential& table, Each&& each);

// The clique's table multiplied by `factor`, laid out over the table's nodes (a node the
// table lacks is taken at its state39), as ScaleProducts_bn makes products, its lift noted;
// with `ones` the table counts as all 1s, whatever its cells hold. False, with nothing
// changed, when the work table that lays the factor out can't be had.
bool MultiplyExactly_bn(clique* cliq, const Potential& factor, bool ones);

// After the exact road: every clique's table and every sepset's message scaled back to a
// largest cell of 1 (their true values unchanged), as the usual road's products expect.
void BringCellsToOne_bn(cliquelist* cliques);

template <typename Each> double ScaleProducts_bn(Potential& table, Each&& each) {
    double largest = 0, largestcell = 0, largestfactor = 0;
    each([&](float& cell, double factor) {
        largest = std::max(largest, cell * factor);
        largestcell = std::max(largestcell, static_cast<double>(cell));
        largestfactor = std::max(largestfactor, factor);
    });
    if (largestcell > 0 && largestcell < std::numeric_limits<float>::min()) NoteDigitsLost_bn();
    const double scale = largest > 0 ? largest / ExactTop_bn() : 1.0;
    each([&](float& cell, double factor) { cell = static_cast<float>(cell * factor / scale); });
    table.factor *= scale;
    return largest > 0 ? largest / (largestcell * largestfactor) : 1.0;
}
