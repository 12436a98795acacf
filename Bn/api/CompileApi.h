// The programming interface of compiling: compiles the net and updates its beliefs (a
// link environment's net is compiled by the application it stands for).
#pragma once

struct bnet;

void CompileNet_bn(bnet* net);
