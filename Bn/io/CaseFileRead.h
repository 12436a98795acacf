// Reading case files: opening with the kind and version check, the header into a list of
// column nodes (adding nodes for unknown headings when asked), single fields and whole
// case lines into a `Case`. A column list has one entry per column, NULL for a column of
// no node; a `Case` read by a line is made over that list. A field ends at its line's end
// whatever it opened, so a damaged line never swallows the cases after it.
#pragma once

#include <cstdint>
#include <string>

struct Case;
struct bndlist;
struct bnet;
struct filespec;
struct inchanrec_sy;

// Adding modes of the header reader; the same numbers are the value modes of the line
// reader (4 adds states and widens ranges, 3 asks, 1 reports errors, others notices).
enum CaseAddMode_bn : int32_t {
    DONT_ADD_NEW = 0,
    IF_EVID_ADD_NEW = 2,  // not taken by the header reader
    QUERY_ADD_NEW = 3,
    ALWAYS_ADD_NEW = 4,
};

// Results of ReadCaseLine_bn beyond 0 (read) and -1 (error).
constexpr int32_t CASE_VALUES_SKIPPED_bn = -3;
constexpr int32_t NO_MORE_CASES = -13;

// The environment's message prefix "error reading file '%s':  " while a case file is read;
// the prefix it replaced comes back when the record goes (or at restore()).
class CaseReadPrefix_bn {
  public:
    CaseReadPrefix_bn() = default;
    ~CaseReadPrefix_bn() { restore(); }
    CaseReadPrefix_bn(const CaseReadPrefix_bn&) = delete;
    CaseReadPrefix_bn& operator=(const CaseReadPrefix_bn&) = delete;

    void set(const char* path);
    void restore();
    // The prefix off for a message that speaks of the file as a whole; back on with resume().
    void suspend();
    void resume();

  private:
    std::string text_;
    char* saved_ = nullptr;
    bool active_ = false;
};

// Opens the file record's channel for reading ("rb", "rb+" with `write`) and makes it current; a
// file that was open keeps its channel and is not checked again. Otherwise the kind and
// version are detected afresh: another kind warns -2081, a version other than 1 -2082, a
// marker without a valid version -2450 (a file without the marker is version 1). With
// `prefix` the message prefix is set. The channel, or NULL (spec without one) on failure
// or a user abort.
inchanrec_sy* OpenCaseFileForReading_bn(filespec* fs, bool write, CaseReadPrefix_bn* prefix);

// Reads the header of the file on `chan` (from its start) into `columns`, with the
// special columns (-1 for none). A heading that is no node of `net` is a NULL column; in
// QUERY_ADD_NEW and ALWAYS_ADD_NEW a legal node name makes a new node. `unknown` (may be
// NULL) receives the unknown headings joined by ", ".
void ReadCaseFileHeader_bn(inchanrec_sy* chan, bnet* net, bndlist* columns, int32_t* idcolumn,
                           int32_t* countcolumn, int32_t mode, std::string* unknown);

// Reads one field of the current channel into `field`; true when the line ended with it.
bool ReadCaseField_bn(inchanrec_sy* chan, std::string* field);

// Reads the next case line of `chan` (blank lines and comments before it are passed over)
// into `icase` (made over `columns`). `id` receives the ID (-1 when none), `count` the
// count (needed when there is a NumCases column). Returns 0,
// CASE_VALUES_SKIPPED_bn, NO_MORE_CASES, -1 (the line is bad; it is passed over) or
// USER_ABORT.
int32_t ReadCaseLine_bn(Case* icase, inchanrec_sy* chan, const bndlist& columns, int32_t idcolumn,
                        int32_t countcolumn, int64_t* id, double* count, int32_t mode);

// Skips white space and comments of the current channel, line ends included.
void SkipCaseBlanks_bn();
// A base-10 integer of 0 or more that fits 64 bits, the whole text; false otherwise.
bool ReadCaseId_bn(const char* text, int64_t* id);
