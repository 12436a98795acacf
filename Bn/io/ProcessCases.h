// Processing a case file with a control file: every case's values entered as findings and
// one line of chosen results written per case. The control file is a list of function
// calls, one per output column; a bad item is reported with its line and dropped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct bnet;
struct bnode;
struct filespec;

enum ProcessFunction_bn : int32_t {
    PROC_IDNUM = 0,
    PROC_FREQ = 1,
    PROC_CASEPROB = 2,
    PROC_BEL = 3,
    PROC_BELVEC = 4,
    PROC_MOSTPROB = 5,
    PROC_UTIL = 6,
    PROC_UTILVEC = 7,
    PROC_BEST = 8,
    PROC_EXPVAL = 9,
    PROC_STDDEV = 10,
    PROC_FINDING = 11,
};

// One output column. `rank` selects the rank-th most probable state or best option
// (ties to the lower index); it is 1 unless the item gave another.
struct processitem {
    int32_t function = PROC_IDNUM;
    bnode* node = nullptr;
    int32_t state = -1;
    int32_t rank = 1;
};

// The items of the control file, or NULL when it can't be opened (the caller deletes).
std::vector<processitem>* ReadControlFile_bn(filespec* fs, bnet* net);
// Parses control text, reporting each bad item (for tests and the file reader).
std::vector<processitem> ParseControlText_bn(const char* text, bnet* net);
// The header line; false when it could not be written.
bool WriteProcessHeader_bn(bnet* net, FILE* out, const std::vector<processitem>& items);
// One case's line. `updated` false writes "*" for the values that come from beliefs or
// utilities, and 0 for the case probability. False when it could not be written.
bool WriteProcessLine_bn(bnet* net, FILE* out, const std::vector<processitem>& items, int64_t id, double count,
                         bool updated);
// The driver: 0, or -1 after a failure.
int32_t ProcessCaseFile_bn(const std::vector<processitem>& items, filespec* casefile, filespec* outfile, bnet* net);
// Menu command 664.
void ProcessCasesCmd_bn(bnet* net);
