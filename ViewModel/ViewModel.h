// The view model's registration: puts its operations in the net model's view services
// table, so that nets have views, visual nodes and view steps. A program with views calls
// it before the environment starts; UnregisterViewModel_vn puts back the answers of no view.
#pragma once

void RegisterViewModel_vn();
void UnregisterViewModel_vn();
