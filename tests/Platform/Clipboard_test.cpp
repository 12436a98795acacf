// The clipboard's text: exact bytes, outside data checked, a busy clipboard.
#include "Platform/Clipboard.h"

#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

TEST(ClipboardTest, OutsideBytesAreKeptWhenUtf8AndReadAsLatin1Otherwise) {
    struct Row {
        std::string bytes, text;
    } rows[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"caf\xE9", "caf\xC3\xA9"},                 // Latin-1 é
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},           // an overlong slash is no UTF-8
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"}, // a surrogate neither
        {"cut \xE2\x82", "cut \xC3\xA2\xC2\x82"},   // a sequence cut short
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Row& r : rows) EXPECT_EQ(clipboard::textOfBytes(r.bytes), r.text) << r.bytes;
}

TEST(ClipboardTest, TextComesBackAsItsBytesAndABusyClipboardRefuses) {
    ScopedPlatform scope;
    std::string text, why;
    EXPECT_FALSE(clipboard::hasText());
    EXPECT_EQ(clipboard::getText(text, &why), ClipStatus::NoText);
    headless::clipboardBytes("no terminator"); // another program's data
    ASSERT_EQ(clipboard::getText(text), ClipStatus::Ok);
    EXPECT_EQ(text, "no terminator");
    EXPECT_EQ(clipboard::putText("a\r\nb"), ClipStatus::Ok);
    EXPECT_EQ(headless::inspect::clipboard(), "a\r\nb");
    headless::clipboardBusy(true);
    EXPECT_EQ(clipboard::putText("x", &why), ClipStatus::Busy);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(clipboard::getText(text), ClipStatus::Busy);
    EXPECT_EQ(headless::inspect::clipboard(), "a\r\nb");
}

} // namespace
