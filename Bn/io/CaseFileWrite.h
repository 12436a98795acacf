// Writing case files: the header and case lines, each field by the process-wide
// delimiter and missing-data character. A column list has one entry per column, NULL for
// a column of no node (IDnum and NumCases, when written, are its first one or two
// entries). Lines are written whole and end with a line feed; numbers use '.' in every
// locale, and a real value's text always reads back in the state the value is in.
#pragma once

#include <cstdint>
#include <cstdio>

struct CharBuf;
struct bndlist;
struct bnode;
struct filespec;

// Opens the file record's file for writing ("w", or its open channel or file number) and
// writes the header: " IDnum" when asked, "NumCases" when asked, then the nodes' names.
// NULL after -2079 when it can't be opened.
FILE* OpenCaseFileForWriting_bn(filespec* fs, const bndlist& nodes, bool withid, bool withcount);
// Ends the writing of a stream got from OpenCaseFileForWriting_bn or from the file record's
// channel: flushes it, and closes it unless it is the file record's own. 0, or -1 after -2470
// when anything written was lost (a full disk).
int32_t CloseCaseFileForWriting_bn(filespec* fs, FILE* file);

// One case line from the columns' findings. `id` -1 and `count` NULL for none. 0, or -1
// when the line could not be written.
int32_t WriteFindingsCaseLine_bn(const bndlist& columns, FILE* file, int64_t id, const double* count);
// One case line from the nodes' current states and values (the last ones drawn).
int32_t WriteSampledCaseLine_bn(const bndlist& nodes, FILE* file, int64_t id, const double* count);
// The same, each value written as missing with probability `missing`.
int32_t WriteSampledCaseLineMissing_bn(const bndlist& nodes, FILE* file, int64_t id, const double* count,
                                       double missing);

// A real value of the node as a case file holds it: 6 significant digits, more when
// those would read back in another state of the node.
void AppendCaseReal_bn(CharBuf* out, const bnode* node, double value);
