// Testing a net with cases and its report. The net's findings on the nodes the file names
// are removed for the run, each case's values replace them per case, and at the end those
// nodes have none and the beliefs are updated again; auto-update is restored on every exit.
#include "Bn/io/NetTest.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/ArrayNum.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/FindingOps.h"
#include "Bn/evidence/Findings.h"
#include "Bn/evidence/WholeCase.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/FaceServices.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"
#include "Face/Waits.h"

// Scores a compiled net against the cases of a file and prints, per test node, how well its
// beliefs foretold the recorded states. RunNetTest_bn drives it: NewNetTest_bn sets up zeroed
// totals, TestNetWithCaseFile_bn enters each case without the test nodes' own values, updates
// beliefs and hands them to AddTestCase_bn, and ReportNodeTest_bn prints what has gathered. The
// nodeteststats records carry everything between these steps, stats[i] belonging to
// testnodes.nth(i). These bin edges tie the two halves together: TestBinOf_bn files a belief by
// them, and the tables print them back as percentages.
const double TEST_BIN_EDGES_bn[NUM_TEST_BINS + 1] = {
    0,   0.00001, 0.00002, 0.00005, 0.0001, 0.0002, 0.0005, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.15,
    0.2, 0.3,     0.4,     0.5,     0.6,    0.7,    0.8,    0.85,  0.9,   0.95,  0.98, 0.99, 0.995, 0.999, 1};

namespace {

const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// Asks for at least one element, so the size passed to newmem_ut is never zero. The caller owns
// the block and releases it with freemem_ut, as freestats does.
double* zeroes(int32_t n) {
    double* block = static_cast<double*>(newmem_ut(sizeof(double) * static_cast<size_t>(std::max(n, 1))));
    std::fill(block, block + std::max(n, 1), 0.0);
    return block;
}

// Frees the arrays but leaves the scalar totals alone. The cleared pointers mean the record needs
// InitTestStats_bn before it can take cases again.
void freestats(nodeteststats* stats) {
    freemem_ut(stats->confusion);
    freemem_ut(stats->actualbins);
    freemem_ut(stats->predictedbins);
    stats->confusion = stats->actualbins = stats->predictedbins = nullptr;
}

// ---- Report text ----

std::string repeat(char c, int n) { return std::string(static_cast<size_t>(std::clamp(n, 0, 80)), c); }

// Index n, one past the last state, names the pooled row that ReportNodeTest_bn adds to the bin
// arrays. Returning a string copies the label out of the local buffer.
std::string label(const bnode* node, int32_t s, int32_t n) {
    if (s == n) return "Total";
    char buffer[64];
    return StateLabel_bn(s, node, buffer);
}

// An empty group gives 0 here, whereas share gives 1. The choice shows in the output: with no
// cases in a range, the surprise percentage is 0.
double ratio(double a, double b) { return b == 0 ? 0 : a / b; }

// A weight printed by "%d": cut toward zero, and held to the int range first so that no
// multiplicity, however large, makes the conversion undefined.
int printedweight(double w) {
    // NaN is the one value unequal to itself. Clamping would not remove it, so it is turned into 0
    // before the cast. Otherwise 2.9 prints as 2, and 3e9 as 2147483647.
    if (!(w == w)) return 0;
    return static_cast<int>(std::clamp(w, double(INT_MIN), double(INT_MAX)));
}

void printheading(const bnode* node) {
    ConsolePrintf_fc("\nFor %s:", nameof(node));
    if (node->title && *node->title) {
        // At most 30 characters are looked at and copied. Blanks of any kind and underscores
        // become plain spaces, so a title with line breaks stays on the heading line.
        std::string title(node->title, strnlen(node->title, 30));
        for (char& c : title)
            if (std::isspace(static_cast<unsigned char>(c)) || c == '_') c = ' ';
        ConsolePrintf_fc("       %.30s\n", title.c_str());
    } else {
        ConsolePrintf_fc("\n");
    }
    // The 4 is the length of "For ", so the rule spans that and the name, up to the 80 characters
    // repeat allows.
    ConsolePrintf_fc("%s\n", repeat('-', int(4 + std::strlen(nameof(node)))).c_str());
}

void printconfusion(const bnode* node, const nodeteststats& st) {
    const int32_t n = st.numstates;
    // The dots centre "Predicted" over n columns of 8 characters. With n = 3, first is 7 and
    // second is 6; with the 2 leading blanks and the 9 letters that makes 24, which is 3 * 8. For
    // one state both come out as 0.
    const int first = std::max(0, (8 * n - 10) / 2);
    const int second = std::max(0, 8 * n - 11 - first);
    ConsolePrintf_fc("\nConfusion:\n  %sPredicted%s\n", repeat('.', first).c_str(), repeat('.', second).c_str());
    for (int32_t s = 0; s < n; ++s) ConsolePrintf_fc("  %6.6s", label(node, s, n).c_str());
    ConsolePrintf_fc("    Actual\n");
    for (int32_t s = 0; s < n; ++s) ConsolePrintf_fc("  ------");
    ConsolePrintf_fc("    ------\n");
    for (int32_t a = 0; a < n; ++a) {
        // Rows are actual states and columns predicted ones, matching the a * n + k index
        // AddTestCase_bn uses.
        for (int32_t k = 0; k < n; ++k) ConsolePrintf_fc("  %6d", printedweight(st.confusion[a * n + k]));
        ConsolePrintf_fc("    %s\n", label(node, a, n).c_str());
    }
}

// Divides by the total weight, so it relies on ReportNodeTest_bn having returned early when that
// is 0. The logarithmic loss is tested for infinity first and printed as a word.
void printscores(const nodeteststats& st) {
    ConsolePrintf_fc("\nError rate = %.4g%%\n", st.errors * 100 / st.total);
    ConsolePrintf_fc("\nScoring Rule Results:\n");
    if (st.logloss == INFINITY_DBL)
        ConsolePrintf_fc("  Logarithmic loss = INFINITY\n");
    else
        ConsolePrintf_fc("  Logarithmic loss = %.4g\n", st.logloss / st.total);
    ConsolePrintf_fc("  Quadratic loss   = %.4g\n", st.quadloss / st.total);
    ConsolePrintf_fc("  Spherical payoff = %.4g\n", st.spherical / st.total);
}

// Pads `line` with blanks to `offset` characters past `start` (a run of 0..80).
void padto(std::string& line, size_t start, int offset) {
    const int have = static_cast<int>(line.size() - start);
    line += repeat(' ', offset - have);
}

void printcalibration(const bnode* node, const nodeteststats& st) {
    ConsolePrintf_fc("\nCalibration:\n");
    // Adjacent bins are merged until they hold this much weight, so that a percentage does not
    // rest on a handful of cases. A total of 400 asks for 40 per group; below about 56 the floor
    // of 15 applies.
    const double step = std::max(15.0, 2 * std::sqrt(st.total));
    const int32_t n = st.numstates, bins = st.numbins;
    for (int32_t s = 0; s <= n; ++s) {
        char head[32];
        std::snprintf(head, sizeof head, "  %-10.10s ", label(node, s, n).c_str());
        std::string line = head;
        size_t start = line.size();
        double c = 0, a = 0, lower = 0;
        for (int32_t b = 0; b < bins; ++b) {
            c += st.predictedbins[s * bins + b];
            a += st.actualbins[s * bins + b];
            // The last bin closes whatever group is pending, even a light one, unless it is empty.
            // That also keeps the division by c below from meeting a zero.
            if (!(c >= step || (b == bins - 1 && c != 0))) continue;
            // Each group normally takes 17 characters, so the line wraps once ten of them (170)
            // stand on it. The continuation is indented by the 13 characters of the state heading.
            if (line.size() - start > 162) {
                line += "\n  " + std::string(10, ' ') + " ";
                start = line.size();
            }
            const size_t group = line.size();
            char text[64];
            std::snprintf(text, sizeof text, "%g-%g:", lower * 100, TEST_BIN_EDGES_bn[b + 1] * 100);
            line += text;
            padto(line, group, 10);
            // The observed frequency: of the weight whose belief in the state fell in this range,
            // the percentage where the state was the actual one. A well calibrated node gives a
            // figure inside the printed range.
            std::snprintf(text, sizeof text, "%.3g", a / c * 100);
            line += text;
            padto(line, group, 15);
            line += "|";
            padto(line, group, 17);  // a column of 17 characters, "|" the 16th
            // The next group starts at this upper edge, so printed ranges join without gaps even
            // where empty bins were merged.
            lower = TEST_BIN_EDGES_bn[b + 1];
            c = a = 0;
        }
        ConsolePrintf_fc("%s\n", line.c_str());
    }
}

void printsurprised(const bnode* node, const nodeteststats& st) {
    ConsolePrintf_fc("\nTimes Surprised (percentage):\n");
    ConsolePrintf_fc("               .................Predicted Probability....................\n");
    ConsolePrintf_fc("  State        < 1%%             < 10%%             > 90%%             > 99%%\n");
    ConsolePrintf_fc("  -----        ----             -----             -----             -----\n");
    const int32_t n = st.numstates, bins = st.numbins;
    for (int32_t s = 0; s <= n; ++s) {
        double N[4] = {0, 0, 0, 0}, A[4] = {0, 0, 0, 0};
        for (int32_t b = 0; b < bins; ++b) {
            const double p = st.predictedbins[s * bins + b], a = st.actualbins[s * bins + b];
            const double low = TEST_BIN_EDGES_bn[b], high = TEST_BIN_EDGES_bn[b + 1];
            // The ranges are cumulative: a bin below 1% also counts below 10%. The limits must be
            // edges of the bin table, since a bin straddling one would be left out of that range.
            if (high <= 0.01) N[0] += p, A[0] += a;
            if (high <= 0.1) N[1] += p, A[1] += a;
            if (low >= 0.9) N[2] += p, A[2] += a;
            if (low >= 0.99) N[3] += p, A[3] += a;
        }
        char head[32];
        std::snprintf(head, sizeof head, "  %-10.10s", label(node, s, n).c_str());
        std::string line;
        const int targets[4] = {0, 17, 35, 53};
        for (int k = 0; k < 4; ++k) {
            // For low beliefs the surprise is that the state occurred, so A is counted; for high
            // beliefs it is that the state did not, so N - A is. With 50 cases above 90% of which
            // 46 came true, 4 are surprises, printed as 8.00 (4/50).
            const double num = k < 2 ? A[k] : N[k] - A[k];
            if (k > 0) line += repeat(' ', targets[k] - static_cast<int>(line.size()));
            char text[64];
            std::snprintf(text, sizeof text, " %6.2f (%d/%d)", ratio(num, N[k]) * 100, printedweight(num),
                          printedweight(N[k]));
            line += text;
        }
        ConsolePrintf_fc("%s%s\n", head, line.c_str());
    }
}

void printpercent(double value, bool last) {
    const double pct = value * 100;
    // Two decimals would round 99.996 up to 100.00 and hide that it is not quite certain, so
    // values between 99.9 and 100 get seven significant digits.
    ConsolePrintf_fc(pct > 99.9 && pct < 100 ? " %13.7g" : " %13.2f", pct);
    if (last) ConsolePrintf_fc("\n");
}

// An empty denominator counts as a perfect share. At the top cutoff nothing is predicted positive,
// and the predictive value then prints as 100.
double share(double a, double b) { return b == 0 ? 1 : a / b; }

// Treats state 0 as the positive outcome and state 1 as the negative, and so reads just those two
// rows; ReportNodeTest_bn calls it for two-state nodes alone. A case is predicted positive when
// its belief in state 0 lies in a bin above the cutoff.
void printquality(const nodeteststats& st) {
    ConsolePrintf_fc("\nQuality of Test:\n");
    ConsolePrintf_fc("  Cutoff   Sensitivity   Specificity    Predictive   Predict-Neg\n");
    const int32_t bins = st.numbins;
    const double step = std::max(8.0, 0.3 * std::sqrt(st.total));
    double P = 0, N = 0;
    for (int32_t b = 0; b < bins; ++b) P += st.actualbins[0 * bins + b], N += st.actualbins[1 * bins + b];
    const double T = P + N;
    // The sweep starts at cutoff 0, where every case is predicted positive: TP is all the actual
    // positives and PP the whole weight. Each later step takes one bin away from both.
    double TP = P, PP = T, lastTP = TP, lastPP = PP;
    for (int32_t j = -1; j < bins; ++j) {
        if (j >= 0) {
            TP -= st.actualbins[0 * bins + j];
            PP -= st.predictedbins[0 * bins + j];
        }
        const double cutoff = TEST_BIN_EDGES_bn[j + 1];
        // The first and last cutoffs are printed regardless. Between them a row needs TP or PP to
        // have dropped by the step since the last printed row and the other to have moved too, so
        // near-identical rows are left out.
        const bool print = j == -1 || j == bins - 1 || (lastTP - TP >= step && PP != lastPP) ||
                           (lastPP - PP >= step && TP != lastTP);
        if (!print) continue;
        // PP - TP is the false positives, and the remaining actual negatives are true ones. With P
        // = 30, N = 70, PP = 40 and TP = 25, there are 15 false positives and TN is 55, giving
        // sensitivity 83.33, specificity 78.57, predictive 62.50 and predict-neg 55/60 = 91.67.
        const double TN = N - (PP - TP);
        ConsolePrintf_fc("%8g", cutoff * 100);
        printpercent(share(TP, P), false);
        printpercent(share(TN, N), false);
        printpercent(share(TP, PP), false);
        printpercent(share(TN, T - PP), true);
        lastTP = TP;
        lastPP = PP;
    }
}

// For each state, shows what percentage of the cases actually in it had a belief in the bins above
// each cutoff. The figure starts at 100 for cutoff 0 and falls as bins are taken away, or stays 0
// when the state never occurred.
void printsensitivity(const bnode* node, const nodeteststats& st) {
    ConsolePrintf_fc("\nSensitivity of Test:\n");
    const int32_t n = st.numstates, bins = st.numbins;
    const double step = std::max(8.0, 0.3 * std::sqrt(st.total));
    for (int32_t s = 0; s < n; ++s) {
        char head[32];
        std::snprintf(head, sizeof head, "  %-10.10s ", label(node, s, n).c_str());
        std::string line = head;
        size_t start = line.size();
        double D = 0;
        for (int32_t b = 0; b < bins; ++b) D += st.actualbins[s * bins + b];
        double F = D, lastF = D;
        for (int32_t j = -1; j < bins; ++j) {
            if (j >= 0) F -= st.actualbins[s * bins + j];
            // Intermediate cutoffs are printed once enough weight has gone since the last printed
            // one: 15 for a total of 2500, and 8 for small totals.
            if (!(j == -1 || j == bins - 1 || lastF - F >= step)) continue;
            // Columns are normally 15 characters wide, so eleven of them (165) fill a line.
            if (line.size() - start > 164) {
                line += "\n  " + std::string(10, ' ') + " ";
                start = line.size();
            }
            const size_t column = line.size();
            char text[64];
            std::snprintf(text, sizeof text, "%g ", TEST_BIN_EDGES_bn[j + 1] * 100);
            line += text;
            padto(line, column, 6);
            std::snprintf(text, sizeof text, "%.3g", ratio(F, D) * 100);
            line += text;
            padto(line, column, 13);
            line += "|";
            padto(line, column, 15);  // a column of 15 characters, "|" the 14th
            lastF = F;
        }
        ConsolePrintf_fc("%s\n", line.c_str());
    }
}

}  // namespace

// The closing edge 1 is not among the entries searched, and the clamp holds the result to a valid
// bin, so callers can index a row with it unchecked.
int32_t TestBinOf_bn(double p) {
    const int32_t b = bsearchdbl_ut(p, TEST_BIN_EDGES_bn, NUM_TEST_BINS);
    return std::clamp(b, 0, NUM_TEST_BINS - 1);
}

// The bin arrays have one row more than the node has states, for the pooled "Total" row. Existing
// pointers are overwritten without being freed, so the record must be new or already released.
void InitTestStats_bn(const bnode* node, nodeteststats* stats) {
    const int32_t n = node->var.numstates;
    stats->numstates = n;
    stats->numbins = NUM_TEST_BINS;
    stats->confusion = zeroes(n * n);
    stats->actualbins = zeroes((n + 1) * NUM_TEST_BINS);
    stats->predictedbins = zeroes((n + 1) * NUM_TEST_BINS);
    stats->total = stats->errors = stats->logloss = stats->quadloss = stats->spherical = 0;
}

// Gives NULL silently for an empty list and with an error message for a net with decision nodes.
// The net is taken from the first node, so the nodes must all belong to it. The caller releases
// the result with FreeNetTest_bn.
nettest* NewNetTest_bn(const bndlist& testnodes, const bndlist* extra) {
    if (testnodes.empty()) return nullptr;
    bnet* net = testnodes.nth(0)->innet;
    if (HasDecisionNodes_bn(net)) {
        showerror_sy(ERROR_SY(netfilereport::TestDecisionNet), net->name ? net->name : "");
        return nullptr;
    }
    nettest* test = new (newmem_ut(sizeof(nettest))) nettest();
    for (int32_t i = 0; i < testnodes.num(); ++i) {
        test->testnodes.add(testnodes.nth(i));
        // Test nodes are themselves unobserved: their case values serve as the answers to compare
        // with and must not reach the net as findings.
        test->unobserved.add(testnodes.nth(i));
    }
    if (extra)
        for (int32_t i = 0; i < extra->num(); ++i) {
            bnode* node = extra->nth(i);
            // The end is worked out anew for each node because add changes the list, so a node
            // repeated in extra is also caught.
            bnode** end = test->unobserved.items + test->unobserved.count;
            if (std::find(test->unobserved.items, end, node) == end) test->unobserved.add(node);
        }
    test->numstats = testnodes.num();
    test->stats = static_cast<nodeteststats*>(newmem_ut(sizeof(nodeteststats) * size_t(test->numstats)));
    for (int32_t i = 0; i < test->numstats; ++i) {
        // newmem_ut hands back raw memory, so each record is constructed in place before its
        // fields are set.
        new (&test->stats[i]) nodeteststats();
        InitTestStats_bn(testnodes.nth(i), &test->stats[i]);
    }
    return test;
}

// Accepts NULL. The arrays inside the records go before the block that holds them, and the
// explicit destructor call pairs with the placement new in NewNetTest_bn. The nodes themselves are
// not freed.
void FreeNetTest_bn(nettest* test) {
    if (!test) return;
    test->type = 1;
    for (int32_t i = 0; i < test->numstats; ++i) freestats(&test->stats[i]);
    freemem_ut(test->stats);
    test->testnodes.freearray();
    test->unobserved.freearray();
    test->~nettest();
    freemem_ut(test);
}

// Adds one case of weight w, reading the beliefs the net holds now, so they must have been updated
// for this case and without its value for this node.
void AddTestCase_bn(const bnode* node, double w, nodeteststats* st, const Value& value) {
    const intstate a = value.state;
    const int32_t n = st->numstates;
    // A case with no definite state for the node, or a node without beliefs, leaves every total
    // untouched, so total covers just the cases scored.
    if (a < 0 || a >= n || !node->belief) return;
    const float* P = node->belief;
    const auto k = static_cast<int32_t>(argmaxfloat_ut(P, n));
    st->confusion[a * n + k] += w;
    st->total += w;
    if (a != k) st->errors += w;
    long double Q = 0;
    for (int32_t s = 0; s < n; ++s) {
        const int32_t bin = TestBinOf_bn(P[s]);
        // Each state's belief is binned, but only the actual state also enters actualbins. Both
        // hold case weight, not summed probability. With beliefs 0.7, 0.2 and 0.1, a case adds w
        // to three predicted bins and to one actual bin.
        st->predictedbins[s * st->numbins + bin] += w;
        if (s == a) st->actualbins[s * st->numbins + bin] += w;
        Q += static_cast<long double>(P[s]) * P[s];
    }
    // One case whose actual state had belief 0 makes the loss infinite, and it stays so for the
    // rest of the run.
    if (st->logloss != INFINITY_DBL) st->logloss = P[a] > 0 ? st->logloss + w * -std::log(double(P[a])) : INFINITY_DBL;
    // With beliefs 0.7, 0.2 and 0.1 and the first state actual, Q is 0.54: the quadratic loss is 1
    // - 1.4 + 0.54 = 0.14, the spherical payoff 0.7 / sqrt(0.54), about 0.953, and the logarithmic
    // loss about 0.357.
    st->quadloss += w * (1 - 2 * double(P[a]) + double(Q));
    if (Q > 0) st->spherical += w * double(P[a]) / std::sqrt(double(Q));
}

void ReportNodeTest_bn(const bnode* node, nodeteststats* st) {
    printheading(node);
    if (st->total == 0) {
        ConsolePrintf_fc("\nNo applicable cases\n");
        return;
    }
    printconfusion(node, *st);
    printscores(*st);
    const int32_t n = st->numstates, bins = st->numbins;
    for (int32_t b = 0; b < bins; ++b) {
        // The pooled row is rebuilt from zero, so reporting twice does not double it. It must be
        // ready before the calibration and surprise tables, which read it as row n.
        st->actualbins[n * bins + b] = st->predictedbins[n * bins + b] = 0;
        for (int32_t s = 0; s < n; ++s) {
            st->actualbins[n * bins + b] += st->actualbins[s * bins + b];
            st->predictedbins[n * bins + b] += st->predictedbins[s * bins + b];
        }
    }
    printcalibration(node, *st);
    printsurprised(node, *st);
    if (n == 2)
        printquality(*st);
    else
        printsensitivity(node, *st);
    ConsolePrintf_fc("\n%s\n", std::string(79, '-').c_str());
}

namespace {

bool member(const bndlist& list, const bnode* node) {
    return std::find(list.items, list.items + list.count, node) != list.items + list.count;
}

}  // namespace

// Returns NULL when the run went through, aborted_sy when the user stopped it, or another report
// on failure. Totals add to those already in `test`, so a second file can extend the same test.
rept* TestNetWithCaseFile_bn(nettest* test, filespec* fs, wait_fc* wait) {
    if (test->testnodes.empty()) return nullptr;
    bnet* net = test->testnodes.nth(0)->innet;
    if (net->JuncStep <= 0)
        return showerror_sy(ERROR_SY(netfilereport::TestUncompiledNet), net->name ? net->name : "");
    rept* result = nullptr;
    bndlist columns, entry;
    Case icase;
    // The views are refreshed once, at the end, not after every case.
    struct refreshoff {
        bnet* net;
        bool was;
        explicit refreshoff(bnet* n) : net(n), was(n->autoupdatemode) { n->autoupdatemode = false; }
        ~refreshoff() {
            net->autoupdatemode = was;
            RedrawNetViews_vn(net);
        }
    } refreshing(net);
    {
        // Entering findings must not set off an update each time; the loop asks for one itself
        // when a case is complete. The setting comes back when this block ends.
        AutoUpdateOff_bn autoupdate(net);
        CaseReadPrefix_bn prefix;
        inchanrec_sy* savedchan = inchan_sy;
        const bool wasopen = fs->isopen();
        inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, &prefix);
        if (!chan) return intfailure_sy;
        int32_t idcolumn = -1, countcolumn = -1;
        std::string unknown;
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, DONT_ADD_NEW, &unknown);
        inchan_sy = chan;
        if (!unknown.empty()) {
            ConsolePrintf_fc("Case file '%s' referred to these nodes not in net '%s':\n", fs->name,
                             net->name ? net->name : "");
            ConsolePrintf_fc("  %s\n", unknown.c_str());
        }
        for (int32_t i = 0; i < columns.num(); ++i) {
            bnode* node = columns.nth(i);
            // Just these columns become findings. Unobserved nodes are still read into icase,
            // where the test nodes' values are picked up for scoring. Columns may hold NULL, hence
            // the check.
            if (node && !member(test->unobserved, node) && node->kind != CONSTANT_NODE) entry.add(node);
        }
        prefix.suspend();
        for (int32_t i = 0; i < columns.num(); ++i) {
            bnode* node = columns.nth(i);
            // Unobserved columns are cleared too, since a finding left on a test node would decide
            // its belief instead of letting the net predict it.
            if (!node || !HoldsFinding_bn(node->finding)) continue;
            ClearNodeFindings_bn(node);
            message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                       WARNING_SY(netfilereport::TestRemovesFinding), nameof(node));
        }
        // Findings still present are on nodes the file does not name. If the user keeps them, they
        // stay in force and shape the prediction for every case.
        if (NetHasFindings_bn(net) &&
            AskYesNo_fc(true, "There is at least one finding entered, which will be used for all belief updating "
                              "unless you retract it.  Do you wish to retract all findings now?"))
            RetractListFindings_bn(net->nodes);
        prefix.resume();
        InitCase_bn(&icase, &columns, false);
        // The report goes to the Messages window, which comes forward to show it.
        ShowMessagesWindow_fc();
        for (;;) {
            SkipCaseBlanks_bn();
            int64_t id = -1;
            double count = 1;
            const int32_t read = ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, 1);
            if (read == NO_MORE_CASES) break;
            if (read < 0) {
                result = intfailure_sy;
                break;
            }
            EnterICase_bn(icase, &entry, CASE_UNDO_NONE, true, nullptr, nullptr);
            rept* fault = InferenceServices_bn().UpdateBeliefs_bn(net, false, false, false);
            // When the update reports an error, for instance over findings that contradict each
            // other, the case is passed over and the run goes on with the next line.
            if (!fault || fault->severity < ERROR_SEV) {
                for (int32_t t = 0; t < test->testnodes.num(); ++t) {
                    const int32_t at = icase.Find(test->testnodes.nth(t));
                    // A test node with no column in the file is never scored, and its report says
                    // there were no applicable cases.
                    if (at >= 0)
                        AddTestCase_bn(test->testnodes.nth(t), countcolumn >= 0 ? count : 1, &test->stats[t],
                                       icase.entries[at]);
                }
            }
            // Asked after scoring, so the case just done is included in the partial totals.
            if (wait && WaitProgress_fc(wait, inchanfraction_sy(chan), 0)) {
                result = aborted_sy;
                break;
            }
        }
        prefix.restore();
        // A file the caller had open stays open.
        if (!wasopen) fs->close();
        inchan_sy = savedchan;
        EndCaseRun_bn(net, columns);
    }
    // Runs after the block has restored auto-update and the case findings are gone, so the net
    // does not keep the beliefs of the last case.
    InferenceServices_bn().UpdateBeliefs_bn(net, true, false, false);
    FreeCaseValueArray_bn(&icase);
    columns.freearray();
    entry.freearray();
    return result;
}

// Returns -1 when the test cannot be set up or ends in an error, else 0. Both ways out end the
// wait that was started here.
int32_t RunNetTest_bn(const bndlist& testnodes, filespec* fs) {
    wait_fc wait;
    StartWait_fc(&wait, 0, "testing network with cases");
    nettest* test = NewNetTest_bn(testnodes, nullptr);
    if (!test) {
        EndWait_fc(&wait);
        return -1;
    }
    rept* result = TestNetWithCaseFile_bn(test, fs, &wait);
    // A stopped run is still reported, on the cases read up to then.
    if (!result || result->severity < ERROR_SEV || result == aborted_sy)
        for (int32_t i = 0; i < test->testnodes.num(); ++i) ReportNodeTest_bn(test->testnodes.nth(i), &test->stats[i]);
    double fraction = 0;
    int64_t count = 0;
    if (GetWaitProgress_fc(&wait, &fraction, &count))
        message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy, WARNING_SY(netfilereport::TestHalted),
                   static_cast<long>(count), std::floor(std::max(0.0, fraction) * 100));
    FreeNetTest_bn(test);
    EndWait_fc(&wait);
    return result && result->severity >= ERROR_SEV ? -1 : 0;
}

// Without nodes it shows an error; when no file is chosen it returns quietly. The file spec
// obtained from the question is freed here after the run.
void TestWithCasesCmd_bn(const bndlist& nodes) {
    if (nodes.empty()) {
        showerror_sy(ERROR_SY(netfilereport::TestWithoutNodes));
        return;
    }
    bnet* net = nodes.nth(0)->innet;
    filespec* fs = AskOpenFile_fc(newfilespec_ut(nullptr, net->env), "CASETEXTALLL", "Case file for testing");
    if (!fs) return;
    RunNetTest_bn(nodes, fs);
    freefilespec_ut(fs);
}
