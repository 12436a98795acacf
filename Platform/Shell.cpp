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

std::optional<int64_t> startProgram(const std::string& path, const std::vector<std::string>& args, bool minimised,
                                    const std::vector<EnvironmentWord>& extra) {
    // The started program inherits the environment as it is at the start, so the variables
    // are set for the call alone and the old values put back, the last set first.
    std::vector<EnvironmentWord> words{{"PLATFORM_SHOW", minimised ? "minimised" : "normal"}};
    words.insert(words.end(), extra.begin(), extra.end());
    std::vector<std::optional<std::string>> kept;
    for (const EnvironmentWord& word : words) {
        const char* old = std::getenv(word.name.c_str());
        kept.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        setenv(word.name.c_str(), word.value.c_str(), 1);
    }
    std::optional<int64_t> pid = startProgram(path, args);
    for (size_t i = words.size(); i-- > 0;) {
        if (kept[i])
            setenv(words[i].name.c_str(), kept[i]->c_str(), 1);
        else
            unsetenv(words[i].name.c_str());
    }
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
