/*
 * Exercises the checks of a colour and of a font held in a field. Each test opens a scope with
 * Context, passes the address of the field along with a default, and looks at the returned report
 * (null when the field is sound) and at what the field holds afterwards. The scope is not an
 * argument of the checks, yet it supplies the names in the report and the choice to repair, so it
 * has to be alive while they run.
 */
#include "Face/FieldChecks.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/Check.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "GraphicsFixture.h"

namespace {

// The checks get only an index into this list, so its order must agree with the two constants
// below: COLOR_FIELD, 1, is reported as `backcolor`.
const char* const FIELDS[] = {"nodefont", "backcolor"};
constexpr int FONT_FIELD = 0;
constexpr int COLOR_FIELD = 1;

class FieldChecksTest : public GraphicsFixture {
  protected:
    // Checks of the view "Asia", repairing or not.
    checkscope_sy Context(bool repair) { return checkscope_sy(FIELDS, "view", "Asia", repair); }
};

TEST_F(FieldChecksTest, SoundFieldsPass) {
    auto scope = Context(true);
    brush* color = WhiteColor_fc;
    font* fo = DefaultFont__fc;
    EXPECT_EQ(CheckColorField_fc(&color, BlackColor_fc, -1215, COLOR_FIELD), nullptr);
    EXPECT_EQ(CheckFontField_fc(&fo, DefaultFont__fc, -1208, FONT_FIELD), nullptr);
    EXPECT_EQ(color, WhiteColor_fc);
}

TEST_F(FieldChecksTest, ColorReportsNameTheFieldAndRepairStoresACopyOfAPlainDefault) {
    brush* plain = NewColor_fc(0.2, 0.4, 0.6);
    // A live object of another type, so the check has real memory to look at when it refuses it as
    // a colour.
    font* notacolor = DefaultFont__fc;
    struct Case {
        brush* held;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "`backcolor` of view 'Asia' is missing its color"},
        {reinterpret_cast<brush*>(notacolor), "`backcolor` of view 'Asia' is not a legal color"},
    };
    for (const Case& c : cases) {
        auto scope = Context(true);
        brush* field = c.held;
        rept* report = CheckColorField_fc(&field, plain, -1215, COLOR_FIELD);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->number, -1215);
        EXPECT_STREQ(report->text, c.text);
        EXPECT_EQ(report->fixstate, WAS_PATCHED);
        ASSERT_NE(field, plain); // its own copy: freeing both frees nothing twice
        EXPECT_EQ(field->blue, plain->blue);
        // The repaired field holds a separate colour in each round; the default itself serves both
        // rounds and is freed after the loop.
        FreeColor_fc(field);
    }
    FreeColor_fc(plain);
}

TEST_F(FieldChecksTest, RepairSharesAPermanentDefaultAndWithoutRepairNothingChanges) {
    {
        auto scope = Context(true);
        brush* field = nullptr;
        CheckColorField_fc(&field, BlackColor_fc, -1217, COLOR_FIELD);
        EXPECT_EQ(field, BlackColor_fc);
    }
    auto scope = Context(false);
    brush* field = nullptr;
    rept* report = CheckColorField_fc(&field, BlackColor_fc, -1217, COLOR_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_NE(report->fixstate, WAS_PATCHED);
    EXPECT_EQ(field, nullptr);
}

TEST_F(FieldChecksTest, CallersFormatReplacesTheStandardText) {
    auto scope = Context(false);
    brush* field = nullptr;
    // The format and its arguments make up the whole text, so neither `backcolor` nor the scope's
    // wording appears in it.
    rept* report = CheckColorField_fc(&field, BlackColor_fc, -1212, COLOR_FIELD,
                                      "color %d of view '%s' is missing", 3, "Asia");
    ASSERT_NE(report, nullptr);
    EXPECT_STREQ(report->text, "color 3 of view 'Asia' is missing");
}

TEST_F(FieldChecksTest, MissingOrDamagedFontGetsOneReportAndOneCopyOfTheDefault) {
    font* def = NewFont_fc("Geneva", 10, nullptr);
    brush* notafont = WhiteColor_fc;
    struct Case {
        font* held;
        std::string text;
    };
    const Case cases[] = {
        {nullptr, "`nodefont` of view 'Asia' is missing its font"},
        {reinterpret_cast<font*>(notafont), "`nodefont` of view 'Asia' has damaged font (type = 17)"},
    };
    for (const Case& c : cases) {
        auto scope = Context(true);
        font* field = c.held;
        rept* report = CheckFontField_fc(&field, def, -1208, FONT_FIELD);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->text, c.text);
        EXPECT_EQ(report->fixstate, WAS_PATCHED);
        ASSERT_NE(field, def);
        EXPECT_TRUE(SameFontSpec_fc(&field->spec, &def->spec));
        // An unselected copy: FreeFont_fc refuses a font whose refcount is not 0.
        EXPECT_EQ(field->refcount, 0);
        FreeFont_fc(field);
    }
    FreeFont_fc(def);
}

TEST_F(FieldChecksTest, FontStyleOfAllThreeBitsIsRefusedAndRepairedToPlain) {
    font* fo = NewFont_fc("Arial", 10, nullptr);
    // 6 is 4 + 2, the highest style with one bit still clear; 7, tried below, is 4 + 2 + 1.
    for (int32_t style : {0, 6}) {
        fo->spec.style = style;
        auto scope = Context(true);
        EXPECT_EQ(CheckFontField_fc(&fo, DefaultFont__fc, -1208, FONT_FIELD), nullptr) << style;
    }
    fo->spec.style = 7;
    auto scope = Context(true);
    rept* report = CheckFontField_fc(&fo, DefaultFont__fc, -1208, FONT_FIELD);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->number, -1208);
    EXPECT_EQ(fo->spec.style, 0);
    FreeFont_fc(fo);
}

} // namespace
