// Record checks: field checks against a legal range, with a standard message naming the
// field, the kind of record and the record (the check context below), and a repair that
// stores a default and marks the report patched; and the checks of names and name lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Basic/Coord.h"
#include "Basic/Error.h"

// ---- Check context ----
// Set by the checker of a record before it checks the fields, restored afterwards.

// Field names of the record kind being checked, indexed by the field index of each check.
extern const char* const* checkfields_sy;
// The word for the kind of record ("node", "bnet" …) and the name of the record.
extern const char* checkkind_sy;
extern const char* checkobject_sy;
// Repair what is wrong; on when the program starts.
extern bool checkrepair_sy;

// The context as messages name it: the field's name ("?" when unknown), the kind word and
// the record's name ("" when unset).
const char* CheckFieldName_sy(int fieldindex);
const char* CheckKindWord_sy();
const char* CheckObjectName_sy();

// Sets the check context for its lifetime and restores the one before it, so that checks
// nest and a thrown report leaves the context as it was.
class checkscope_sy {
  public:
    checkscope_sy(const char* const* fields, const char* kind, const char* object, bool repair);
    ~checkscope_sy();
    checkscope_sy(const checkscope_sy&) = delete;
    checkscope_sy& operator=(const checkscope_sy&) = delete;

  private:
    const char* const* fields_;
    const char* kind_;
    const char* object_;
    bool repair_;
};

// ---- Field checks ----
// Each returns NULL when the field is legal, else the error report it made: from the
// caller's printf format when one is given, else from the standard message. With
// checkrepair_sy on, the field gets the default and the report's fixstate becomes
// WAS_PATCHED (a permanent standard report, handed out past the message cap, is never
// changed).

rept* checkint(int32_t* field, int32_t min, int32_t max, int32_t def, int32_t num,
               int fieldindex, const char* fmt = nullptr, ...) PRINTF_LIKE_SY(7, 8);
// A signed field of `size` 1, 2 or 4 bytes, legal in min..count-1. Another size is the
// internal error -721 and gives intfailure_sy.
rept* checkenum(void* field, int size, int32_t min, int32_t count, int32_t def, int32_t num,
                int fieldindex, const char* fmt = nullptr, ...) PRINTF_LIKE_SY(8, 9);
// A NaN is illegal and reported as too small.
rept* checkreal(double* field, double min, double max, double def, int32_t num,
                int fieldindex, const char* fmt = nullptr, ...) PRINTF_LIKE_SY(7, 8);
// A byte flag, legal when 0 or 1.
rept* checkbool(uint8_t* flag, uint8_t def, int32_t num, int fieldindex,
                const char* fmt = nullptr, ...) PRINTF_LIKE_SY(5, 6);
// Tests X, then Y (unless the user aborted). When both are wrong the Y report becomes a
// member of the X report, which is returned; repair sets each wrong component alone.
rept* checkcoord(coord* field, int32_t minx, int32_t miny, int32_t maxx, int32_t maxy,
                 int32_t defx, int32_t defy, int32_t num, int fieldindex,
                 const char* fmt = nullptr, ...) PRINTF_LIKE_SY(10, 11);

// ---- Name checks ----

// Name problem bits: results of the name checks and the flags that ask for them.
enum : int32_t {
    NAME_MISSING = 0x01,         // NULL (or NADDR)
    NAME_UNDEFINED = 0x02,       // UNDEF_PTR
    NAME_EMPTY = 0x04,
    NAME_TOO_LONG = 0x08,        // more than MAX_NAME_LEN_SY characters
    NAME_ILLEGAL_CHAR = 0x10,    // a byte other than a letter, a digit or '_'
    NAME_NOT_ALPHA_START = 0x20,
    NAMES_REPEATED = 0x40,
    NAMES_MISSING = 0x80,
    NAMES_UNDEFINED = 0x100,
    SINGLE_NAME_BITS = 0x3F,     // the bits checkname looks for
};

constexpr int MAX_NAME_LEN_SY = 30;
// Room checkname needs for its message; every message of one name fits in it.
constexpr size_t NAME_MSG_LEN_SY = 100;

// Returns the problems of name among those asked for in flags, and writes the message of
// one (see the steps in the definition) into buffer: NULL, or NAME_MSG_LEN_SY bytes, set to
// "" when nothing is found. With repair, name is edited in place: illegal characters
// become '_', a long name is cut to MAX_NAME_LEN_SY, a non-letter start becomes 'x'.
int32_t checkname(char* name, int32_t flags, char* buffer, bool repair);

// Checks each name with checkname and, with NAMES_REPEATED, repeats of earlier entries;
// returns the union of the bits found. Only the first problem reaches buffer (bufsize
// bytes, cut to fit), as "the <ordinal> name <message>" or "name '<name>' is repeated".
// With repair, an empty name is freed and its entry set to NULL, and a repeat is replaced
// by a new name made with nextname_ut from it and the entries before it.
int32_t checknames(char** names, int count, int32_t flags, char* buffer, size_t bufsize,
                   bool repair);
