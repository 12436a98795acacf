// The memory the system can give the process now: what a table too large for it is measured
// against before it is asked for, so that such a table is refused with both figures rather
// than had on credit (the system promises more than it has, and a process that then writes
// it is killed).
#pragma once

#include <cstddef>

// Bytes the system can give now: its available memory (free, and what it can reclaim) and
// free swap, within the process's address-space and data limits and its control group's
// limit. SIZE_MAX when the system tells none of these.
size_t systemmemoryavailable_ut();

// Tables at least this large are measured against systemmemoryavailable_ut before they are
// had: below, the question costs more than a refusal would save.
constexpr size_t MEASURED_TABLE_BYTES_UT = size_t{64} << 20;

// Whether a table of `bytes` may be asked for: small tables always; large ones when the
// system can give them. `available` (when given) gets what the system can give, or SIZE_MAX
// when it was not asked.
bool systemcangive_ut(size_t bytes, size_t* available = nullptr);
