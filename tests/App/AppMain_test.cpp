// The command line: its words one by one, options and nets in order, and the quit they ask.
#include "App/AppMain.h"

#include "Win_Face/FaceState.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

#include <cstring>

namespace {

// Calls NextCommandWord_fc on one text per row and checks both what it stores and where it stops.
// The returned pointer stays on the blank after the word, so the next call has to skip it.
TEST(NextCommandWordTest, WordsQuotesAndLimits) {
    struct Row {
        const char* text;
        int32_t length;
        const char* word;
        const char* rest;
    };
    // The length caps what is stored, not what is consumed: "abcdef rest" with 3 stores "abc", yet
    // the rest is " rest" and not "def rest". A closing quote is consumed as well, and a missing
    // one lets the word run to the end of the text.
    const Row rows[] = {
        {"  asia.dne next", 259, "asia.dne", " next"},
        {"\t\"a b.dne\" next", 259, "a b.dne", " next"},
        {"\"unclosed name", 259, "unclosed name", ""},
        {"\"\" x", 259, "", " x"},
        {"abcdef rest", 3, "abc", " rest"},
        {"\"abcdef\" rest", 2, "ab", " rest"},
        {"", 259, "", ""},
        {"   ", 259, "", ""},
    };
    for (const Row& row : rows) {
        char buffer[300];
        // Filled with a non-zero letter so that a missing terminator shows, above all in the rows
        // whose word is empty.
        std::memset(buffer, 'x', sizeof buffer);
        const char* rest = NextCommandWord_fc(buffer, row.text, row.length);
        EXPECT_STREQ(buffer, row.word) << row.text;
        EXPECT_STREQ(rest, row.rest) << row.text;
    }
}

class CommandLineTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        StartedEnvFixture::SetUp();
        ResetFaceState_fc();
        ShowMessages(false);
        display.messages.clear();
    }
    void TearDown() override {
        // The nets go first, while the environment they were read in is still up.
        FreeCommandLineNets_fc();
        StartedEnvFixture::TearDown();
    }
    std::string nets(const char* name) { return std::string(TARVEK_NETS_DIR) + "/" + name; }
    // The order in which nets were read, by name, from the Messages text.
    std::string readOrder() {
        std::string order;
        // The marker "Net '" is five characters long, so the name starts at at + 5 and ends before
        // the next quote. With "Net 'asia'" at 0 the quote is at 9, and 9 - 0 - 5 gives the four
        // letters of the name.
        for (size_t at = 0; (at = display.messages.find("Net '", at)) != std::string::npos; at += 5)
            order += display.messages.substr(at + 5, display.messages.find('\'', at + 5) - at - 5) + " ";
        return order;
    }
};

TEST_F(CommandLineTest, OptionsAndNetsInOrder) {
    struct Row {
        const char* name;
        std::vector<std::string> words;
        const char* order;
        bool quits;
        const char* says; // in the Messages text or a box, "" for nothing more
    };
    std::string asia = nets("asia.dne"), alarm = nets("alarm.dne");
    // Options are matched by case: "/print" asks for the quit, while "/Print" is reported with
    // 2278 and the net after it is still read.
    const Row rows[] = {
        {"several nets", {asia, alarm}, "asia alarm ", false, ""},
        {"print", {"/print", asia}, "asia ", true, ""},
        {"-print", {"-print", alarm, asia}, "alarm asia ", true, ""},
        {"Print is unknown", {"/Print", asia}, "asia ", false, "2278"},
        {"embedding is unknown", {"-embedding", alarm}, "alarm ", false, "2278"},
        {"Embedding ignored", {"-Embedding", asia}, "asia ", false, ""},
        {"uninstall", {"/uninstall", asia}, "asia ", true, "That feature is not yet available."},
        {"printto", {"-printto"}, "", true, "That feature is not yet available."},
        {"print as the last word", {asia, "-print"}, "asia ", true, "no net file after it"},
        {"an absolute path is no option", {asia}, "asia ", false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        display.Reset();
        // The flag is global, so a quit asked by one row would otherwise carry into the next.
        QuitRequested_fc = false;
        RunCommandLine_fc(env, row.words);
        FreeCommandLineNets_fc();
        EXPECT_EQ(readOrder(), row.order);
        EXPECT_EQ(QuitRequested_fc, row.quits);
        std::string shown = display.messages;
        for (const DisplayCall_fc& call : display.calls) shown += call.text;
        // An empty string is found in any text, so this check passes by itself for the rows that
        // say nothing; the check for 2278 below is the one that counts for them.
        EXPECT_NE(shown.find(row.says), std::string::npos) << shown;
        if (!*row.says) {
            EXPECT_EQ(shown.find("2278"), std::string::npos) << shown;
        }
    }
}

TEST_F(CommandLineTest, AMissingNetIsReportedAndTheNextStillRead) {
    RunCommandLine_fc(env, {"/no/such/net.dne", nets("asia.dne")});
    EXPECT_EQ(readOrder(), "asia ");
    EXPECT_NE(display.messages.find("/no/such/net.dne"), std::string::npos) << display.messages;
}

} // namespace
