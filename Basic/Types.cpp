// The type registry: a printable name and an element size for every type code 0..48.
// Entries nobody entered read "???" and -1. The registry enters the plain types; other
// modules store their own entries when they start, and a new start forgets them.

#include "Basic/Types.h"

namespace {

const char* const UNNAMED_TYPE = "???";
constexpr int32_t UNSIZED_TYPE = -1;

struct BuiltinType {
    TypeCode code;
    const char* name;
    int32_t size;
};

// Reports (code 13) deliberately have no name entry.
const BuiltinType BUILTIN_TYPES[] = {
    {UNKNOWN_TYPE, "<unknown>", -1},
    {DELETED_TYPE, "<deleted>", -1},
    {INT_TYPE, "int", 4},
    {SHORT_TYPE, "short", 2},
    {LONG_TYPE, "long", 8},
    {FLOAT_TYPE, "float", 4},
    {DOUBLE_TYPE, "double", 8},
    {BOOL_TYPE, "bool", 1},
    {CHAR_TYPE, "char", 1},
    {COORD_TYPE, "coord", 8},     // two 32-bit ints
    {DCOORD_TYPE, "dcoord", 16},  // two doubles
    {RECT_TYPE, "rect", 16},      // four 32-bit ints
    {STRING_TYPE, "string", -1},
    {CONSOLE_TYPE, "console", -1},
};

void inittypenames_sy() {
    for (const char*& name : typenames_sy) name = UNNAMED_TYPE;
    for (const BuiltinType& builtin : BUILTIN_TYPES) typenames_sy[builtin.code] = builtin.name;
}

void inittypesizes_sy() {
    for (int32_t& size : typesizes_sy) size = UNSIZED_TYPE;
    for (const BuiltinType& builtin : BUILTIN_TYPES) typesizes_sy[builtin.code] = builtin.size;
}

}  // namespace

const char* typenames_sy[NUM_TYPE_CODES];
int32_t typesizes_sy[NUM_TYPE_CODES];

void inittypes_sy() {
    inittypenames_sy();
    inittypesizes_sy();
}

const char* typename_sy(int32_t typeword) {
    int32_t code = typeword & TYPE_CODE_MASK;
    if (code >= NUM_TYPE_CODES) return UNNAMED_TYPE;
    // Before the first start the tables are still empty.
    return typenames_sy[code] ? typenames_sy[code] : UNNAMED_TYPE;
}
