#include "Face/Fonts.h"

#include <gtest/gtest.h>

#include <string>

#include "support/EnvFixture.h"

namespace {

class FontsTest : public EnvFixture {};

fontspec_fc Times() {
    return fontspec_fc{"Times New Roman", 10, UNDERLINE_STYLE | ITALIC_STYLE, 1, nullptr, false};
}

TEST_F(FontsTest, NoDisplayCancelsUnlessScripted) {
    fontspec_fc spec = Times();
    EXPECT_FALSE(ChooseFont_fc(&spec));
    EXPECT_STREQ(spec.family, "Times New Roman");
    EXPECT_EQ(display.CountOf(DisplayKind_fc::Font), 1);
}

TEST_F(FontsTest, ChosenFontReplacesFamilySizeAndStyle) {
    fontspec_fc spec = Times();
    display.ScriptFont({std::string(40, 'F'), 125, true, false});
    EXPECT_TRUE(ChooseFont_fc(&spec));
    EXPECT_EQ(std::string(spec.family), std::string(31, 'F')); // cut to the family's room
    EXPECT_EQ(spec.size, 12);                                   // tenths divided by 10
    EXPECT_EQ(spec.style, BOLD_STYLE | UNDERLINE_STYLE);        // the dialog shows no underline
    EXPECT_EQ(spec.mode, 1);
}

} // namespace
