// The case-file index of a net: made fresh with a file's name, its header read lazily,
// its cases indexed by one pass over the file. The positions and IDs always describe
// `numcases` cases, or none while the count is unknown.
#include "Bn/io/CaseFileIndex.h"

#include <new>
#include <string>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/NetFileServices.h"
#include "NetModel/Net.h"
#include "Face/Waits.h"

namespace {

// The arrays of the index grow by this many cases at a time.
constexpr size_t INDEX_GROWTH = 32;

bool islineend(int c) { return c == '\n' || c == '\r'; }

void appendcase(casefileindex* index, int64_t position, int64_t id) {
    if (index->positions.size() == index->positions.capacity())
        index->positions.reserve(index->positions.size() + INDEX_GROWTH);
    index->positions.push_back(position);
    if (index->idcolumn < 0) return;
    if (index->ids.size() == index->ids.capacity()) index->ids.reserve(index->ids.size() + INDEX_GROWTH);
    index->ids.push_back(id);
}

// The ID of the case whose line starts at the current position; -1 when it has none.
// Leaves the channel at the start of the next line.
int64_t readlineid(inchanrec_sy* chan, int32_t idcolumn) {
    std::string field;
    bool ended = false;
    int64_t id = -1;
    for (int32_t i = 0; i <= idcolumn && !ended; ++i) {
        ended = ReadCaseField_bn(chan, &field);
        if (i == idcolumn && !ReadCaseId_bn(field.c_str(), &id)) id = -1;
    }
    if (ended) return id;
    textsource_sy src{false};
    for (int c = src.get(); c != -1; c = src.get()) {
        if (!islineend(c)) continue;
        if (c == '\r' && src.peek() == '\n') src.get();
        break;
    }
    return id;
}

void forgetcases(casefileindex* index) {
    index->numcases = -1;
    std::vector<int64_t>().swap(index->positions);
    std::vector<int64_t>().swap(index->ids);
}

}  // namespace

casefileindex* NewCaseFileIndex_bn(const char* filename) {
    casefileindex* index = new (newmem_ut(sizeof(casefileindex))) casefileindex();
    index->filename = filename ? filename : "";
    return index;
}

void FreeCaseFileIndex_bn(casefileindex* index) {
    if (!index) return;
    index->columns.freearray();
    index->~casefileindex();
}

void SetNetCaseIndex_bn(bnet* net, casefileindex* index) {
    if (ASSERT_GIVES_UP_SY(net)) return;
    if (net->caseindex == index) return;
    FreeCaseFileIndex_bn(net->caseindex);
    freemem_ut(net->caseindex);
    net->caseindex = index;
}

void ReadIndexHeader_bn(casefileindex* index, inchanrec_sy* chan, bnet* net, int32_t mode,
                        std::string* unknown) {
    if (ASSERT_GIVES_UP_SY(index)) return;
    ReadCaseFileHeader_bn(chan, net, &index->columns, &index->idcolumn, &index->countcolumn, mode, unknown);
    index->numcolumns = index->columns.count;
    // The cases of another header are not this one's.
    forgetcases(index);
}

bool IndexCases_bn(casefileindex* index, inchanrec_sy* chan) {
    if (ASSERT_GIVES_UP_SY(index && chan)) return false;
    inchanrec_sy* saved = inchan_sy;
    inchan_sy = chan;
    wait_fc wait;
    StartWait_fc(&wait, 0, "Reading case file");
    forgetcases(index);
    bool whole = true;
    textsource_sy src{false};
    for (;;) {
        SkipCaseBlanks_bn();
        if (src.peek() == -1) break;
        const int64_t position = getinposn_sy(nullptr);
        const int64_t id = index->idcolumn >= 0 ? readlineid(chan, index->idcolumn) : -1;
        if (index->idcolumn < 0) readlineid(chan, -1);
        appendcase(index, position, id);
        if (WaitProgress_fc(&wait, inchanfraction_sy(chan), 0) || abortstate_ut == -2 || !memreserve_ut) {
            whole = false;
            break;
        }
    }
    EndWait_fc(&wait);
    inchan_sy = saved;
    if (!whole) {
        forgetcases(index);
        return false;
    }
    index->positions.shrink_to_fit();
    index->ids.shrink_to_fit();
    index->numcases = static_cast<int32_t>(index->positions.size());
    return true;
}

void SetOneCaseIndex_bn(casefileindex* index, const bndlist& columns) {
    if (ASSERT_GIVES_UP_SY(index)) return;
    index->columns.freearray();
    index->columns.copy(columns);
    index->numcolumns = columns.count;
    index->idcolumn = -1;
    index->countcolumn = -1;
    forgetcases(index);
    index->numcases = 1;
}
