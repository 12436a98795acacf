// Notices that a program record is about to be freed: holders of handles to records (the
// automation layer) learn of every net, node, parent placeholder, node list, setting and
// file spec before its memory goes, so a handle never reaches a freed or reused block.
// One listener per process; none is the default.
#pragma once

using FreeListener_sy = void (*)(const void* record);

void SetFreeListener_sy(FreeListener_sy listener);
// Called by the free routines first, while the record is still whole.
void NoteRecordFreed_sy(const void* record);
