// Addresses and started programs over the backend.
#include "Platform/Shell.h"

#include "Platform/Platform.h"

#include <cctype>
#include <cstdlib>

namespace platform {

bool openAddress(const std::string& url) { return platformStarted() && backend().openAddress(url); }

std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args) {
    if (!platformStarted() || path.empty()) return std::nullopt;
    return backend().startProgram(path, args);
}

std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args, bool minimised) {
    // The started program inherits the environment as it is at the start, so the show state
    // is set for the call alone and the old value put back.
    const char* old = std::getenv("PLATFORM_SHOW");
    std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("PLATFORM_SHOW", minimised ? "minimised" : "normal", 1);
    std::optional<int64_t> pid = startProgram(path, args);
    if (kept)
        setenv("PLATFORM_SHOW", kept->c_str(), 1);
    else
        unsetenv("PLATFORM_SHOW");
    return pid;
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
