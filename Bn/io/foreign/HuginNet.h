// The Hugin ".net" reader, built on a generic reader of "keyword name { field = value; }"
// blocks that is given, per block kind, a routine that starts the block and a finder of
// field handlers. Node names take their legal form before a node is made from them, and
// potential heads find each node by the text it was made from.
#pragma once

#include <cstdint>
#include <vector>

class ForeignNodeNames_bn;
class insource;
class parser;
struct bnet;
struct bnode;
struct rept;
struct vnet;

// A block being read: the parser, the net and view read into, the nodes the read made by
// their text in the file, the children of the potentials read so far, and the block's
// object (the net, or a node: the one made, or the potential's child).
struct foreignblock_bn {
    parser* p = nullptr;
    ForeignNodeNames_bn* names = nullptr;
    bnet* net = nullptr;
    vnet* view = nullptr;
    std::vector<const bnode*> withpotential;
    bnode* node = nullptr;
    const char* keyword = "";  // the word that opened the block
};

// Reads a field's value after its '='; throws a report that ends the block.
using ForeignField_bn = void (*)(foreignblock_bn& block);
// Starts a block; false when it has no object (the parser then holds the error).
using ForeignBegin_bn = bool (*)(foreignblock_bn& block);
// The handler of a field name, or NULL for an unknown or ignored field.
using ForeignFieldFinder_bn = ForeignField_bn (*)(const char* field);

// Where new nodes are made; positions in the file are offsets from it.
extern int32_t HuginBaseX_bn;
extern int32_t HuginBaseY_bn;

rept* ReadHuginNet_bn(insource* source, bnet* net, vnet* view);
void ReadForeignBlock_bn(foreignblock_bn& block, const char* kind, ForeignBegin_bn begin,
                         ForeignFieldFinder_bn finder);

bool BeginHuginNet_bn(foreignblock_bn& block);
bool BeginHuginNode_bn(foreignblock_bn& block);
bool BeginHuginPotential_bn(foreignblock_bn& block);
ForeignField_bn HuginNetField_bn(const char* field);
ForeignField_bn HuginNodeField_bn(const char* field);
ForeignField_bn HuginPotentialField_bn(const char* field);

// A quoted "0" or "1" (else UnknownBoolean thrown); a quoted number (else IllegalNumber
// thrown).
void ReadQuotedBool_bn(parser* p, bool* out);
void ReadQuotedReal_bn(parser* p, double* out);
