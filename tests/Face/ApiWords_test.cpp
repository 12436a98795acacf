// The message vocabularies: lookups in each, the fallbacks, the marker expansion, and the
// plain words in the Messages text.
#include "Face/ApiWords.h"

#include "Basic/Error.h"
#include "support/EnvFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// FindApiWord_fc looks in the chosen vocabulary alone and gives null for a miss, while
// ApiWordFor_fc goes on to the plain words and then to the word itself. So "bnode" in vocabulary 3
// is null from the first and "node" from the second, and "bnodes" comes back unchanged.
TEST(ApiWordsTest, EachVocabularyHasItsWordsAndFallsBackToPlainWords) {
    struct Row {
        const char* word;
        int32_t vocabulary;
        const char* found; // FindApiWord_fc; NULL for none
        const char* word_for; // ApiWordFor_fc
    };
    const Row rows[] = {
        {"bndlist", 0, "BNodes", "BNodes"},
        {"bndlist", 1, "nodelist_bn", "nodelist_bn"},
        {"bndlist", 2, "nodes", "nodes"},
        {"enviro", 0, "Application", "Application"},
        {"disconnected_node_int", 0, "DisconnectedNode", "DisconnectedNode"}, // the 27th row
        {"net", 0, nullptr, "net"},                                           // only in plain words
        {"imposs_cond_indicator", 2, "\"impossible condition\" indicator", "\"impossible condition\" indicator"},
        {"bnodes", 0, nullptr, "bnodes"}, // no vocabulary lists it: the word itself
        {"BNODE", 2, nullptr, "BNODE"},   // case counts
        {"bnode", 3, nullptr, "node"},    // vocabulary 3 finds nothing; plain words still answer
    };
    for (const Row& r : rows) {
        const char* found = FindApiWord_fc(r.word, r.vocabulary);
        if (r.found) {
            ASSERT_NE(found, nullptr) << r.word << " " << r.vocabulary;
            EXPECT_STREQ(found, r.found);
        } else {
            EXPECT_EQ(found, nullptr) << r.word << " " << r.vocabulary;
        }
        EXPECT_STREQ(ApiWordFor_fc(r.word, r.vocabulary), r.word_for) << r.word << " " << r.vocabulary;
    }
    // The row of "disconnected_node_int" above is the last of these 27, so finding it shows that
    // the search reaches the end of the table.
    EXPECT_EQ(API_VOCABULARY_ROWS_fc[0], 27);
    EXPECT_EQ(API_VOCABULARY_ROWS_fc[2], 36);
}

TEST(ApiWordsTest, MarkersExpandInTheChosenVocabulary) {
    struct Case {
        const char* text;
        int32_t vocabulary;
        const char* expanded;
    };
    // A marked word is cut at 30 characters and the rest of it is dropped, not copied: of the 40
    // x's here 30 remain, followed by " end".
    const std::string longword = ">-" + std::string(40, 'x') + " end";
    const std::string cut = std::string(30, 'x') + " end";
    // An unlisted word such as "bnodes" loses only its marker. A hyphen right after the word ends
    // it and disappears, so "bnode-s" gives "BNode" plus "s". The blank and opening quote between
    // marker and word are skipped too, but the closing quote stays.
    const Case cases[] = {
        {">-bnode '%s' isn't in this >-bnodes list", 0, "BNode '%s' isn't in this bnodes list"},
        {">-bnode '%s' isn't in this >-bnodes list", 2, "node '%s' isn't in this bnodes list"},
        {"the >-bnode-s", 0, "the BNodes"},
        {"the >-bnode-s", 2, "the nodes"},
        {"a >- \"bnet\" here", 1, "a net_bn\" here"},
        {"ends with >-", 0, "ends with "},
        {longword.c_str(), 0, cut.c_str()},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandApiMarkers_fc(c.text, c.vocabulary), c.expanded) << c.text;
}

class ApiWordsMessagesTest : public EnvFixture {};

TEST_F(ApiWordsMessagesTest, TheMessagesTextShowsPlainWords) {
    ShowMessages(false);
    // The marker is still in the text passed here; the Messages text must show "node", not the
    // "BNode" of vocabulary 0.
    showerror_sy(-5105, "NULL passed for >-bnode");
    EXPECT_NE(display.messages.find("NULL passed for node"), std::string::npos) << display.messages;
    EXPECT_EQ(display.messages.find(">-"), std::string::npos);
}

} // namespace
