/*
 * Copies text to the clipboard and pastes it back, checking both the text and the number of the
 * last error report. The display's busy flag plays another program holding the clipboard, and
 * spending the memory reserve plays a shortage. After a refusal the tests lift the condition and
 * paste again, which shows that the earlier text survived.
 */
#include "Face/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

class ClipboardTest : public EnvFixture {
  protected:
    // The pasted text, or "<none>".
    std::string Paste() {
        char* text = PasteText_fc();
        std::string pasted = text ? text : "<none>";
        freemem_ut(text);
        return pasted;
    }
    int32_t LastError() {
        rept* report = lasterror_sy(env);
        return report ? report->number : 0;
    }
};

TEST_F(ClipboardTest, EmptyClipboardHasNoTextAndPastingReportsIt) {
    EXPECT_FALSE(ClipboardHasText_fc());
    EXPECT_EQ(Paste(), "<none>");
    EXPECT_EQ(LastError(), -2423);
    EXPECT_STREQ(lasterror_sy(env)->text, "the clipboard doesn't contain any text");
}

// Without raw, each line feed gains a carriage return, so the first text grows from 8 bytes to 10.
// Null copies as an empty text, and the clipboard still counts as having text.
TEST_F(ClipboardTest, CopiedTextPastesBackWithCarriageReturnsUnlessRaw) {
    struct Case {
        const char* text;
        bool raw;
        std::string pasted;
    };
    const Case cases[] = {
        {"A\tB\nC\tD\n", false, "A\tB\r\nC\tD\r\n"}, // one byte longer per line feed
        {"A\nB", true, "A\nB"},
        {"", false, ""},
        {nullptr, false, ""},
        {"caf\xC3\xA9", false, "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        CopyText_fc(c.text, c.raw);
        EXPECT_TRUE(ClipboardHasText_fc());
        EXPECT_EQ(Paste(), c.pasted) << (c.text ? c.text : "NULL");
    }
    // Zero means that no case left a report, the null text included.
    EXPECT_EQ(LastError(), 0);
}

TEST_F(ClipboardTest, BusyClipboardIsReportedAndKeepsItsText) {
    CopyText_fc("kept", true);
    display.clipboardbusy = true;
    CopyText_fc("lost", true);
    EXPECT_EQ(LastError(), -2425);
    EXPECT_EQ(Paste(), "<none>");
    EXPECT_EQ(LastError(), -2422);
    EXPECT_STREQ(lasterror_sy(env)->text,
                 "can't paste because the clipboard is busy (the clipboard is open in another program)");
    display.clipboardbusy = false;
    EXPECT_EQ(Paste(), "kept");
}

TEST_F(ClipboardTest, WithoutTheMemoryReserveNothingIsCopiedOrPasted) {
    CopyText_fc("kept", true);
    initmemory_ut(false); // the reserve is spent
    CopyText_fc("two\nlines", false);
    EXPECT_EQ(LastError(), -2194);
    initmemory_ut(false); // spent again: the report's own blocks brought it back
    EXPECT_EQ(Paste(), "<none>");
    EXPECT_EQ(LastError(), -2424);
    // The reserve must be back before this paste, which then finds "kept": the refused copy did
    // not empty the clipboard.
    initmemory_ut(true);
    EXPECT_EQ(Paste(), "kept");
}

TEST_F(ClipboardTest, PicturesAreRefusedUntilTheyCanBeRecorded) {
    CopyText_fc("kept", true);
    CopyPicture_fc(nullptr);
    EXPECT_EQ(LastError(), -2290);
    EXPECT_STREQ(lasterror_sy(env)->text, "can't copy picture because of clipboard system error: no pictures yet");
    // A busy clipboard is reported ahead of the missing picture support, so the same call now
    // gives -2289 instead of -2290.
    display.clipboardbusy = true;
    CopyPicture_fc(nullptr);
    EXPECT_EQ(LastError(), -2289);
    display.clipboardbusy = false;
    EXPECT_EQ(Paste(), "kept");
}

} // namespace
