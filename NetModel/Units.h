// Measurement units of variables. A record is shared (the one default record, the units of
// state counts, alive between module start and stop) or owned by one variable. Units are
// never read from text, so the only names are " state" and the empty name.
#pragma once

#include <cstdint>

constexpr int UNITS_NAME_LEN = 48;

struct units {
    int32_t words[4] = {0, 0, 0, 0};  // carried along by copies, read by nothing else
    char reserved[24] = {};           // zero in every new record
    // Empty (first byte 0) until first asked for; the short name is the text after its
    // first character.
    char name[UNITS_NAME_LEN] = {};
};

// The shared default record, or NULL outside module start and stop.
units* DefaultUnits_bn();

// Module start (makes the shared record) and stop (deletes it).
void InitUnits_bn(bool start);
// Deletes a record unless it is the shared one; NULL is allowed.
void FreeUnits_bn(units* u);
// NULL for NULL; else a new record with the words and the name copied, the middle zero.
units* CopyUnits_bn(const units* u);
// "" for no units; otherwise the name (" state" for the shared record, else empty).
const char* GetUnitsName_bn(units* u);
const char* GetUnitsShortName_bn(units* u);
// Factor 1 and offset 0 always; true only when both units are absent.
bool UnitsConversion_bn(const units* a, const units* b, double* factor, double* offset);
bool SameUnits_bn(const units* a, const units* b);
// Units are not read from text: stores NULL and returns -1.
int32_t ParseUnits_bn(const char* text, units** out);
