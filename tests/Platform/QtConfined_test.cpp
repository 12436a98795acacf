// Qt stays inside the Qt backend and the bus transport: no other source of the program
// includes a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(QtConfinedTest, OnlyTheQtBackendIncludesQt) {
    fs::path top = TARVEK_FIXTURES_DIR "/../..";
    std::string offenders;
    for (const char* dir : {"Basic", "Face", "NetModel", "Bn", "App", "Platform", "Win_Face"}) {
        if (!fs::exists(top / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / dir)) {
            fs::path p = entry.path();
            if (p.extension() != ".cpp" && p.extension() != ".h") continue;
            if (p.parent_path().filename() == "qt" || p.parent_path().filename() == "bus" || p.filename() == "main.cpp") continue;
            std::ifstream in(p);
            for (std::string line; std::getline(in, line);)
                if (line.starts_with("#include <Q")) offenders += p.lexically_relative(top).string() + " ";
        }
    }
    EXPECT_EQ(offenders, "");
}
