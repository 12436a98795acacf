// The views' parts of the net file start and stop with nothing to do while nets have no
// views; a net never holds a case-file index yet, so none is freed.

#include "Bn/io/NetFileServices.h"

#include "Basic/Error.h"

void InitVisualParseModule_bn(bool) {}
void InitVisualFieldNames_vn() {}
void InitVisualPrintModule_vn() {}

void FreeCaseFileIndex_bn(casefileindex* index) { ASSERT_SY(!index); }
