// Type tags: every object handed around by pointer begins with a 16-bit type word whose
// low 12 bits are its type code; bit 0x2000 marks a permanent (shared or static) object.
// The registry maps codes 0..48 to a printable name and an element size.
#pragma once

#include <cstdint>

constexpr uint16_t TYPE_CODE_MASK = 0x0FFF;
constexpr uint16_t PERMANENT_TYPE_BIT = 0x2000;
#define TYPEOF(obj) ((obj)->type & TYPE_CODE_MASK)

enum TypeCode : uint16_t {
    UNKNOWN_TYPE = 0,
    DELETED_TYPE = 1,
    INT_TYPE = 2,
    SHORT_TYPE = 3,
    LONG_TYPE = 4,
    FLOAT_TYPE = 5,
    DOUBLE_TYPE = 6,
    BOOL_TYPE = 7,
    CHAR_TYPE = 8,
    COORD_TYPE = 9,
    DCOORD_TYPE = 10,
    RECT_TYPE = 11,
    STRING_TYPE = 12,
    REPT_TYPE = 13,
    FILESPEC_TYPE = 14,
    CONSOLE_TYPE = 15,
    BRUSH_TYPE = 17,
    PEN_TYPE = 18,
    FONT_TYPE = 19,
    WINDOW_TYPE = 21,
    DIALOG_TYPE = 22,
    BUTTON_DLGITEM_TYPE = 23,
    TEXTEDIT_DLGITEM_TYPE = 24,
    POPUP_DLGITEM_TYPE = 25,
    ENVIRON_TYPE = 27,
    GRAPH2D_TYPE = 28,
    GRAPHPOINTS_TYPE = 29,
    VISARRAY_TYPE = 30,
    VNET_TYPE = 31,
    VNODE_TYPE = 32,
    VNPART_TYPE = 33,
    PROBTYPE_TYPE = 34,
    INTSTATE_TYPE = 35,
    BNET_TYPE = 36,
    BNODE_TYPE = 37,
    STUB_TYPE = 38,
    BNDLIST_TYPE = 39,
    BNDDIALOG_TYPE = 40,
    PROBEDIT_TYPE = 41,
    ICASE3_TYPE = 46,
    SENSV_TYPE = 47,
    NETTEST_TYPE = 48,
};

constexpr int NUM_TYPE_CODES = 49;

// Name and size entries; other modules enter their own codes when they start.
extern const char* typenames_sy[NUM_TYPE_CODES];
extern int32_t typesizes_sy[NUM_TYPE_CODES];

void inittypes_sy();
const char* typename_sy(int32_t typeword);
