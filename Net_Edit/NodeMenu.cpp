// Until the pop-up exists the menu offers nothing and enters no finding.

#include "Net_Edit/NodeMenu.h"

void NodeFindingMenu_vn(bnode*, int32_t, int32_t) {}
