// The rich text model: character offsets are rebuilt with each new text, so every position
// the callers pass is a character index checked against the text's length.
#include "Platform/forms/RichText.h"

#include <algorithm>

namespace platform::forms {

namespace {

// Byte offsets of the characters of UTF-8 text, plus the end; a stray byte counts as one.
std::vector<int> CharacterOffsets(const std::string& text) {
    // The result has one entry more than there are characters, so the difference of two
    // neighbouring entries is a character's size in bytes, even for the last one. Empty text gives
    // {0}.
    std::vector<int> offsets;
    for (int i = 0; i < static_cast<int>(text.size());) {
        offsets.push_back(i);
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte alone decides the size: characters of 1, 2 and 3 bytes in a row give the
        // offsets 0, 1, 3 and the end 6.
        int size = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        // A sequence cut short at the end of the text must not step past it, or textOf would reach
        // outside the string.
        i = std::min(i + size, static_cast<int>(text.size()));
    }
    offsets.push_back(static_cast<int>(text.size()));
    return offsets;
}

// Bytes above 0x7F come back unchanged, so Find matches non-ASCII characters exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

} // namespace

// The mark arrays take one entry per character, which is the offsets less the end; length() reads
// its count from them.
void RichText::setText(const std::string& text) {
    text_ = text;
    offsets_ = CharacterOffsets(text_);
    bold_.assign(offsets_.size() - 1, false);
    color_.assign(offsets_.size() - 1, 0);
    selStart_ = 0;
    selLength_ = 0;
    ++generation_;
}

void RichText::setSelStart(int start) {
    selStart_ = std::clamp(start, 0, length());
    // With 10 characters and 6 selected from 2, moving the start to 7 cuts the length to 3.
    selLength_ = std::min(selLength_, length() - selStart_);
}

void RichText::setSelLength(int length) { selLength_ = std::clamp(length, 0, this->length() - selStart_); }

// Both selection setters keep start + length within the text, so the fill needs no check of its
// own.
void RichText::setSelBold(bool bold) {
    std::fill_n(bold_.begin() + selStart_, selLength_, bold);
    ++generation_;
}

void RichText::setSelColor(ColorValue color) {
    std::fill_n(color_.begin() + selStart_, selLength_, color);
    ++generation_;
}

int RichText::Find(const std::string& what, int from) const {
    if (what.empty() || from < 0 || from > length()) return -1;
    auto same = [](char a, char b) { return LowerAscii(a) == LowerAscii(b); };
    auto start = text_.begin() + offsets_[from];
    auto found = std::search(start, text_.end(), what.begin(), what.end(), same);
    if (found == text_.end()) return -1;
    // The search runs on bytes; the byte position is turned back into a character index through
    // the sorted offsets.
    int byte = static_cast<int>(found - text_.begin());
    auto character = std::lower_bound(offsets_.begin(), offsets_.end(), byte);
    return static_cast<int>(character - offsets_.begin());
}

std::vector<RichText::Span> RichText::spans() const {
    std::vector<Span> runs;
    for (int i = 0; i < length(); ++i) {
        // A character that differs in either mark opens a new run, so the runs touch and cover the
        // whole text; empty text gives none.
        if (!runs.empty() && runs.back().bold == bold_[i] && runs.back().color == color_[i])
            ++runs.back().length;
        else
            runs.push_back(Span{i, 1, bold_[i], color_[i]});
    }
    return runs;
}

std::string RichText::textOf(int start, int length) const {
    start = std::clamp(start, 0, this->length());
    int end = std::clamp(start + length, start, this->length());
    return text_.substr(offsets_[start], offsets_[end] - offsets_[start]);
}

} // namespace platform::forms
