// The DXPress ".dxp" reader: the knowledge-base notes, the nodes with their titles,
// descriptions, positions, states (standard and fault), categories, costs and flags as user
// fields, and the network's relations: standard tables taken as counts, ci relations as
// noisy-max equations. Names in the `network` block are looked up by the nodes' legal forms.
#pragma once

class insource;
class parser;
struct bnet;
struct bnode;
struct rept;
struct vnet;

rept* ReadDXPressNet_bn(insource* source, bnet* net, vnet* view);
// The punctuation that follows, with "=3D" read as '=' and "=2A" dropped.
int DXPunct_bn(parser* p);
// Test hook: forgets the answer to "Condense Noisy-Max Tables?", which is asked once a run.
void ResetCondenseQuestion_bn();
