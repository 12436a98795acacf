// Compiling a net into a junction tree: the programming-interface entry, the driver that
// raises a net from level 0 to 1 (checks, elimination order, triangulation, cliques, join
// tree, home cliques) and the checks made before it. A failed compile leaves the net at
// level 0, so the next compile starts over.
#pragma once

#include <cstdint>

#include "NetModel/NodeList.h"

struct bnet;
struct rept;

// Modes of the checks before compiling.
enum CompileCheckMode_bn : int32_t { STRICT_COMPILE_CHECK = 0, LENIENT_COMPILE_CHECK = 2 };

// Compiles strictly without the report line; unless that fails, the automatic update.
rept* CompileNetAndUpdate_bn(bnet* net);
// NULL when the net is compiled (already, or now); else the error, the net at level 0.
// `optimize` rebuilds with the elimination-order search; `strict` makes incomplete tables
// errors rather than questions; `report` prints the sizes of the tree built.
rept* CompileJunctionTree_bn(bnet* net, bool optimize, bool strict, bool report);
// NULL when the nodes may be compiled; else the first fault found, made but not shown.
rept* CheckNetForCompile_bn(const bndlist& nodes, int32_t mode);
