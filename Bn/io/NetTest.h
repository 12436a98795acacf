// Testing a net with cases: each case's other values entered as findings, the beliefs of
// the test nodes scored against the value the case gives, and a text report per test node.
// A test's statistics hold weights (the cases' multiplicities); a case whose beliefs could
// not be updated counts for progress only.
#pragma once

#include <cstdint>

#include "Basic/Types.h"
#include "NetModel/NodeList.h"

struct Value;
struct bnode;
struct filespec;
struct rept;
struct wait_fc;

constexpr int32_t NUM_TEST_BINS = 29;

struct nodeteststats {
    int32_t numstates = 0;
    double* confusion = nullptr;  // numstates x numstates, row = actual
    double total = 0;             // weight of the applicable cases
    double errors = 0;
    int32_t numbins = NUM_TEST_BINS;
    double* actualbins = nullptr;     // (numstates + 1) x numbins
    double* predictedbins = nullptr;  // (numstates + 1) x numbins
    double logloss = 0;               // may become INFINITY_DBL
    double quadloss = 0;
    double spherical = 0;
};

struct nettest {
    uint16_t type = NETTEST_TYPE;  // 1 once deleted
    bndlist testnodes;             // owned
    int32_t numstats = 0;
    nodeteststats* stats = nullptr;
    bndlist unobserved;            // owned: the test nodes, then the extra nodes
};

// The bin edges of the calibration tables (NUM_TEST_BINS + 1).
extern const double TEST_BIN_EDGES_bn[NUM_TEST_BINS + 1];
// The bin of a belief: edge b <= p < edge b + 1, the last bin from 0.999 up.
int32_t TestBinOf_bn(double p);

nettest* NewNetTest_bn(const bndlist& testnodes, const bndlist* extra);
void FreeNetTest_bn(nettest* test);
void InitTestStats_bn(const bnode* node, nodeteststats* stats);
void AddTestCase_bn(const bnode* node, double weight, nodeteststats* stats, const Value& value);
rept* TestNetWithCaseFile_bn(nettest* test, filespec* fs, wait_fc* wait);
void ReportNodeTest_bn(const bnode* node, nodeteststats* stats);
int32_t RunNetTest_bn(const bndlist& testnodes, filespec* fs);
// Menu command 662 for the selected nodes.
void TestWithCasesCmd_bn(const bndlist& nodes);
