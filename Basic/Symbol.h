// Symbol tables: open-addressing hash tables of names, each with an optional object.
// Every stored name lies in the slot of its hash or after it in linear probe order
// (wrapping), with no empty slot in between; removal shifts entries back to keep that.
#pragma once

#include <cstdint>

struct symtab_sy {
    int32_t len;        // number of slots
    int32_t num;        // number of names stored
    const char** names; // the caller's name pointers (never copied or freed); NULL is empty
    void** objs;        // the object of each slot, or NULL when the table holds none
    int32_t maxnum;     // the table grows when num reaches it; INT32_MAX: never grows
    double lengthmult;  // growth factor of len, above 1 when the table can grow
    int64_t removals;   // names removed so far: a name found stays until this changes
};

// An empty table of `len` slots. A fill ratio of 0 makes a table that never grows.
symtab_sy* newsymtab_sy(int32_t len, bool withobjs, double fillratio, double lengthmult);
// Frees the slot arrays and the table, not the names or objects. NULL is ignored.
void freesymtab_sy(symtab_sy* st);

// Stores name (compared by text) and obj; the slot, or -1 when refuserepeats is set and
// the name is there already, or when the table is full.
int32_t insertsym_sy(symtab_sy* st, const char* name, void* obj, bool refuserepeats);
// The slot of name, or -1.
int32_t findsym_sy(const symtab_sy* st, const char* name);
// The object stored with name, or NULL.
void* findsymobj_sy(const symtab_sy* st, const char* name);
// Removes name; true when it was there.
bool removesym_sy(symtab_sy* st, const char* name);
// Removes the entry of name that holds obj, passing over namesakes that hold other objects;
// true when there was one. An owner leaving the table takes only its own entry: a namesake's
// key may be a different pointer to the same text, and the owner's own key is about to be freed.
bool removesymobj_sy(symtab_sy* st, const char* name, const void* obj);
// Removes the entry in slot nn; -1 does nothing.
void removesymat_sy(symtab_sy* st, int32_t nn);

// The home slot of name in a table of `len` slots.
int32_t hashsym_sy(const char* name, int32_t len);
// Rebuilds the table with newlen slots, keeping every entry.
void resizesym_sy(symtab_sy* st, int32_t newlen);
