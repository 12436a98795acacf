// For tests of the word, number and list readers: the parse tables up, and the input
// channel reading a text the fixture keeps, closed again after each test.
#pragma once

#include <cstring>
#include <string>

#include "Basic/InChan.h"
#include "Basic/ParseErr.h"
#include "support/EnvFixture.h"

class StringChannelFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initparse_sy(true);
    }
    void TearDown() override {
        closeinchan_sy(&inchan_sy);
        initparse_sy(false);
        EnvFixture::TearDown();
    }

    // A string channel over text, with no error pending.
    void Read(const char* text) {
        closeinchan_sy(&inchan_sy);
        text_ = text;
        openinchan_sy(text_.c_str(), nullptr, FROM_STRING);
        clearparseerr_sy();
    }

    std::string text_;
};

// Same bits: the special values are compared by exact equality.
inline bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
