// Addresses and started programs over the backend.
#include "Platform/Shell.h"

#include "Platform/Platform.h"

#include <cctype>

namespace platform {

bool openAddress(const std::string& url) { return platformStarted() && backend().openAddress(url); }

std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args) {
    if (!platformStarted() || path.empty()) return std::nullopt;
    return backend().startProgram(path, args);
}

std::vector<std::string> splitCommand(const std::string& command) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < command.size()) {
        if (std::isspace(static_cast<unsigned char>(command[i]))) {
            ++i;
            continue;
        }
        std::string word;
        bool quoted = false;
        for (; i < command.size(); ++i) {
            char c = command[i];
            if (c == '"') quoted = !quoted;
            else if (!quoted && std::isspace(static_cast<unsigned char>(c))) break;
            else word += c;
        }
        words.push_back(word);
    }
    return words;
}

} // namespace platform
