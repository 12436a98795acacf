// The viewer on the headless forms for tests: a scripted toolkit, a recording stand-in for
// the application, a fresh working folder made current, small nets written as net files,
// and shorthand for the user's clicks and drops.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Platform/forms/headless/HeadlessForms.h"
#include "support/TempDir.h"
#include "viewer/MainForm.h"
#include "viewer/model/ViewerLog.h"

// Records start and quit, and whether the log was still open at quit.
class RecordingLink : public ApplicationLink {
  public:
    // The result is whatever the test has put in `failure` beforehand; the call is recorded either
    // way.
    std::string start(const std::string& program) override {
        calls.push_back("start " + program);
        return failure;
    }
    // With `log` null this records "quit, log closed", so the text tells something about the log
    // only where a fixture has set the pointer.
    void quit() override { calls.push_back(log && log->isOpen() ? "quit, log open" : "quit, log closed"); }
    std::vector<std::string> calls;
    std::string failure;
    const OutputFile* log = nullptr;
};

struct NodeSpec {
    // The defaults let a node be written as a short braced list: {"A", {}, 100, 100} has no
    // parents and no title.
    NodeSpec(std::string n, std::vector<std::string> p = {}, float px = 0, float py = 0, std::string t = "")
        : name(std::move(n)), parents(std::move(p)), x(px), y(py), title(std::move(t)) {}
    std::string name;
    std::vector<std::string> parents;
    float x = 0, y = 0;
    std::string title;
};

// Names and titles go in as they are, without escaping. {"D", {"B", "C"}, 300, 300} gives "parents
// = (B, C);" and "center = (300.000000, 300.000000);". With `centres` false the visual block is
// left out, for nets that carry no positions.
inline std::string NetFileText(const std::vector<NodeSpec>& nodes, bool centres = true) {
    std::string text = "// ~->[DNET-1]->~\n\nbnet test {\n\ttitle = \"A net\";\n\n";
    for (const NodeSpec& n : nodes) {
        text += "node " + n.name + " {\n\tkind = NATURE;\n\tparents = (";
        for (size_t i = 0; i < n.parents.size(); ++i)
            text += (i ? ", " : "") + n.parents[i];
        text += ");\n";
        if (!n.title.empty()) text += "\ttitle = \"" + n.title + "\";\n";
        if (centres) text += "\tvisual V1 {\n\t\tcenter = (" + std::to_string(n.x) + ", " + std::to_string(n.y) + ");\n\t\t};\n";
        text += "\t};\n\n";
    }
    return text + "};\n";
}

// A → B, A → C, B → D, C → D, and E alone.
inline std::vector<NodeSpec> Diamond() {
    // Tests address these nodes by their place in the list, counted from 1: A is 1 and D is 4. A
    // new node belongs at the end.
    return {{"A", {}, 100, 100}, {"B", {"A"}, 300, 100}, {"C", {"A"}, 100, 300}, {"D", {"B", "C"}, 300, 300},
            {"E", {}, 500, 300}};
}

class ViewerTest : public ::testing::Test {
  protected:
    ViewerTest() : before(std::filesystem::current_path()) {
        std::filesystem::current_path(work.path());
        main = std::make_unique<mdiMain>(link, "/opt/viewer/Tarvek", services);
        // The log is part of the form's state, so the pointer can be set only once the form
        // exists; it is not owned and is valid only as long as `main`.
        link.log = &main->state.Log;
        main->onLoad();
    }
    ~ViewerTest() override {
        // The form is destroyed while the toolkit, the link and the working folder are still
        // there.
        main.reset();
        std::filesystem::current_path(before);
    }

    // The answer is queued before the menu click that uses it up. The result is whichever net is
    // active afterwards, so by itself it does not prove that this path was opened.
    frmDisplayNet* open(const std::optional<std::string>& path) {
        kit.openAnswers.push_back(path);
        main->clickMenu("mnuOpen");
        return main->activeNet();
    }
    frmDisplayNet& openNet(const std::vector<NodeSpec>& nodes, const std::string& name = "net.dne", bool centres = true) {
        std::string path = work.file(name);
        WriteWholeFile(path, NetFileText(nodes, centres));
        frmDisplayNet* w = open(path);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Goes straight to the form's toolbar, which takes an index, so the key is looked up first.
    void press(const std::string& key) { main->toolbar.click(main->toolbar.byKey(key)->Index); }
    // The keys of the pressed buttons.
    std::vector<std::string> pressed() {
        std::vector<std::string> keys;
        for (int i = 1; i <= main->toolbar.count(); ++i)
            if (main->toolbar.Buttons(i).Value == 1) keys.push_back(main->toolbar.Buttons(i).Key);
        return keys;
    }
    void clickNode(frmDisplayNet& w, int i) { w.click(w.imgNode(i)); }
    // Select mode comes first, so that the clicks choose nodes; they follow in the order given.
    void choose(frmDisplayNet& w, std::initializer_list<int> nodes) {
        press("SelectNodes");
        for (int i : nodes)
            clickNode(w, i);
    }
    // Nodes count from 1 and the vector from 0, so the mark of node 1 is at [0].
    std::vector<int> marks(frmDisplayNet& w) {
        std::vector<int> all;
        for (int i = 1; i <= w.window.NumOfNodes; ++i)
            all.push_back(w.mark(i));
        return all;
    }
    std::vector<std::string> pictures(frmDisplayNet& w) {
        std::vector<std::string> all;
        for (int i = 1; i <= w.window.NumOfNodes; ++i)
            all.push_back(w.imgNode(i).Picture);
        return all;
    }
    // The log's lines after the start line and its empty line, each of which ends in CR LF.
    std::vector<std::string> logLines() {
        std::ifstream in(work.file(kLogFile));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            // getline takes off the LF, so a proper line still ends in CR here. A line without it
            // fails the test but is kept, so the later lines stay in place.
            if (line.empty() || line.back() != '\r') ADD_FAILURE() << "a log line ends without CR LF: " << line;
            else line.pop_back();
            lines.push_back(line);
        }
        // A log of fewer than two lines is returned whole.
        if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);
        return lines;
    }

    std::filesystem::path before;
    TempDir work;
    platform::forms::HeadlessToolkit kit;
    RecordingLink link;
    FormsViewerServices services;
    std::unique_ptr<mdiMain> main;
};
