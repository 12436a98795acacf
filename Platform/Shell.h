// Addresses and programs: an address opens with the desktop's handler; a program starts
// from an argument vector, never through a shell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

bool openAddress(const std::string& url);
std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args);
// One variable of a started program's environment: its name and value.
struct EnvironmentWord {
    std::string name, value;
};
// The same, asking the program to show its window as `show` says (PLATFORM_SHOW: normal or
// minimised) and giving it the variables of `extra`; the program's environment is ours
// otherwise.
std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args, bool minimised,
                                    const std::vector<EnvironmentWord>& extra = {});
// Cuts a configured command line into words, honouring double quotes.
std::vector<std::string> splitCommand(const std::string& command);

} // namespace platform
