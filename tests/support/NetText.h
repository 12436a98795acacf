// A net as its text net file, the creation comment line left out: two nets whose texts
// agree hold the same nodes, links, tables, findings and fields.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Basic/File.h"
#include "Basic/Strings.h"
#include "Bn/io/NetWrite.h"
#include "support/TempDir.h"

// A net file's text without its creation comment, which carries the time of writing.
inline std::string WithoutCreationLine(const std::string& text) {
    const size_t start = text.find("// File created by ");
    if (start == std::string::npos) return text;
    const size_t end = text.find('\n', start);
    return text.substr(0, start) + (end == std::string::npos ? "" : text.substr(end));
}

inline std::string NetText(bnet* net, environ_pz* env) {
    TempDir dir;
    const std::string path = dir.file("net.dne");
    filespec* file = newfilespec_ut(newstr_ut(path.c_str()), env);
    EXPECT_EQ(WriteNetText_bn(net, file), nullptr);
    freefilespec_ut(file);
    return WithoutCreationLine(ReadWholeFile(path));
}
