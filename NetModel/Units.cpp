// Units records: the one shared default record (the units of state counts) lives between
// module start and stop and is never freed by a variable; every other record is owned.
#include "NetModel/Units.h"

#include <cstring>
#include <new>

#include "Basic/Memory.h"

namespace {

units* defaultunits = nullptr;

// Records come from the memory layer, which stops the program rather than give NULL.
units* NewUnits() {
    return new (newmem_ut(sizeof(units))) units;
}

// Names are filled on first request, so a record copied before it was asked stays empty.
void FillName(units* u, bool shared) {
    if (u->name[0]) return;
    if (shared) std::strcpy(u->name, " state");
}

}  // namespace

units* DefaultUnits_bn() {
    return defaultunits;
}

void InitUnits_bn(bool start) {
    if (start) {
        if (!defaultunits) defaultunits = NewUnits();
        return;
    }
    freemem_ut(defaultunits);
    defaultunits = nullptr;
}

void FreeUnits_bn(units* u) {
    if (u && u != defaultunits) freemem_ut(u);
}

units* CopyUnits_bn(const units* u) {
    if (!u) return nullptr;
    units* copy = NewUnits();
    std::memcpy(copy->words, u->words, sizeof copy->words);
    std::memcpy(copy->name, u->name, sizeof copy->name);
    // The copy is a record of its own, so it can't learn the shared record's name later.
    if (u == defaultunits) FillName(copy, true);
    return copy;
}

const char* GetUnitsName_bn(units* u) {
    if (!u) return "";
    FillName(u, u == defaultunits);
    return u->name;
}

const char* GetUnitsShortName_bn(units* u) {
    if (!u) return "";
    FillName(u, u == defaultunits);
    return u->name[0] ? u->name + 1 : u->name;
}

bool UnitsConversion_bn(const units* a, const units* b, double* factor, double* offset) {
    if (factor) *factor = 1.0;
    if (offset) *offset = 0.0;
    return !a && !b;
}

bool SameUnits_bn(const units* a, const units* b) {
    double factor = 0, offset = 0;
    return UnitsConversion_bn(a, b, &factor, &offset) && factor == 1.0 && offset == 0.0;
}

int32_t ParseUnits_bn(const char*, units** out) {
    if (out) *out = nullptr;
    return -1;
}
