// Shared by the viewer model's tests: a recording stand-in for the screen with a fixed text
// metric, a fixture with its own state and working folder, random acyclic nets written as
// net files, and brute-force d-separation on plain parent lists.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "viewer/model/FileOpeners.h"
#include "viewer/model/NetReader.h"
#include "viewer/model/ViewerServices.h"
#include "viewer/model/ViewerState.h"

struct ShownMessage {
    std::string text;
    std::string title;
    MsgIcon icon;
    MsgButtons buttons;
};

class RecordingServices : public ViewerServices {
  public:
    static constexpr float kTwipsPerByte = 100;
    MsgAnswer messageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override {
        shown.push_back({text, title, icon, buttons});
        return MsgAnswer::Ok;
    }
    float textWidth(const std::string& text) override { return kTwipsPerByte * text.size(); }
    std::string dateText() override { return date; }
    std::string timeText() override { return time; }

    std::vector<std::string> texts() const {
        std::vector<std::string> all;
        for (const ShownMessage& m : shown)
            all.push_back(m.text);
        return all;
    }

    std::vector<ShownMessage> shown;
    std::string date = "12-15-26";
    std::string time = "01:02:03";
};

class ViewerModelTest : public ::testing::Test {
  protected:
    ViewerModelTest() : state(screen) {
        state.WorkFolder = work.path();
        window.WindowIndex = 1;
        window.Caption = work.file("net.dne");
    }

    NetRec& net() { return NetOf(state, window); }
    const NodeArray& nodes() { return net().Nodes; }

    // Reads a net file as the window does: open, read, close, link.
    ViewerStatus LoadFile(const std::string& path) {
        net() = EmptyNet;
        window.NumOfNodes = 0;
        window.MaxNameLen = 0;
        InputFile file;
        ViewerStatus status = OpenInputFile(state, file, path);
        if (status != ViewerStatus::Continue) return status;
        status = ReadNet(state, window, file);
        file.close();
        if (status != ViewerStatus::Continue) return status;
        return LinkNodes(screen, net().Nodes, window.NumOfNodes);
    }
    ViewerStatus LoadText(const std::string& text) {
        std::string path = work.file("net.dne");
        WriteWholeFile(path, text);
        return LoadFile(path);
    }

    RecordingServices screen;
    TempDir work;
    ViewerState state;
    NetWindow window;
};

// ---- Nets as plain parent lists, node numbers 1 .. n (index 0 unused)

struct Dag {
    int n = 0;
    std::vector<std::vector<int>> parents;
    std::vector<std::vector<int>> children() const {
        std::vector<std::vector<int>> kids(n + 1);
        for (int v = 1; v <= n; ++v)
            for (int p : parents[v])
                kids[p].push_back(v);
        return kids;
    }
};

// A random acyclic net whose numbering is no topological order: a hidden random order
// decides which links may exist; each node gets up to maxParents parents from earlier
// nodes of that order (none with 20 children already), listed in random order.
inline Dag RandomDag(std::mt19937& rng, int n, int maxParents) {
    Dag dag{n, std::vector<std::vector<int>>(n + 1)};
    std::vector<int> order(n), childCount(n + 1, 0);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), rng);
    for (int k = 1; k < n; ++k) {
        std::vector<int> earlier;
        for (int i = 0; i < k; ++i)
            if (childCount[order[i]] < 20) earlier.push_back(order[i]);
        int most = std::min(static_cast<int>(earlier.size()), maxParents);
        int wanted = std::uniform_int_distribution<int>(0, most)(rng);
        std::shuffle(earlier.begin(), earlier.end(), rng);
        dag.parents[order[k]].assign(earlier.begin(), earlier.begin() + wanted);
        for (int p : dag.parents[order[k]])
            ++childCount[p];
    }
    return dag;
}

// Distinct random nodes, none of `besides`.
inline std::vector<int> RandomNodes(std::mt19937& rng, const Dag& dag, int count,
                                    const std::vector<int>& besides = {}) {
    std::vector<int> all;
    for (int v = 1; v <= dag.n; ++v)
        if (std::find(besides.begin(), besides.end(), v) == besides.end()) all.push_back(v);
    std::shuffle(all.begin(), all.end(), rng);
    all.resize(std::min<std::size_t>(all.size(), count));
    return all;
}

inline std::string NodeName(int v) {
    return "n" + std::to_string(v);
}

// The net file of a Dag: node lines in number order, each with its parents line, as the
// engine writes them.
inline std::string NetText(const Dag& dag) {
    std::string text = "// ~->[DNET-1]->~\n\nbnet random {\nautoupdate = TRUE;\n\n";
    for (int v = 1; v <= dag.n; ++v) {
        text += "node " + NodeName(v) + " {\n\tkind = NATURE;\n\tparents = (";
        for (std::size_t i = 0; i < dag.parents[v].size(); ++i)
            text += (i ? ", " : "") + NodeName(dag.parents[v][i]);
        text += ");\n\t};\n\n";
    }
    return text + "};\n";
}

// ---- Brute-force d-separation

inline std::vector<bool> AncestorsAndSelf(const Dag& dag, const std::vector<int>& of) {
    std::vector<bool> in(dag.n + 1, false);
    std::vector<int> stack(of.begin(), of.end());
    while (!stack.empty()) {
        int v = stack.back();
        stack.pop_back();
        if (in[v]) continue;
        in[v] = true;
        for (int p : dag.parents[v])
            stack.push_back(p);
    }
    return in;
}

// y is separated from X by Z when removing Z disconnects X from y in the moral graph of the
// ancestors of X, Z and y.
inline bool MoralSeparated(const Dag& dag, const std::vector<int>& X, const std::vector<int>& Z,
                           int y) {
    std::vector<int> of(X);
    of.insert(of.end(), Z.begin(), Z.end());
    of.push_back(y);
    std::vector<bool> an = AncestorsAndSelf(dag, of);
    std::vector<std::vector<bool>> edge(dag.n + 1, std::vector<bool>(dag.n + 1, false));
    for (int v = 1; v <= dag.n; ++v) {
        if (!an[v]) continue;
        const std::vector<int>& ps = dag.parents[v];
        for (int p : ps)
            edge[p][v] = edge[v][p] = true;
        for (int p : ps)
            for (int q : ps)
                if (p != q) edge[p][q] = true;
    }
    std::vector<bool> blocked(dag.n + 1, false), seen(dag.n + 1, false);
    for (int z : Z)
        blocked[z] = true;
    std::vector<int> stack;
    for (int x : X)
        if (!blocked[x]) stack.push_back(x);
    while (!stack.empty()) {
        int v = stack.back();
        stack.pop_back();
        if (seen[v]) continue;
        seen[v] = true;
        for (int w = 1; w <= dag.n; ++w)
            if (edge[v][w] && an[w] && !blocked[w] && !seen[w]) stack.push_back(w);
    }
    return !seen[y];
}

// y is d-connected to some x by a trail: a simple path in the skeleton whose colliders are
// in Z or have a descendant in Z and whose other inner nodes are not in Z.
inline bool TrailConnected(const Dag& dag, const std::vector<int>& X, const std::vector<int>& Z,
                           int y) {
    std::vector<std::vector<int>> kids = dag.children();
    std::vector<bool> inZ(dag.n + 1, false);
    for (int z : Z)
        inZ[z] = true;
    auto opensCollider = [&](int v) {
        for (int d = 1; d <= dag.n; ++d)
            if (inZ[d] && AncestorsAndSelf(dag, {d})[v]) return true;
        return false;
    };
    std::vector<int> path;
    std::vector<bool> on(dag.n + 1, false);
    auto isParent = [&](int p, int c) {
        return std::find(dag.parents[c].begin(), dag.parents[c].end(), p) != dag.parents[c].end();
    };
    auto active = [&] {
        for (std::size_t i = 1; i + 1 < path.size(); ++i) {
            int a = path[i - 1], v = path[i], b = path[i + 1];
            bool collider = isParent(a, v) && isParent(b, v);
            if (collider ? !opensCollider(v) : inZ[v]) return false;
        }
        return true;
    };
    std::function<bool(int)> extend = [&](int v) {
        if (v == y) return active();
        std::vector<int> next(dag.parents[v]);
        next.insert(next.end(), kids[v].begin(), kids[v].end());
        for (int w : next) {
            if (on[w]) continue;
            on[w] = true;
            path.push_back(w);
            bool found = extend(w);
            path.pop_back();
            on[w] = false;
            if (found) return true;
        }
        return false;
    };
    for (int x : X) {
        path = {x};
        on.assign(dag.n + 1, false);
        on[x] = true;
        if (extend(x)) return true;
    }
    return false;
}
