// The sensitivity report. A discretised query with an infinite end gets a realistic bound
// for that end (asked, or the default without user interaction), which stands in the
// query's levels only while the report runs; defaults are made from finite levels alone.
#include "Bn/inference/SensitivityReport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/inference/InferenceReports.h"
#include "Bn/inference/Sensitivity.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Node.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/Waits.h"

namespace {

constexpr const char* DASHES = "-------------------------------------------------------------------------\n";

bool isinfinite(double level) {
    return level == INFINITY_DBL || level == NEG_INFINITY_DBL;
}

const char* nameof(const bnode* node) {
    return node->var.name ? node->var.name : "";
}

// ---- Bounds for infinite ends ----

// The levels of a discretised query; an end replaced by a bound goes back when the scope
// closes, bit for bit.
class BoundsKept {
  public:
    explicit BoundsKept(bnode* query) : var_(query->var) {}
    ~BoundsKept() {
        if (firstreplaced_) var_.levels[0] = first_;
        if (lastreplaced_) var_.levels[var_.numstates] = last_;
    }
    BoundsKept(const BoundsKept&) = delete;
    BoundsKept& operator=(const BoundsKept&) = delete;

    void ReplaceFirst(double bound) {
        first_ = var_.levels[0];
        firstreplaced_ = true;
        var_.levels[0] = bound;
    }
    void ReplaceLast(double bound) {
        last_ = var_.levels[var_.numstates];
        lastreplaced_ = true;
        var_.levels[var_.numstates] = bound;
    }

  private:
    Variable& var_;
    double first_ = 0;
    double last_ = 0;
    bool firstreplaced_ = false;
    bool lastreplaced_ = false;
};

bool ascending(const Variable& var) {
    return var.levels[0] < var.levels[var.numstates];
}

// The width of the interval with two finite ends nearest to the first end (or the last),
// signed as the levels run; 1 (or -1) when there is none.
double nearestwidth(const Variable& var, bool fromfirst) {
    const int32_t n = var.numstates;
    for (int32_t step = 0; step < n; ++step) {
        const int32_t t = fromfirst ? step : n - 1 - step;
        const double low = var.levels[t];
        const double high = var.levels[t + 1];
        if (!isinfinite(low) && !isinfinite(high)) return high - low;
    }
    return ascending(var) ? 1.0 : -1.0;
}

// The finite level nearest to the first end (or the last), or UNDEF_DBL.
double nearestlevel(const Variable& var, bool fromfirst) {
    const int32_t n = var.numstates;
    for (int32_t step = 0; step <= n; ++step) {
        const double level = var.levels[fromfirst ? step : n - step];
        if (!isinfinite(level)) return level;
    }
    return UNDEF_DBL;
}

// Two widths beyond the nearest finite level; -1 and 1 (as the levels run) without any.
double defaultbound(const Variable& var, bool first) {
    const double level = nearestlevel(var, first);
    const double sign = (first ? -1.0 : 1.0) * (ascending(var) ? 1.0 : -1.0);
    if (level == UNDEF_DBL) return sign;
    return level + (first ? -2.0 : 2.0) * nearestwidth(var, first);
}

// The bound for one end: the default without user interaction, else the answer; a cancel
// halts the report.
double askbound(const bnode* query, bool first) {
    const Variable& var = query->var;
    double bound = defaultbound(var, first);
    if (!QuestionsAsked_fc()) return bound;
    const bool lowerword = first == ascending(var);
    if (!AskNumber_fc(&bound, nullptr, NEG_INFINITY_DBL, INFINITY_DBL, false,
                      "Enter a realistic %s bound for the %s state of %s", lowerword ? "lower" : "upper",
                      first ? "first" : "last", nameof(query)))
        throwrept_sy(aborted_sy);
    return bound;
}

void replaceinfiniteends(bnode* query, BoundsKept& kept) {
    const Variable& var = query->var;
    if (var.discrete == DISCRETE || !var.HasReadableLevels() || var.numstates < 1) return;
    // Both answers are asked before either replaces its level, so each default is made from
    // the levels as they were.
    const bool first = isinfinite(var.levels[0]);
    const bool last = isinfinite(var.levels[var.numstates]);
    const double firstbound = first ? askbound(query, true) : 0;
    const double lastbound = last ? askbound(query, false) : 0;
    if (first) kept.ReplaceFirst(firstbound);
    if (last) kept.ReplaceLast(lastbound);
}

// ---- The measurer of the report ----

class ReportMeasurer {
  public:
    ReportMeasurer(bnode* query, const bndlist& nodes, int32_t flags) : sv_(NewSensv_bn(query, nodes, flags)) {}
    ~ReportMeasurer() { DeleteSensv_bn(sv_); }
    ReportMeasurer(const ReportMeasurer&) = delete;
    ReportMeasurer& operator=(const ReportMeasurer&) = delete;
    sensv* get() const { return sv_; }

  private:
    sensv* sv_;
};

int32_t reportflags(const bnode* query) {
    int32_t flags = BELIEF_SENSV | NODEVAR_SENSV | VARIANCE_SENSV | RANGE_SENSV;
    if (query->var.HasReadableLevels()) flags |= REAL_SENSV;
    if (query->var.discrete == DISCRETE) flags |= ENTROPY_SENSV;
    return flags;
}

double percent(double part, double whole) {
    return whole == 0 ? 0 : 100 * part / whole;
}

// ---- Detail sections ----

void rangeline(const char* label, double minimum, double current, double maximum, double variance) {
    ConsolePrintf_fc("  %-20.20s  %-10.4g  %-10.4g  %-10.4g  |  %-10.4g\n", label, minimum, current, maximum,
                     std::sqrt(variance));
}

void probabilityranges(sensv* sv, const bnode* query, const bnode* node) {
    ConsolePrintf_fc("%s%-20.20s  %-10s  %-10s  %-10s  |  %-10s\n", "\n  ", "Probability ranges:", "Min", "Current",
                     "Max", "RMS Change");
    for (intstate i = 0; i < query->var.numstates; ++i) {
        double variance = 0, minimum = 0, maximum = 0, current = 0;
        GetBeliefSens_bn(sv, node, i, &variance, &minimum, &maximum, &current);
        char label[STATE_LABEL_BUF_bn];
        rangeline(StateLabel_bn(i, query, label), minimum, current, maximum, variance);
    }
}

// The three summary lines, each when defined; the first opens with a blank line.
class SummaryLines {
  public:
    void Line(const char* format, double value, double whole) {
        if (value == UNDEF_DBL) return;
        ConsolePrintf_fc(format, prefix_, value, percent(value, whole));
        prefix_ = "  ";
    }

  private:
    const char* prefix_ = "\n  ";
};

void detailsection(sensv* sv, bnode* query, const bnode* node) {
    ConsolePrintf_fc("%s", DASHES);
    ConsolePrintf_fc("\nSensitivity of '%s' to findings at '%s':\n", nameof(query), nameof(node));
    probabilityranges(sv, query, node);
    SummaryLines lines;
    if (query->var.HasReadableLevels()) {
        double variance = 0, minimum = 0, maximum = 0, current = 0;
        GetRealSens_bn(sv, node, &variance, &minimum, &maximum, &current);
        ConsolePrintf_fc("\n");
        rangeline("Mean of Real Value:", minimum, current, maximum, variance);
        if (variance != UNDEF_DBL)
            lines.Line("%sVariance reduction = %.4g  (%.3g %%)\n", variance, GetRealVariance_bn(sv));
    }
    if (query->var.discrete == DISCRETE)
        lines.Line("%sEntropy reduction  = %.4g  (%.3g %%)\n", GetMutualInfoSens_bn(sv, node), GetEntropy_bn(sv));
    lines.Line("%sBelief Variance    = %.4g  (%.3g %%)\n", GetBeliefVarianceSens_bn(sv, node),
               GetBeliefVariance_bn(sv));
}

// ---- Summary table ----

void cell(const char* format, double value) {
    if (value == UNDEF_DBL)
        ConsolePrintf_fc("%-12s", "undef");
    else
        ConsolePrintf_fc(format, value);
}

// The names' column: 20 wide, wider by the longest name with a space after it, so that
// every name shows whole and the first number never joins it.
int namecolumn(const bndlist& nodes) {
    size_t width = 20;
    for (int32_t j = 0; j < nodes.count; ++j)
        if (nodes.items[j]) width = std::max(width, std::strlen(nameof(nodes.items[j])) + 1);
    return static_cast<int>(width);
}

void summarytable(sensv* sv, const bnode* query, const bndlist& sorted) {
    const bool levels = query->var.HasReadableLevels();
    const bool discrete = query->var.discrete == DISCRETE;
    const int names = namecolumn(sorted);
    ConsolePrintf_fc("\nSensitivity of '%s' due to a finding at another node:\n\n", nameof(query));
    ConsolePrintf_fc("%-*s%s%s%s\n", names, "Node", levels ? "Variance    " : "", discrete ? "Mutual      " : "",
                     "Variance of ");
    ConsolePrintf_fc("%-*s%s%s%s\n", names, "----", levels ? "Reduction   " : "", discrete ? "Info        " : "",
                     "Beliefs     ");
    for (int32_t j = 0; j < sorted.count; ++j) {
        const bnode* node = sorted.items[j];
        ConsolePrintf_fc("%-*s", names, nameof(node));
        if (levels) cell("%-12.4g", GetRealVarianceSens_bn(sv, node));
        if (discrete) cell("%-12.5f", GetMutualInfoSens_bn(sv, node));
        cell("%-12.7f", GetBeliefVarianceSens_bn(sv, node));
        ConsolePrintf_fc("\n");
    }
    ConsolePrintf_fc("\n");
}

void writereport(bnode* query, const bndlist& nodes) {
    BoundsKept bounds(query);
    replaceinfiniteends(query, bounds);
    const int32_t flags = reportflags(query);
    ReportMeasurer measurer(query, nodes, flags);
    sensv* sv = measurer.get();
    bndlist sorted;
    sorted.copy(nodes);
    try {
        SortBySens_bn(sv, &sorted, flags);
        for (int32_t j = 0; j < sorted.count; ++j) {
            bnode* node = sorted.items[j];
            if (node && !SensIsNil_bn(sv, node)) detailsection(sv, query, node);
        }
        ConsolePrintf_fc("%s", DASHES);
        if (sorted.count > 1) summarytable(sv, query, sorted);
    } catch (...) {
        sorted.freearray();
        throw;
    }
    sorted.freearray();
}

// The current wait of the computation, for the report's extent.
class SensitivityWaitScope {
  public:
    explicit SensitivityWaitScope(wait_fc* wait) { SetSensitivityWait_bn(wait); }
    ~SensitivityWaitScope() { SetSensitivityWait_bn(nullptr); }
    SensitivityWaitScope(const SensitivityWaitScope&) = delete;
    SensitivityWaitScope& operator=(const SensitivityWaitScope&) = delete;
};

}  // namespace

rept* WriteFindingSensitivity_bn(bnode* query, const bndlist& nodes, wait_fc* wait) {
    ASSERT_OR_RETURN_SY(query && query->innet, intfailure_sy);
    SensitivityWaitScope scope(wait);
    try {
        writereport(query, nodes);
    } catch (rept* report) {
        return report;
    }
    return nullptr;
}

rept* ReportFindingSensitivity_bn(bnode* query, const bndlist& nodes) {
    wait_fc wait;
    WaitF_fc(&wait, "finding sensitivity");
    ShowMessagesWindow_fc();
    rept* result = WriteFindingSensitivity_bn(query, nodes, &wait);
    EndWait_fc(&wait);
    if (result == aborted_sy || rept::hasflags(result, ABORTED_FLAG))
        result = showerror_sy(ERROR_SY(inferencereport::SensitivityHalted));
    return result;
}
