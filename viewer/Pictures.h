// The viewer's own pictures, built into the program: the node pictures by the names the
// forms use and the toolbar icons ("tool-" and the button's key). Never read from a folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Each picture's file name in resources/viewer and its PNG bytes.
const std::vector<std::pair<std::string, std::string>>& EmbeddedPictures();
// The pictures under the names the forms use: "Node.bmp" for Node.png and so on.
std::vector<std::pair<std::string, std::string>> ViewerPictures();
