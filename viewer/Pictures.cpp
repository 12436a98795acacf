// The node pictures keep the names the windows set ("Node.bmp" …); the template's and the
// icons keep their file names.
#include "viewer/Pictures.h"

std::vector<std::pair<std::string, std::string>> ViewerPictures() {
    std::vector<std::pair<std::string, std::string>> named;
    for (const auto& [file, bytes] : EmbeddedPictures()) {
        std::string name = file;
        bool node = file.starts_with("Node") && file != "NodeTemplate.png";
        if (node) name = file.substr(0, file.size() - 4) + ".bmp";
        named.emplace_back(name, bytes);
    }
    return named;
}
