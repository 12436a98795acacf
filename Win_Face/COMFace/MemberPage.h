// The page for client authors: every class of the type library with its members, their
// kinds, argument and result types and the D-Bus types they travel as, and the
// enumerations' values. Made from the type library itself, so the page a checkout holds
// can be compared with it and never drifts.
#pragma once

#include <string>

// The page, in Markdown.
std::string AutomationMemberPage_fc();
