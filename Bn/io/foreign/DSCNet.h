// The DSC ".dsc" reader: node blocks with titles, states and positions, and probability
// blocks that give each node its parents and its table row by row (rows never given stay
// undefined).
#pragma once

class insource;
class parser;
struct bnet;
struct rept;
struct vnet;

rept* ReadDSCNet_bn(insource* source, bnet* net, vnet* view);
