// The one listener of freed records.
#include "Basic/FreeNotices.h"

namespace {
FreeListener_sy listener_sy = nullptr;
}

void SetFreeListener_sy(FreeListener_sy listener) { listener_sy = listener; }

void NoteRecordFreed_sy(const void* record) {
    if (listener_sy && record) listener_sy(record);
}
