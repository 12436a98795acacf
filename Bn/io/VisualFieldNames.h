// The field names of a view, a visual node and a link record, by field number: the
// numbers the view checks and the net file's visual blocks name fields by. "????" marks a
// number without a field. The file's fields come first in each list.
#pragma once

extern const char* VNetFieldNames_bn[44];
extern const char* VNodeFieldNames_bn[15];
extern const char* VLinkFieldNames_bn[7];

// Fills the three lists (the environment's start); filling again changes nothing.
void InitVisualFieldNames_vn();
