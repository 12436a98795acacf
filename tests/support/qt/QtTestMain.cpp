// The main of the Qt tests: one QApplication for the whole process, then the tests, then a
// check that the leak check at exit can read every thread-local block it will scan.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "support/qt/RunTimeTls.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int failed = 0;
    {
        QApplication app(argc, argv);
        failed = RUN_ALL_TESTS();
    }
    // A module that crashes the leak check does so only when its block happens to start 16
    // bytes into a page, which the environment's size decides: name every such module here,
    // on every run.
    for (const std::string& module : ModulesWithAllocatedTls()) {
        std::fprintf(stderr, "%s was loaded at run time with thread-local storage, which the leak check at exit "
                             "may misread: link it into the Qt tests (tests/CMakeLists.txt)\n", module.c_str());
        failed = 1;
    }
    return failed;
}
