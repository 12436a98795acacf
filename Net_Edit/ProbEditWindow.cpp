// Until the table editor has a window no net has one and none opens.

#include "Net_Edit/ProbEditWindow.h"

void OpenProbEdit_vn(bnode*) {}

void OpenProbEditAtRow_vn(bnode*, const int32_t*) {}

bool NetHasProbEdit_vn(const bnet*) { return false; }

bool ProbEditNodeChanging_vn(ProbEdit*, int32_t, bool) { return true; }
