// Argument checks of settings, and of a state passed with its node: the contents check of
// a setting (its nodes against an expected list, each entry's state against what the
// caller allows) and the common check of a setting argument by checking level. Also the
// check of a sensitivity measurer passed.
#pragma once

#include <cstdint>

#include "NetModel/Value.h"
#include "Bn/env/ApiFrame.h"

struct Case;
struct bndlist;
struct bnode;
struct sensv;
struct setting_bn;

// NULL contents -5159; with `expected`, another count (-5160 for the parents of `child`,
// else -5161) or another node at some place (-5162, -5163); a node without states
// (-5164, -5165); an entry -3, -4 or -5 that the caller does not allow (-5166 … -5171).
// Any other entry outside its node's states is an internal error and fails the check.
bool CheckICase_bn(const Case* contents, const bndlist* expected, bool undefallowed,
                   bool impossallowed, bool wildcardallowed, const bnode* child);

// A setting record: NULL -5157 and not a setting -5172, refused at every level, silently
// below QuickCheck. Its entries are not looked at.
bool CheckSettingRecordPassed_pz(const setting_bn* setting);
// A setting argument: the record checked, then from RegularCheck CheckICase_bn with the
// entries allowed.
bool CheckSettingPassed_pz(const setting_bn* setting, bool undefallowed, bool impossallowed,
                           bool wildcardallowed);

// A sensitivity measurer: NULL -5155 and not a measurer -5156, refused at every level,
// silently below QuickCheck.
bool CheckSensvPassed_pz(const sensv* sv);
