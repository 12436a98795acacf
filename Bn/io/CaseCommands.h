// The net window's case commands: Save Case writes the net's findings as a one-case file,
// Read Case brings a case of a file in as findings (the next one on each call with the
// next-case flag), keeping the net's index of that file and its current case number.
// Also the entry of a read case as findings, which the programming interface shares.
#pragma once

#include <cstdint>

struct Case;
struct bndlist;
struct bnet;

// The Save Case command: the findings of `nodes` (all nodes when NULL) into a case file,
// asked for with "Save case as:" when `saveas`, when the net's findings come from no case
// file, or when the file known holds (or may hold) more than one case.
void SaveCaseCommand_bn(bnet* net, const bndlist* nodes, bool saveas);
// The Read Case command: a case of a file asked for (or, with `nextcase`, the next case of
// the file last read) entered as the findings of `nodes` (all nodes when NULL).
void ReadCaseCommand_bn(bnet* net, const bndlist* nodes, bool nextcase);

// Enters a case read from a file as findings of the net, as one undo step 270 that also
// puts back the net's current case number, which is -1 meanwhile and `caseposn` after.
// `list` as for EnterICase_bn; `had` and `changed` (may be NULL) as it gives them.
void EnterReadCase_bn(bnet* net, const Case& icase, const bndlist* list, bool skipconstants, bool* had,
                      bool* changed, int32_t caseposn);
