// Finding texts for case files and reports. The two differ only in how a state is named
// (its name or "#" number in a case file, its label in a report), in how numbers are
// written (a case file needs the text to read back as exactly the number written) and in
// what stands for no finding.
#include "Bn/io/CaseText.h"

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/OutChan.h"
#include "Basic/SpecialVals.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "Bn/core/EnvironSettings.h"

namespace {

// Room made before each number, as the texts grow by it.
constexpr size_t NUMBER_ROOM = 29;
// Significant digits that always read back exactly: a float, a double.
constexpr int FLOAT_DIGITS = 9;
constexpr int DOUBLE_DIGITS = 17;
// Significant digits of "%g".
constexpr int SHORT_DIGITS = 6;

enum class TextUse { CASE_FILE, REPORT };

bool ismarker(const float* vector) {
    return static_cast<const void*>(vector) == NADDR ||
           static_cast<const void*>(vector) == UNDEF_PTR;
}

bool readsback(const char* text, double x, bool isfloat) {
    char* end = nullptr;
    const double read = strtodbl_ut(text, &end, 10);
    return isfloat ? static_cast<float>(read) == static_cast<float>(x) : read == x;
}

// x as "%g" writes it; in a case file with just as many more digits as make the text read
// back as x (as a float when `isfloat`), so that a value or an interval end is not moved.
void appendnumber(CharBuf* out, double x, bool isfloat, TextUse use) {
    char text[40];
    int digits = SHORT_DIGITS;
    formatc_sy(text, sizeof text, "%.*g", digits, x);
    const int most = isfloat ? FLOAT_DIGITS : DOUBLE_DIGITS;
    while (use == TextUse::CASE_FILE && digits < most && !readsback(text, x, isfloat))
        formatc_sy(text, sizeof text, "%.*g", ++digits, x);
    if (!out->reserve(NUMBER_ROOM)) return;
    out->append(text);
}

void appendstate(CharBuf* out, const bnode* node, intstate st, TextUse use) {
    if (use == TextUse::CASE_FILE) {
        char buffer[STATE_NUM_BUF_bn];
        out->append(StateNumText_bn(st, node->var.states, buffer));
    } else {
        char buffer[STATE_LABEL_BUF_bn];
        out->append(StateLabel_bn(st, node, buffer));
    }
}

// True when the vector is one run of entries 1 from *first to *last, 0 elsewhere.
bool onerun(const float* vector, int32_t n, int32_t* first, int32_t* last) {
    int32_t i = 0;
    while (i < n && vector[i] == 0)
        ++i;
    *first = i;
    while (i < n && vector[i] == 1.0f)
        ++i;
    if (i == *first) return false;
    *last = i - 1;
    while (i < n && vector[i] == 0)
        ++i;
    return i == n;
}

// The run's ends that are not the node's own: ">" the lowest state in it, "<" the highest;
// a discretised continuous node writes the thresholds that bound the run instead.
void appendinterval(CharBuf* out, const bnode* node, int32_t first, int32_t last, TextUse use) {
    const Variable& var = node->var;
    const bool bythresholds = var.discrete == CONTINUOUS && var.HasReadableLevels();
    if (first != 0) {
        out->push('>');
        if (bythresholds)
            appendnumber(out, var.levels[first], false, use);
        else
            appendstate(out, node, first, use);
    }
    if (last != var.numstates - 1) {
        out->push('<');
        if (bythresholds)
            appendnumber(out, var.levels[last + 1], false, use);
        else
            appendstate(out, node, last, use);
    }
}

// "(state entry, ...)": the states the likelihood allows, each with its entry unless 1;
// when most entries are 1, "~" and the states it excludes or weakens, each with its entry
// unless 0.
void appendentries(CharBuf* out, const bnode* node, const float* likelihood, TextUse use) {
    const int32_t n = node->var.numstates;
    int32_t ones = 0;
    for (int32_t i = 0; i < n; ++i)
        if (likelihood[i] == 1.0f) ++ones;
    const bool weakened = ones > n / 2;
    const float left = weakened ? 1.0f : 0.0f; // entries that are not listed
    const float bare = weakened ? 0.0f : 1.0f; // entries listed without their number
    if (weakened) out->push('~');
    out->push('(');
    bool first = true;
    for (int32_t i = 0; i < n; ++i) {
        const float entry = likelihood[i];
        if (entry == left) continue;
        if (!first) out->append(", ");
        first = false;
        appendstate(out, node, i, use);
        if (entry == bare) continue;
        out->push(' ');
        appendnumber(out, entry, true, use);
    }
    out->push(')');
}

void appendlikelihood(CharBuf* out, const bnode* node, const float* likelihood, TextUse use) {
    const Variable& var = node->var;
    int32_t first = 0, last = 0;
    if (var.measure >= ORDINAL && onerun(likelihood, var.numstates, &first, &last))
        appendinterval(out, node, first, last, use);
    else
        appendentries(out, node, likelihood, use);
}

// Appends the finding's text; false when the node has none.
bool appendfinding(const bnode* node, CharBuf* out, TextUse use) {
    const Value& finding = node->finding;
    const intstate st = finding.state;
    if (node->var.discrete == CONTINUOUS && finding.value != UNDEF_DBL) {
        appendnumber(out, finding.value, false, use);
        return true;
    }
    if (st >= 0) {
        if (st >= node->var.numstates) {
            ASSERT_SY(st < node->var.numstates);
            return true;
        }
        appendstate(out, node, st, use);
        return true;
    }
    const float* likelihood = finding.likelihood;
    if (likelihood && !ismarker(likelihood) && st == UNDEF_STATE && node->var.numstates > 0) {
        appendlikelihood(out, node, likelihood, use);
        return true;
    }
    return false;
}

} // namespace

void FindingToCaseText_bn(const bnode* node, CharBuf* buffer) {
    if (!appendfinding(node, buffer, TextUse::CASE_FILE) && MissingDataChar_pz)
        buffer->push(MissingDataChar_pz);
}

void FindingToText_bn(const bnode* node, CharBuf* buffer, const char* none) {
    if (!appendfinding(node, buffer, TextUse::REPORT)) buffer->append(none);
}
