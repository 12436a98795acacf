// The list of command numbers against what sends them: the menus and accelerator tables of the
// compiled-in resources and the toolbar's table; and the menu bars of the window kinds against
// the menus and tables the resources hold. It lives with the face over the platform, whose
// toolbar it reads.
#include "Face/CommandNumbers.h"

#include "Win_Face/Toolbar.h"
#include "resources/Embedded.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// Each number the resources send, with the first place that sends it ("menu BNetMENU").
std::map<int32_t, std::string> numbersOfResources(const std::string& text) {
    std::map<int32_t, std::string> sent;
    std::istringstream lines(text);
    std::string line, block;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        if (line[0] != ' ') { // a top-level line opens or ends a block
            block = first == "end" ? "" : line.substr(0, line.find(' ', first.size() + 1));
            continue;
        }
        int32_t number = 0;
        if (block.rfind("menu ", 0) == 0 && first == "item" && words >> number) sent.emplace(number, block);
        if (block.rfind("accelerators ", 0) == 0) {
            std::string last = first, word;
            while (words >> word) last = word;
            sent.emplace(std::stoi(last), block);
        }
    }
    return sent;
}

// Every number the resources or the toolbar send; a toolbar row without a command sends none.
std::map<int32_t, std::string> sentNumbers() {
    std::map<int32_t, std::string> sent = numbersOfResources(EmbeddedResourceText);
    for (const toolbutton_fc& row : ToolButtons_fc)
        if (row.command != cmd::None) sent.emplace(row.command, "the toolbar");
    return sent;
}

// The program's sources as one text, the list itself and the command-name table, which names
// every command, left out.
std::string programSources(const std::filesystem::path& root) {
    std::string text;
    for (const char* folder : {"Basic", "Face", "NetModel", "Bn", "ViewModel", "Net_Edit", "Win_Face", "App"})
        for (const auto& file : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::string ext = file.path().extension().string();
            const std::string name = file.path().filename().string();
            if ((ext != ".cpp" && ext != ".h") || name == "CommandNumbers.h" || name == "CommandNames.cpp") continue;
            std::ifstream in(file.path());
            text.append(std::istreambuf_iterator<char>(in), {});
        }
    return text;
}

// Whether `text` holds `word` whole, not as the start of a longer name.
bool holdsName(const std::string& text, const std::string& word) {
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const char next = at + word.size() < text.size() ? text[at + word.size()] : ' ';
        if (!std::isalnum(static_cast<unsigned char>(next)) && next != '_') return true;
    }
    return false;
}

// The blocks of the resources that open with `keyword` ("menu", "accelerators"), by name.
std::set<std::string> blocksOf(const std::string& text, const std::string& keyword) {
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, name;
        if (line[0] != ' ' && words >> first >> name && first == keyword) names.insert(name);
    }
    return names;
}

const cmd::Entry* entryOf(int32_t number) {
    for (const cmd::Entry& e : cmd::All)
        if (e.number == number) return &e;
    return nullptr;
}

} // namespace

TEST(CommandNumbersTest, TheResourcesAreReadWhole) {
    const std::map<int32_t, std::string> sent = numbersOfResources(EmbeddedResourceText);
    EXPECT_EQ(sent.at(295), "menu InitMENU");
    EXPECT_EQ(sent.at(271), "accelerators BNetACCL") << "F8 alone sends Get Next Case";
    EXPECT_EQ(sent.at(1025), "accelerators InitACCL");
    EXPECT_EQ(sent.count(0), 0u);
}

TEST(CommandNumbersTest, EveryNumberSentIsInTheList) {
    for (const auto& [number, where] : sentNumbers())
        EXPECT_NE(entryOf(number), nullptr) << where << " sends " << number << ", which the list does not name";
}

TEST(CommandNumbersTest, EveryNameIsSentOrMarkedAsTheCodesOwn) {
    const std::map<int32_t, std::string> sent = sentNumbers();
    for (const cmd::Entry& e : cmd::All) {
        if (e.from == cmd::From::Menus)
            EXPECT_EQ(sent.count(e.number), 1u) << e.name << " (" << e.number
                                                << ") is sent by no menu, accelerator or tool button: mark it Code";
        else
            EXPECT_EQ(sent.count(e.number), 0u) << e.name << " (" << e.number << ") is marked Code but "
                                                << sent.at(e.number) << " sends it: mark it Menus";
    }
}

TEST(CommandNumbersTest, EachNumberAndNameOnce) {
    std::set<int32_t> numbers;
    std::set<std::string> names;
    for (const cmd::Entry& e : cmd::All) {
        EXPECT_TRUE(numbers.insert(e.number).second) << "number " << e.number << " twice, again as " << e.name;
        EXPECT_TRUE(names.insert(e.name).second) << e.name << " twice";
    }
}

TEST(CommandNumbersTest, EveryNameOnlyTheCodeSendsIsUsedByTheCode) {
    const char* root = std::getenv("TARVEK_SOURCE_DIR");
    if (!root) GTEST_SKIP() << "TARVEK_SOURCE_DIR names no source tree";
    const std::string sources = programSources(root);
    for (const cmd::Entry& e : cmd::All) {
        if (e.from != cmd::From::Code) continue;
        EXPECT_TRUE(holdsName(sources, std::string("cmd::") + e.name))
            << e.name << " (" << e.number << ") is marked Code but no code names it";
    }
}

TEST(CommandNumbersTest, EveryMenuBarIsAMenuAndATableOfTheResourcesAndEachIsShown) {
    const std::set<std::string> menus = blocksOf(EmbeddedResourceText, "menu");
    const std::set<std::string> tables = blocksOf(EmbeddedResourceText, "accelerators");
    std::set<std::string> shown;
    std::set<int32_t> kinds;
    for (const menubar::Entry& e : menubar::All) {
        const std::string bar = e.resource;
        EXPECT_EQ(menus.count(bar + "MENU"), 1u) << e.name << " shows " << bar << "MENU, which the resources lack";
        EXPECT_EQ(tables.count(bar + "ACCL"), 1u) << e.name << " uses " << bar << "ACCL, which the resources lack";
        EXPECT_TRUE(kinds.insert(e.kind).second) << "kind " << e.kind << " twice, again as " << e.name;
        shown.insert(bar);
    }
    for (const std::string& menu : menus)
        EXPECT_EQ(shown.count(menu.substr(0, menu.size() - 4)), 1u) << "no kind of window shows " << menu;
}
