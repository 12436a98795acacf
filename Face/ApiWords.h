// The three vocabularies that finish programming-interface messages: a marker ">-word" in
// a report's text becomes the word's replacement for automation clients (0), for callers of
// the C-style programming interface (1) or in plain words for the application's own
// display (2). The tables are constant; a marker word is compared exactly, case included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Vocabularies 0 and 1 hold the first 27 rows, vocabulary 2 all 36.
constexpr int32_t API_VOCABULARY_ROWS_fc[3] = {27, 27, 36};

// The replacement of `word` in that one vocabulary, or NULL (also for a vocabulary other
// than 0, 1 and 2).
const char* FindApiWord_fc(const char* word, int32_t vocabulary);
// The replacement in `vocabulary`, else in plain words, else the word itself.
const char* ApiWordFor_fc(const char* word, int32_t vocabulary);
// The text with every marker replaced: after ">-" any characters that are not letters,
// digits or '_' are skipped, the word is the run that follows (its first 30 characters
// kept), and a '-' right after it is dropped too.
std::string ExpandApiMarkers_fc(const char* text, int32_t vocabulary);
// The same into `dest` of `size` bytes, cut to fit and always NUL-terminated.
void ExpandApiMarkers_fc(char* dest, size_t size, const char* text, int32_t vocabulary);
