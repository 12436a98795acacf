// Starts the headless platform for one test case and stops it again, leaving no window,
// menu, timer or handle behind. A test that expects the loop to starve says so.
#pragma once

#include "Platform/Platform.h"
#include "Platform/headless/Headless.h"

#include <gtest/gtest.h>

class ScopedPlatform {
  public:
    explicit ScopedPlatform(platform::headless::Options options = {}) {
        static char name[] = "tarvek-test";
        static char* argv[] = {name, nullptr};
        platform::startPlatform(platform::headless::make(options), 1, argv);
    }
    ~ScopedPlatform() {
        if (!starvationExpected) {
            EXPECT_EQ(platform::headless::inspect::starved(), 0) << "an idle wait found no input";
        }
        EXPECT_EQ(platform::headless::inspect::unexpectedAsks(), 0) << "an ask came unscripted or a scripted one never came";
        platform::stopPlatform();
    }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    bool starvationExpected = false;
};
