// The net file services other modules call: the start and stop of the text net file
// reader (with the reader) and of the views' parts of the net file, which do nothing while
// no view model is registered; freeing a net with its views; and freeing a case-file index.
#pragma once

struct bnet;
struct casefileindex;

void InitParseModule_bn(bool start);
void InitVisualParseModule_bn(bool start);
void InitVisualPrintModule_bn();

// Closes every view of the net and frees the net (it comes with the net records). When a
// view refuses to close, the net and its other views stay, a warning says so (-2576) and
// the answer is false.
bool FreeNetWithViews_bn(bnet* net);
// Frees what a net's case-file index holds (Bn/io/CaseFileIndex); the holder frees the
// block. NULL is ignored.
void FreeCaseFileIndex_bn(casefileindex* index);
