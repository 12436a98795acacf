// Token readers of the input channel and of the scan cursor: words, punctuation, quoted
// strings, and the skipping of structures, statements and text up to a string. Malformed
// text records the single pending parse error and the reader returns what it has; a buffer
// a reader fills is always NUL-terminated within the room its caller gave.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/InChan.h"

// The quoted-string reader may enlarge the caller's buffer (true at start). The word
// readers turn it off while they read a quoted word into a fixed buffer.
extern bool parseincr_sy;

// Reads one word or quoted string into buf (room for maxchars + 1) and returns its length.
// A word stops before punctuation (left unread), at white space (consumed) or at the end;
// characters beyond maxchars are dropped. A quoted word keeps at most maxchars - 1.
int32_t parseword_sy(char* buf, int32_t maxchars);
int32_t scanword_sy(char* buf, int32_t maxchars);
// parseword_sy, then the punctuation character that follows (consumed), or 0.
int parseworddelim_sy(char* buf, int32_t maxchars);
// The next word or quoted string as a new string owned by the caller; NULL when none
// follows. Uses the scratch buffer, or the module's own when scratch is NULL.
char* parsenewstring_sy(scratchrec_sy* scratch = nullptr);

// The next significant character when it is punctuation (consumed), else 0 (left unread).
int parsepunct_sy();
int scanpunct_sy();
// A run of punctuation other than '(', ')' and ',' into buf (room for maxchars + 1); a
// trailing '-' or '.' of a longer run is given back for the number that follows.
int32_t scanoperator_sy(char* buf, int32_t maxchars);

// Reads the rest of a quoted string whose opening quote was read. *strv (NULL to only pass
// it over) with capacity *lenstrv receives the text; a NULL buffer with capacity 0 gets a
// new one. With parseincr_sy the buffer grows to 3 x capacity + 512 when full. `textlen`,
// when given, receives the count of bytes stored before the NUL, so that a text holding
// zero bytes of its own keeps its length.
void parsequoted_sy(char** strv, size_t* lenstrv, size_t* textlen = nullptr);

// Skips a bracketed region to its matching close; returns the last character read.
int skipstructure_sy(char open, char close, bool opened);
// Skips to (not past) the ';' or '}' that ends the statement.
void skipstatement_sy();
// Skips to just after the next occurrence of str; str[0], -1 at the end, 0 for "".
int skippast_sy(const char* str);

// Passes over a quoted string whose opening quote was read, on either kind of source.
void passquoted_sy(textsource_sy& src);
