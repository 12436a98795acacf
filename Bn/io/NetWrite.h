// The text net file writer: a net, its fields, definition nodes, placeholders and nodes
// written as a `bnet` block that reads back into the same net. Only what differs from the
// templates (or from the definition a node inherits) is written. Writing never changes
// the net: tables are translated into their file form while they are printed.
#pragma once

#include <cstdint>
#include <string>

#include "NetModel/FieldTables.h"
#include "Bn/core/NetTexts.h"

struct bnet;
struct bnode;
struct filespec;
struct outchanrec_sy;
struct rept;

// What a field writer needs: the options of this file (adjusted to the net) and the
// indentation of the statement being written; continuation lines go one tab deeper.
struct NetWriteState_bn {
    const bnet* net = nullptr;  // the net being written (its time dimensions)
    PrintOptionsRec_bn options;
    std::string indent;
};

using NetFieldWriter_bn = void (*)(const bnet* net, const NetWriteState_bn& state);
using NodeFieldWriter_bn = void (*)(const bnode* node, const NetWriteState_bn& state);
constexpr int NUM_NET_WRITERS_bn = 14;
constexpr int NUM_NODE_WRITERS_bn = 30;
// Indexed by field number; each slot holds its field's writer.
extern NetFieldWriter_bn NetFieldWriters_bn[NUM_NET_WRITERS_bn];
extern NodeFieldWriter_bn NodeFieldWriters_bn[NUM_NODE_WRITERS_bn];
// Fills both tables: every slot first with a writer that reports it can't print the
// field (-2072 net, -2021 node), then with its own writer.
void InstallNetFieldWriters_bn();
// Sets the print options to their start values, installs the net file's field writers and
// starts the probability formats.
void InitPrintModule_bn();

// Writers of the caller's opaque user data of a net or node record; NULL means success.
using UserDataWriter_bn = rept* (*)(void* value, outchanrec_sy* file, void* record);
// The default hook: writes nothing and succeeds.
rept* NoUserData_bn(void* value, outchanrec_sy* file, void* record);
extern UserDataWriter_bn NetUserDataWriter_bn;
extern UserDataWriter_bn NodeUserDataWriter_bn;

// Whether a node field must be written (and must be present when read): `name` and
// `discrete` always, `kind` and `parents` unless the node is a placeholder, `numstates`
// for a discrete node.
bool NodeFieldRequired_bn(int field, const bnode* node);

// Writes the net to the file of `file`: into its open file number at the current
// position when it has one, else to a new text at its path. NULL, or the report of the
// failure: the channel's open error (-2250), or -2470 when writing, flushing or closing
// the file failed. The previous output channel is current again afterwards.
rept* WriteNetText_bn(bnet* net, filespec* file);
