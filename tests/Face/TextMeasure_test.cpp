#include "Face/TextMeasure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Face/Display.h"
#include "Face/Fonts.h"
#include "GraphicsFixture.h"

namespace {

class TextMeasureTest : public GraphicsFixture {
  protected:
    void TearDown() override {
        for (font* fo : fonts_) FreeFont_fc(fo);
        GraphicsFixture::TearDown();
    }
    font* Font(int32_t points) {
        fonts_.push_back(NewFont_fc("Arial", points, nullptr));
        return fonts_.back();
    }

  private:
    std::vector<font*> fonts_;
};

constexpr int32_t ONE = 1 << 16;

// At s points: ascent s, descent s div 4, leading 0, widest s, each character 3s div 5.
TEST_F(TextMeasureTest, MetricsFollowTheNoDisplayMetricInFixedPoint) {
    struct Case {
        int32_t points, ascent, descent, widest;
    };
    const Case cases[] = {{10, 10, 2, 10}, {9, 9, 2, 9}, {3, 3, 0, 3}, {100000, 32767, 8191, 32767}};
    for (const Case& c : cases) {
        fontmetrics_fc metrics;
        GetFontMetricsOf_fc(Font(c.points), &metrics);
        EXPECT_EQ(metrics.ascent, c.ascent * ONE) << c.points;
        EXPECT_EQ(metrics.descent, c.descent * ONE) << c.points;
        EXPECT_EQ(metrics.leading, 0) << c.points;
        EXPECT_EQ(metrics.widmax, c.widest * ONE) << c.points;
    }
    GetFontMetricsOf_fc(Font(10), nullptr); // nothing to fill
}

TEST_F(TextMeasureTest, WidthCountsUtf8CharactersNotBytes) {
    struct Case {
        const char* text;
        int32_t points, width;
    };
    const Case cases[] = {
        {"", 10, 0},          {"Abc", 10, 18},    {"Abc", 9, 15},
        {"\xC3\xA9t\xC3\xA9", 10, 18}, // "été": three characters in five bytes
        {"\xE2\x82\xAC", 20, 12},      // one three-byte character
        {nullptr, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextWidthIn_fc(c.text, Font(c.points)), c.width) << (c.text ? c.text : "NULL");
}

TEST_F(TextMeasureTest, NoFontMeasuresAsTheDefaultDescription) {
    EXPECT_EQ(TextWidthIn_fc("abcd", nullptr), 4 * 6); // Times New Roman 10
    coord size;
    TextSize_fc(&size, "abcd", nullptr);
    EXPECT_EQ(size.x, 24);
    EXPECT_EQ(size.y, 12);
}

TEST_F(TextMeasureTest, TextSizeIsWidthAndAscentPlusDescent) {
    coord size;
    TextSize_fc(&size, "Node_1", Font(12)); // 6 characters of 7; 12 + 3
    EXPECT_EQ(size.x, 42);
    EXPECT_EQ(size.y, 15);
}

TEST_F(TextMeasureTest, BlockSizeIsWidestLineAndOneLineHeightPerLine) {
    struct Case {
        const char* text;
        int32_t width, lines;
    };
    // At 10 points a character is 6 wide and a line 12 high.
    const Case cases[] = {
        {"", 0, 0},
        {"ab\nabcd", 24, 2},      // the second line is the wider
        {"abcd\nab", 24, 2},
        {"abc\n", 18, 1},         // a final line end adds no line
        {"\n", 0, 1},
        {"a\r\nbb", 12, 3},       // CR LF ends two lines
        {"a\rb\n\nccc", 18, 4},
    };
    for (const Case& c : cases) {
        coord size;
        TextBlockSize_fc(&size, c.text, Font(10));
        EXPECT_EQ(size.x, c.width) << c.text;
        EXPECT_EQ(size.y, c.lines * 12) << c.text;
    }
}

TEST_F(TextMeasureTest, NullTextIsAnInternalErrorAndMeasuresNothing) {
    ExpectInternalErrors();
    coord size{5, 5};
    TextBlockSize_fc(&size, nullptr, Font(10));
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
}

// A display of its own measures every line where it lies in the caller's text, which
// stays as it was: the measures may be taken from text that cannot be written.
class RecordingDisplay : public NoDisplay_fc {
  public:
    int32_t TextWidth(const fontspec_fc&, const char* text, size_t length) override {
        pieces.emplace_back(text, length);
        return static_cast<int32_t>(length) * 100;
    }
    TextMetrics_fc FontMetrics(const fontspec_fc&) override { return {7, 3, 1, 9}; }
    std::vector<std::string> pieces;
};

TEST_F(TextMeasureTest, BlockSizeMeasuresThroughTheDisplayByPositionAndLength) {
    RecordingDisplay recording;
    SetDisplay_fc(&recording);
    static const char text[] = "one\ntwo words\rx";
    coord size;
    TextBlockSize_fc(&size, text, Font(10));
    SetDisplay_fc(nullptr);
    EXPECT_EQ(recording.pieces, (std::vector<std::string>{"one", "two words", "x"}));
    EXPECT_EQ(size.x, 900);
    EXPECT_EQ(size.y, 3 * 11);
    EXPECT_STREQ(text, "one\ntwo words\rx");
}

} // namespace
