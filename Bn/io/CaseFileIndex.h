// A net's index of the case file it last read or wrote cases with: the file's name, its
// header (column count -1 until read), and its cases (count -1 until indexed) by the
// file position of each line and, with an IDnum column, each case's ID. A net holds at
// most one, in a block of the counting allocator: FreeCaseFileIndex_bn frees what the
// record holds and the holder frees the block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "NetModel/NodeList.h"

struct bnet;
struct inchanrec_sy;

struct casefileindex {
    std::string filename;
    int32_t numcolumns = -1;  // -1 until the header is read
    bndlist columns;          // owned array; NULL for columns of no node
    int32_t idcolumn = -1;
    int32_t countcolumn = -1;
    std::string unknownnames;  // headings naming no node, for the Read Case command's notices
    int32_t numcases = -1;    // -1 until the file is indexed
    std::vector<int64_t> positions;  // file position of each case line
    std::vector<int64_t> ids;        // each case's ID when there is an IDnum column

    bool indexed() const { return numcases >= 0; }
};

// A fresh index of the file: only its name.
casefileindex* NewCaseFileIndex_bn(const char* filename);
// Frees the net's index (when it has one) and puts `index` (may be NULL) in its place.
void SetNetCaseIndex_bn(bnet* net, casefileindex* index);

// Reads the header of the file on `chan` into the index (mode as the header reader's).
void ReadIndexHeader_bn(casefileindex* index, inchanrec_sy* chan, bnet* net, int32_t mode,
                        std::string* unknown);
// Indexes the cases of the file on `chan`, positioned after the header, under the wait
// "Reading case file". False when halted or memory ran short (the index then counts the
// cases found so far as unknown).
bool IndexCases_bn(casefileindex* index, inchanrec_sy* chan);
// The index describes a file of one case over `columns` with no IDnum or NumCases column.
void SetOneCaseIndex_bn(casefileindex* index, const bndlist& columns);
