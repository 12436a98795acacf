// Learning tables from cases: counting the cases of a case file, or the net's current
// findings taken as one case, into the CPTs of nature nodes whose whole family is known in
// the case. A failed file run leaves every table as it was before the run.
#pragma once

#include <cstdint>

struct bndlist;
struct bnet;
struct bnode;
struct filespec;

// Whether the node's state will be known in every case: it has a column (`colmark` on
// `label`), is already known (`knownmark` on `label2`), or is deterministic with every
// parent known. Parents are walked with an explicit stack; a node met again on the path
// (a directed cycle) is unknown. With `marking`, every node answered yes gets the known
// mark.
bool CanDetermineNode_bn(bnode* node, int64_t colmark, int64_t knownmark, bool marking);

// Counts every case of the file into the tables of the listed nodes, each case weighted by
// `degree` (times its NumCases value). NO_MORE_CASES after the last case, -1 after a
// failure (the tables then as before the call, nothing of the run left for redo).
int32_t LearnFromCaseFile_bn(bnet* net, const bndlist& nodes, filespec* fs, double degree);
// Counts the current findings of each listed nature node's family, as one case, into its
// table (one undo step per node). Always 0.
int32_t LearnFindingsAsCase_bn(const bndlist& nodes, double degree);

// The commands: Add Case File Nodes (630) and Incorp Case File (3310).
int32_t AddCaseFileNodes_bn(bnet* net, const char* filename);
void AddCaseFileNodesCmd_bn(bnet* net);
void IncorpCaseFileCmd_bn(const bndlist& nodes);
// The degree question of the incorporating commands; false on cancel. A degree must be a
// finite number.
bool AskLearningDegree_bn(double* degree);
