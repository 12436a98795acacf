// The documentation fields that net and node records both carry: title and comment owned,
// author and whochanged shared references, whenchanged, locked.
#pragma once

#include "Basic/Strings.h"

// Clears them all, owning nothing.
template <typename Record> void ClearDocInfo(Record& rec) {
    rec.title = nullptr;
    rec.comment = nullptr;
    rec.author = nullptr;
    rec.whochanged = nullptr;
    rec.whenchanged = 0;
    rec.locked = 0;
}

// A fresh copy of the title, of the comment only when asked (else none); the rest as it is.
template <typename Record, typename Source>
void CopyDocInfo(Record& rec, const Source& from, bool withcomment) {
    rec.title = from.title ? newstr_ut(from.title) : nullptr;
    rec.comment = withcomment && from.comment ? newstr_ut(from.comment) : nullptr;
    rec.author = from.author;
    rec.whochanged = from.whochanged;
    rec.whenchanged = from.whenchanged;
    rec.locked = from.locked;
}
