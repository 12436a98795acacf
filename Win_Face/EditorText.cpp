// Lines of an editor's text and the in-memory edit buffer.
#include "Win_Face/EditorText.h"

#include "Platform/Controls.h"

#include <algorithm>

// Answers line questions about an editor's text and carries out edits, either on a string in
// memory or through a platform control. The line methods work on text() alone and so serve both
// classes; they count LF bytes, so empty text has one line and "a\nb\n" has three. EditBuffer_fc
// sends its edits through changed(), while ControlText_fc hands them to the control and itself
// notifies only of refused typing.
int32_t EditText_fc::lineCount() const {
    const std::string& t = text();
    return static_cast<int32_t>(std::count(t.begin(), t.end(), '\n')) + 1;
}

int32_t EditText_fc::lineOf(int32_t position) const {
    const std::string& t = text();
    position = std::clamp(position, 0, length());
    return static_cast<int32_t>(std::count(t.begin(), t.begin() + position, '\n'));
}

int32_t EditText_fc::lineStart(int32_t line) const {
    const std::string& t = text();
    size_t at = 0;
    for (int32_t i = 0; i < line; ++i) {
        size_t lf = t.find('\n', at);
        if (lf == std::string::npos) return length();
        at = lf + 1;
    }
    return static_cast<int32_t>(at);
}

std::string EditText_fc::line(int32_t line) const {
    const std::string& t = text();
    if (line < 0 || line >= lineCount()) return {};
    size_t start = static_cast<size_t>(lineStart(line));
    size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    // A CR is dropped only when an LF follows it, so "ab\r\n" gives "ab" but a last line "cd\r"
    // keeps its CR.
    if (end > start && t[end - 1] == '\r' && end < t.size()) --end;
    return t.substr(start, end - start);
}

void EditBuffer_fc::setText(const std::string& text) {
    text_ = text;
    start_ = end_ = 0;
    canundo_ = false;
    changed();
}

void EditBuffer_fc::selection(int32_t* start, int32_t* end) const {
    if (start) *start = start_;
    if (end) *end = end_;
}

void EditBuffer_fc::select(int32_t start, int32_t end) {
    start = std::clamp(start, 0, length());
    end = std::clamp(end, 0, length());
    start_ = std::min(start, end);
    end_ = std::max(start, end);
}

bool EditBuffer_fc::replaceSelection(const std::string& text, bool undoable, bool typed) {
    // Replaced text makes room: with limit 10, length 9 and 2 bytes selected, 3 typed bytes fit
    // and 4 are refused. Text not marked as typed skips the limit.
    if (typed && length() - (end_ - start_) + static_cast<int64_t>(text.size()) > limit_) {
        if (notify) notify(EditNotice_fc::Full);
        return false;
    }
    if (undoable) {
        canundo_ = true;
        undoat_ = start_;
        undoinserted_ = text;
        undoremoved_ = text_.substr(start_, end_ - start_);
    } else {
        // The stored undo position would no longer match the text after this edit, so the older
        // undo is given up.
        canundo_ = false;
    }
    text_.replace(start_, end_ - start_, text);
    start_ = end_ = start_ + static_cast<int32_t>(text.size());
    changed();
    return true;
}

// If "b" in "abc" became "XY", undo replaces 2 bytes at 1 by "b" and selects 1 to 2; the swapped
// strings then let the next call bring "XY" back.
void EditBuffer_fc::undo() {
    if (!canundo_) return;
    // The undo itself can be undone: it swaps what stands and what stood.
    text_.replace(undoat_, undoinserted_.size(), undoremoved_);
    std::swap(undoinserted_, undoremoved_);
    start_ = undoat_;
    end_ = undoat_ + static_cast<int32_t>(undoinserted_.size());
    changed();
}

void EditBuffer_fc::changed() {
    if (notify) notify(EditNotice_fc::Changed);
}

// Each call overwrites the same string, so a reference from an earlier call shows the newer text.
const std::string& ControlText_fc::text() const { return text_ = platform::controlText(control_); }

void ControlText_fc::setText(const std::string& text) { platform::setControlText(control_, text); }

void ControlText_fc::selection(int32_t* start, int32_t* end) const {
    platform::edit::Selection s = platform::edit::selection(control_);
    if (start) *start = s.start;
    if (end) *end = s.end;
}

void ControlText_fc::select(int32_t start, int32_t end) {
    platform::edit::select(control_, std::max(0, start), std::max(0, end));
}

bool ControlText_fc::replaceSelection(const std::string& text, bool undoable, bool typed) {
    platform::edit::Selection s = platform::edit::selection(control_);
    if (typed && int64_t(platform::edit::length(control_)) - (s.end - s.start) + int64_t(text.size()) > limit_) {
        if (notify) notify(EditNotice_fc::Full);
        return false;
    }
    platform::edit::replaceSelection(control_, text, undoable);
    return true;
}

bool ControlText_fc::canUndo() const { return platform::edit::canUndo(control_); }

void ControlText_fc::undo() { platform::edit::undo(control_); }

// Kept in both places: limit_ checks typed text passed to replaceSelection, the control checks
// what is typed into it directly.
void ControlText_fc::setLimit(int32_t limit) {
    limit_ = limit;
    platform::edit::setLimit(control_, limit);
}

void ControlText_fc::scrollToCaret() { platform::edit::scrollToCaret(control_); }
