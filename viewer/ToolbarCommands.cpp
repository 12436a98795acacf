// Node marks and pictures change together (setNode); a set text lists labels in angle
// brackets separated by ", ".
#include "viewer/ToolbarCommands.h"

#include "viewer/Explanations.h"
#include "viewer/MainForm.h"
#include "viewer/NetDrawing.h"
#include "viewer/ResultViews.h"
#include "viewer/model/DSeparation.h"
#include "viewer/model/ResultFiles.h"
#include "viewer/model/SmallestSeparatingSets.h"

#include <filesystem>
#include <initializer_list>

namespace {

// Every node whose mark is not among `keep` becomes plain.
void ResetOthers(frmDisplayNet& w, std::initializer_list<int> keep) {
    for (int i = 1; i <= w.window.NumOfNodes; ++i)
        if (std::find(keep.begin(), keep.end(), w.mark(i)) == keep.end()) w.setNode(i, kNodePicture, MarkPlain);
}

// Each label is added with a leading separator and Finish cuts the first one off: A and B give ",
// <A>, <B>" and then "<A>, <B>". An empty text stays empty.
void Append(std::string& text, const std::string& label) { text += ", <" + label + ">"; }
void Finish(std::string& text) {
    if (text.size() > 2) text.erase(0, 2);
}

// Marks the members of a result set and gives its set text.
std::string MarkResults(frmDisplayNet& w, const NodeSet& S, const char* picture) {
    std::string text;
    for (int m = 1; m <= S.Count; ++m) {
        w.setNode(S.item(m), picture, MarkResult);
        Append(text, w.nodes()[S.item(m)].Label);
    }
    Finish(text);
    return text;
}

// Both marking modes pass the same two marks, so switching between them loses neither the X-nodes
// nor the known nodes, while chosen and result nodes turn plain.
void Modes(frmDisplayNet& w, std::initializer_list<int> keep, const char* commandName, std::string& name) {
    ResetOthers(w, keep);
    name = commandName;
    SetNodeDragMode(w, 0);
}

// Collects X and Z from the marks; a node bears one mark, so the two sets can't overlap. Arcs and
// flags cover the whole net and both must be ready before FindAllYs. Without an X-node the user
// gets a message and the drawing keeps its marks.
void Observation(frmDisplayNet& w, std::string& name) {
    NodeSet X, Z, Y, all;
    std::string xText, zText, yText;
    for (int i = 1; i <= w.window.NumOfNodes; ++i) {
        if (w.mark(i) == MarkQueryX) {
            AddNode(i, X);
            Append(xText, w.nodes()[i].Label);
        } else if (w.mark(i) == MarkKnownZ) {
            AddNode(i, Z);
            Append(zText, w.nodes()[i].Label);
        }
    }
    Finish(xText);
    Finish(zText);
    if (X.Count == 0) {
        ShowMessage("At least one node has to be marked as X-nodes  ");
    } else {
        name = "AllYs ";
        FillAllNodes(all, w.window.NumOfNodes);
        ArcList arcs;
        BuildArcList(w.nodes(), arcs, all);
        // Zeroed here because MarkAncestorsOfZ writes nothing when Z is empty.
        AncestorFlags flags{};
        MarkAncestorsOfZ(w.nodes(), flags, Z, all);
        FindAllYs(X, Y, Z, all, arcs, flags);
        // Has to come before the Ys are marked: MarkResult isn't among the kept marks, so
        // afterwards it would wipe them along with the earlier results.
        ResetOthers(w, {MarkQueryX, MarkKnownZ});
        for (int m = 1; m <= Y.Count; ++m) {
            w.setNode(Y.item(m), kRoadSignUpPicture, MarkResult);
            Append(yText, w.nodes()[Y.item(m)].Label);
        }
        Finish(yText);
        ExplainObservation(w.explanation(), xText, zText, yText);
    }
    SetNodeDragMode(w, 0);
}

void Separate(frmDisplayNet& w, bool essential, std::string& name) {
    name = essential ? "MinD-Separation " : "MaxD-Separation ";
    int X = 0, Y = 0;
    if (TwoChosenNodes(w, X, Y)) {
        const NodeArray& nodes = w.nodes();
        NodeSet S;
        // MinimalSeparatingSet tests adjacency itself and fills S when it succeeds.
        // SimpleSeparatingSet makes no such test, so for the other command the links are checked
        // here and S is filled further down.
        bool adjacent = essential ? !MinimalSeparatingSet(nodes, X, Y, S)
                                  : IsParentOf(X, nodes[Y]) || IsChildOf(X, nodes[Y]);
        if (adjacent) {
            w.explanation().setText("");
            ShowMessage(" The nodes are adjacent");
        } else {
            if (!essential) SimpleSeparatingSet(nodes, S, X, Y);
            ResetOthers(w, {MarkChosen});
            // S consists of parents of X or Y, and the two aren't linked, so marking it doesn't
            // overwrite a chosen node.
            std::string sText = MarkResults(w, S, kNoSignPicture);
            if (S.Count > 0) {
                if (essential) {
                    std::vector<std::string> lines;
                    Check(XY_AllMin_D_Separation(w.state, w.window, X, Y, lines));
                    // The list must be refilled before ShowMinimalSets, which takes the frame's
                    // width from the lines it finds there.
                    w.lstMinSets.Clear();
                    for (const std::string& line : lines)
                        w.lstMinSets.AddItem(line);
                    ShowMinimalSets(w);
                }
                ExplainPair(w.explanation(), nodes, sText, X, Y);
            } else {
                ExplainEmptySet(w.explanation(), nodes, X, Y);
            }
            HighlightLabel(w.explanation(), nodes, X, kLightBlue);
            HighlightLabel(w.explanation(), nodes, Y, kBlue);
        }
    }
    SetNodeDragMode(w, 0);
}

void Isolate(frmDisplayNet& w, std::string& name) {
    name = "Separate Node ";
    // Set ahead of the check so that the early return leaves the same drag mode as a full run.
    SetNodeDragMode(w, 0);
    int X = 0;
    if (!OneChosenNode(w, X)) {
        w.explanation().setText("");
        ShowMessage("At least one node and one node only has to be chosen ");
        return;
    }
    NodeSet B;
    IsolatingSet(w.nodes(), X, B);
    std::string bText = MarkResults(w, B, kNoSignPicture);
    // Only the picture changes here, not the mark. A later ResetOthers still restores such a node,
    // because it sets mark and picture for every node whose mark it doesn't keep.
    for (int i = 1; i <= w.window.NumOfNodes; ++i)
        if (w.mark(i) != MarkResult && w.mark(i) != MarkChosen) w.imgNode(i).Picture = kRoadSignUpPicture;
    ExplainIsolation(w.explanation(), w.nodes(), bText, X);
}

void PairsList(frmDisplayNet& w, std::string& name) {
    name = "Pairs List ";
    NodeSet all;
    FillAllNodes(all, w.window.NumOfNodes);
    ArcList arcs;
    BuildArcList(w.nodes(), arcs, all);
    // ShowPairsList reads the pairs back from a file, so they have to be written first.
    Check(WritePairsList(w.state, w.window));
    ShowPairsList(w);
}

void AllPaths(frmDisplayNet& w, std::string& name) {
    name = "All Paths ";
    SetNodeDragMode(w, 0);
    int X = 0, Y = 0;
    // Returning here leaves the path buttons of an earlier run as they were.
    if (!TwoChosenNodes(w, X, Y)) return;
    Check(WriteAllPaths(w.state, w.window, X, Y));
    ShowPaths(w);
}

void Print(frmDisplayNet& w, pf::ToolButton& button, std::string& name) {
    name = "Print ";
    ShowMessage("Me.ActiveForm.PrintForm ");
    w.AutoRedraw = true;
    w.printForm(std::filesystem::path(w.window.Caption).stem().string());
    // The button releases itself, because ReleaseOtherButtons skips the position that was clicked.
    button.Value = 0;
}

} // namespace

// Logs the key's text first, then runs its branch. Keys are compared exactly; one that matches
// nothing logs nothing, does nothing and leaves `name` as it was. The branches set `name` by
// reference so that the caller can still report it after an exception.
void RunToolbarCommand(frmDisplayNet& w, pf::ToolButton& button, std::string& name) {
    const std::string& key = button.Key;
    struct Entry {
        const char* key;
        const char* eventText;
    };
    static const Entry kEvents[] = {
        {"NodesX", " Key: Interest Nodes"},     {"NodesZ", " Key: Known Nodes"},
        {"AllYs", " Key: Hypotheses Nodes"},    {"EditMode", " Key: Edit"},
        {"ClearNet", " Key: clear"},            {"SelectNodes", " Key: Select Nodes"},
        {"MaxD-Sep", " Key: Blocking Nodes"},   {"MinD-Sep", " Key: Minimal Blocking Nodes"},
        {"IsolateNode", " Key: Isolat Node"},   {"PairsList", " Key: Pairs List"},
        {"AllPaths", " Key: All Paths"},        {"Print", " Key: Print"},
    };
    for (const Entry& e : kEvents)
        if (key == e.key) w.main.log(w, e.eventText);
    if (key == "NodesX") {
        Modes(w, {MarkQueryX, MarkKnownZ}, "NodesX ", name);
    } else if (key == "NodesZ") {
        Modes(w, {MarkQueryX, MarkKnownZ}, "NodesZ ", name);
    } else if (key == "AllYs") {
        Observation(w, name);
    } else if (key == "EditMode") {
        name = "EditMode ";
        // The one command that passes 1. Pairs List and Print leave the drag mode alone, and the
        // others put it back to 0.
        SetNodeDragMode(w, 1);
    } else if (key == "ClearNet") {
        name = "Clear Net ";
        ClearNetMarks(w);
        w.fraMinSets.Visible = false;
        w.fraCbo.Visible = false;
        SetNodeDragMode(w, 0);
    } else if (key == "SelectNodes") {
        ResetOthers(w, {MarkChosen});
        w.lstMinSets.Clear();
        w.fraMinSets.Visible = false;
        w.explanation().setText("");
        name = "Select Nodes ";
        SetNodeDragMode(w, 0);
    } else if (key == "MaxD-Sep" || key == "MinD-Sep") {
        Separate(w, key == "MinD-Sep", name);
    } else if (key == "IsolateNode") {
        Isolate(w, name);
    } else if (key == "PairsList") {
        PairsList(w, name);
    } else if (key == "AllPaths") {
        AllPaths(w, name);
    } else if (key == "Print") {
        Print(w, button, name);
    }
}

// Buttons are numbered from 1, matching the Index the click handler passes. With buttons 2 and 5
// pressed and position 5, only button 2 is released.
void ReleaseOtherButtons(pf::Toolbar& bar, int position) {
    for (int i = 1; i <= bar.count(); ++i)
        if (i != position && bar.Buttons(i).Value == 1) bar.Buttons(i).Value = 0;
}

// Outermost frame of a toolbar click. The two early ends are rethrown first, as catch (...) would
// otherwise swallow them and show an error instead. Other exceptions give two boxes, the command's
// name and then the reason; with no active net window the name is still empty.
void mdiMain::Toolbar1_ButtonClick(pf::ToolButton& button) {
    std::string name;
    try {
        frmDisplayNet* w = activeNet();
        if (!w) throw pf::RunTimeError("Object variable or With block variable not set");
        RunToolbarCommand(*w, button, name);
        // Reached only when the command returns normally, so after an exception the other buttons
        // keep their state.
        ReleaseOtherButtons(toolbar, button.Index);
    } catch (const ViewerEnding&) {
        throw;
    } catch (const WindowUnloading&) {
        throw;
    } catch (const std::exception& e) {
        pf::msgBox("Toolbar1Error: " + name, pf::BoxButtons::Ok, pf::BoxIcon::Exclamation, " Toolbar1Error ");
        pf::msgBox(e.what());
    } catch (...) {
        pf::msgBox("Toolbar1Error: " + name, pf::BoxButtons::Ok, pf::BoxIcon::Exclamation, " Toolbar1Error ");
        pf::msgBox("Unknown error");
    }
}
