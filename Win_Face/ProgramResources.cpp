// The program's compiled-in resources given to the platform.
#include "Win_Face/ProgramResources.h"

#include "Platform/Resources.h"
#include "resources/Embedded.h"

#include <cstdio>
#include <map>
#include <string>

using namespace platform;

// Gathers the embedded files by name, parses the resource text against them and hands the result
// to the platform, even when errors were found.
bool UseProgramResources_fc() {
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < EmbeddedResourceFileCount; ++i) {
        const EmbeddedFile& f = EmbeddedResourceFiles[i];
        // Built with an explicit size, so zero bytes inside a file are kept.
        files[f.name] = std::string(reinterpret_cast<const char*>(f.data), f.size);
    }
    ErrorList errors;
    Resources resources = Resources::parse(EmbeddedResourceText, errors, files);
    for (const std::string& e : errors) std::fprintf(stderr, "resources: %s\n", e.c_str());
    useResources(std::move(resources));
    return errors.empty();
}
