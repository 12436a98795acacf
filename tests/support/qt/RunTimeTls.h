// Modules loaded at run time whose thread-local storage this thread holds in a block of the
// checked allocator. The leak check at exit takes such a block's bounds from the 16 bytes
// before it whenever the block starts 16 bytes into a page, and there it reads the allocator's
// own header: it scans a garbage range and crashes after every test has passed. A module
// linked into the program keeps its storage in the static block instead, which the check
// reads right (tests/CMakeLists.txt links the ones Qt's plugins bring).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ModulesWithAllocatedTls();
