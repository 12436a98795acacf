// The toolbar's commands on the active net window: the three marking modes, Edit, and the
// commands that clear, find the Ys of an observation, separate or isolate chosen nodes,
// list pairs and paths, and print. Each writes its log line before any check.
#pragma once

#include "viewer/DisplayNet.h"

#include <string>

// Runs the command of `key` on the window; `name` is set to the command's name for the
// error report as the command goes.
void RunToolbarCommand(frmDisplayNet& w, pf::ToolButton& button, std::string& name);
// Releases every pressed button at any other position.
void ReleaseOtherButtons(pf::Toolbar& bar, int position);
