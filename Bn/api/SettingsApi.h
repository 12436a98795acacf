// The programming interface's settings ("conditions"): a state for each node of a list of
// the setting's own, made from a caller's list (optionally capturing the nodes' findings),
// read and written node by node, and stepped through every configuration of its nodes'
// states like an odometer, the last node varying fastest.
#pragma once

#include "NetModel/Value.h"

struct bndlist;
struct bnode;
struct setting_bn;

setting_bn* NewSetting_bn(const bndlist* nodes, bool capture);
void DeleteSetting_bn(setting_bn* setting);
// Adds the node at the end when the setting does not hold it.
void SetState_bn(setting_bn* setting, bnode* node, intstate state);
// The state of the node's first entry; -3 when the setting does not hold it.
intstate GetState_bn(const setting_bn* setting, const bnode* node);
void ZeroSetting_bn(setting_bn* setting);
// One odometer step; true when every entry rolled over (back at all zeros). Entries whose
// state is negative are passed over.
bool NextSetting_bn(setting_bn* setting);
