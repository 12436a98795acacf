// The window's benchmark: a net read with its window on the Qt backend (offscreen by
// default), then timed beside the engine alone on a second copy of the same net read
// without views:
//   compile  the view's Compile, and the window's repaint that follows, against the
//            engine's compile and first update (the Compile updates the beliefs of a net
//            that updates automatically; the engine's compile alone is printed too);
//   click    a press and release on a belief bar (which enters a state finding, or takes it
//            away again), the window's repaint included, against the engine entering and
//            retracting the same finding;
//   update   the beliefs brought up again from refilled tables with the views refreshed,
//            against the same update without views;
//   layout   every node of the compiled view sized and laid out again, as the Compile lays
//            out the view it turns to belief bars (its repaint not included);
//   paint    one repaint of the whole window.
// Before each timed run of the window the program's loop settles untimed, as it does while
// it waits for the person: the toolkit puts what was drawn before on the screen and lets
// go of the windows given up, so no run pays for the one before it. Putting a run's own
// drawing on the screen is left out of every time.
// Each time is the process's CPU time (every thread), the median of the runs; beside the
// window's times stand the belief-drawer parts drawn, the texts drawn and the text
// measurements that reached the backend per operation.
//   windowbench [--runs N] NET...     (names of shared nets or paths to .dne files)
// bench/windowbench.sh builds it in Release and runs it on diabetes, pigs and munin1.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "App/Documents.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Setters.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "Face/Display.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "Net_Edit/DrawerDraw.h"
#include "Platform/Draw.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "ViewModel/BeliefDrawers.h"
#include "ViewModel/CompileView.h"
#include "ViewModel/VNShape.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/WinDisplay.h"
#include "BenchWindows.h"

namespace {

double cpums() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The program's windows on the Qt backend, as the program sets them up, the frame shown
// and as large as a 1280 by 1024 screen lets it be.
void startwindows(int& argc, char** argv) {
    platform::startPlatform(platform::makeQtBackend(argc, argv), argc, argv);
    static WinDisplay_fc display;
    SetDisplay_fc(&display);
    StartBenchWindows("windowbench", {1270, 960});
    platform::placeWindow(hwndFrame__fc, {0, 0, 1280, 1000});
    platform::showWindow(hwndFrame__fc, platform::ShowState::Normal);
}

// Everything posted delivered and every repaint due run, as the program's loop runs them,
// never waiting.
void drain() {
    while (platform::pumpOne(platform::tickCount())) {
    }
}

// Everything posted delivered and every repaint due run, then what the toolkit holds
// (the screen's copy of what was drawn, windows given up) done, as the program's loop
// does while it waits for the person: no timed part pays for what came before it.
void settle() {
    drain();
    while (platform::pumpOne(platform::tickCount() + 1)) {
    }
    drain();
}

struct tally {
    int64_t parts = 0, texts = 0, measures = 0;
};

tally now() {
    const platform::DrawTally d = platform::drawTally();
    return {DrawnPartsTally_vn(), d.texts, d.measures};
}

tally since(const tally& before) {
    const tally t = now();
    return {t.parts - before.parts, t.texts - before.texts, t.measures - before.measures};
}

// A run's CPU time and what it drew, the median time of the runs and the counts of the
// median run.
struct measured {
    double ms = 0;
    tally counts;
};

// `prepare` runs untimed before each run.
template <class Prepare, class Run> measured measure(int runs, Prepare prepare, Run run) {
    std::vector<std::pair<double, tally>> all;
    for (int k = 0; k < runs; ++k) {
        prepare(k);
        const tally before = now();
        const double start = cpums();
        run(k);
        const double ms = cpums() - start;
        all.push_back({ms, since(before)});
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return {all[all.size() / 2].first, all[all.size() / 2].second};
}

template <class Run> measured measure(int runs, Run run) {
    return measure(runs, [](int) {}, run);
}

std::string netpath(const std::string& name) {
    if (name.find('/') != std::string::npos || name.find(".dne") != std::string::npos) return name;
    const char* dir = std::getenv("TARVEK_NETS_DIR");
    return std::string(dir ? dir : TARVEK_BENCH_NETS_DIR) + "/" + name + ".dne";
}

// A node drawn with belief bars inside the window's visible area (the window scrolled to the
// first such node when none shows, as a person would), and a point on its first listed
// state's row; none when the net has no such node.
vnode* clicktarget(vnet* view, platform::Point* device) {
    for (int pass = 0; pass < 2; ++pass) {
        const rect& seen = view->Window->visible;
        for (int32_t i = 0; i < view->nodes.count; ++i) {
            vnode* vnd = view->nodes.items[i];
            const rect& b = vnd->bounds;
            if (vnd->hidden || !vnd->real || vnd->real->kind != NATURE_NODE) continue;
            auto* bars = dynamic_cast<BeliefBarsPart*>(vnd->FindPart(BELIEFBARS_PART));
            if (!bars) continue;
            if (pass == 1) {
                view->ShowRect(b);
                drain();
            }
            const int32_t x = b.left + bars->sidemargin + 1, y = b.top + bars->titleheight + bars->rowheight / 2;
            if (x < seen.left || y < seen.top || x >= seen.right || y >= seen.bottom) continue;
            if (vnd->StateAt(x, y, nullptr, nullptr) < 0) continue;
            *device = platform::toDevice(platform::windowContext(view->Window->hwnd), {x, y});
            return vnd;
        }
    }
    return nullptr;
}

void click(platform::WindowId window, platform::Point at) {
    for (platform::Msg kind : {platform::Msg::ButtonDown, platform::Msg::ButtonUp}) {
        platform::Message m;
        m.window = window;
        m.kind = kind;
        m.params = platform::MouseP{platform::MouseButton::Left, at, platform::NoMods};
        platform::postTo(window, m);
        drain();
    }
}

void print(const char* what, const measured& window, double engine) {
    std::printf("  %-8s window %9.2f ms  engine %9.2f ms  (%5.1fx)  parts %6lld  texts %7lld  measures %7lld\n",
                what, window.ms, engine, engine > 0 ? window.ms / engine : 0.0,
                static_cast<long long>(window.counts.parts), static_cast<long long>(window.counts.texts),
                static_cast<long long>(window.counts.measures));
}

int benchnet(const std::string& name, int runs) {
    const std::string path = netpath(name);
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        std::printf("%s: skipped (no %s)\n", name.c_str(), path.c_str());
        return 0;
    }
    // The first compile of the net as it opens, each run on the net read afresh: the
    // view's Compile (which brings the beliefs up when the net updates automatically) and
    // the repaint after it, against the engine's compile and first update.
    const int compileruns = std::max(3, runs / 4);
    bnet* net = nullptr;
    vnet* view = nullptr;
    const measured windowcompile = measure(
        compileruns,
        [&](int) {
            FreeProgramNets_fc();
            drain();
            net = ReadNetWithWindows_fc(path.c_str());
            view = net && net->visnet && net->visnet->count > 0 ? net->visnet->items[0] : nullptr;
            if (view) SetNetAutoUpdate_bn(net, 1);
            settle();
        },
        [&](int) {
            if (!view) return;
            CompileNetView_vn(view, false);
            drain();
        });
    bnet* model = nullptr;
    auto readmodel = [&](int) {
        if (model) FreeNetWithViews_bn(model);
        model = ReadNetFileAt_bn(path.c_str(), READ_MODEL_ONLY);
    };
    const measured compileonly = measure(compileruns, readmodel, [&](int) {
        CompileJunctionTree_bn(model, false, true, false);
    });
    const measured enginecompile = measure(compileruns, readmodel, [&](int) {
        CompileJunctionTree_bn(model, false, true, false);
        UpdateBeliefs_bn(model, false, false, true);
    });
    if (!model || !view || model->JuncStep != PROPAGATED_JS || net->JuncStep != PROPAGATED_JS) {
        std::fprintf(stderr, "windowbench: couldn't open, compile and update %s\n", path.c_str());
        return 1;
    }
    SetNetAutoUpdate_bn(model, 1);
    platform::Point at{};
    vnode* target = clicktarget(view, &at);
    if (!target) {
        std::fprintf(stderr, "windowbench: %s shows no belief bars to click\n", name.c_str());
        return 1;
    }
    bnode* twin = nullptr;
    for (int32_t i = 0; i < model->nodes.count; ++i)
        if (std::strcmp(model->nodes[i]->var.name, target->real->var.name) == 0) twin = model->nodes[i];
    const platform::WindowId window = view->Window->hwnd;
    click(window, at);  // the first finding and its retraction untimed: tables made, pages touched
    click(window, at);
    const auto settled = [](int) { settle(); };
    const measured windowclick = measure(2 * runs, settled, [&](int) { click(window, at); });
    const int32_t shown = target->real->finding.state >= 0 ? target->real->finding.state : 0;
    EnterFinding_bn(twin, shown);
    RetractNodeFindings_bn(twin);
    const measured engineclick = measure(2 * runs, [&](int k) {
        if (k % 2 == 0) EnterFinding_bn(twin, shown);
        else RetractNodeFindings_bn(twin);
    });
    const measured windowupdate = measure(runs, settled, [&](int) {
        InvalidateCliqueTables_bn(net);
        UpdateBeliefs_bn(net, true, false, true);
        drain();
    });
    const measured engineupdate = measure(runs, [&](int) {
        InvalidateCliqueTables_bn(model);
        UpdateBeliefs_bn(model, false, false, true);
    });
    const measured layout = measure(
        runs, settled, [&](int) { view->NoteChangeAll(true, 0, ALL_VNODE_CHANGES); });
    const measured paint = measure(runs, settled, [&](int) {
        view->InvalidateAll();
        drain();
    });
    const rect& seen = view->Window->visible;
    std::printf("%s (%d nodes), %d runs, window %d x %d; CPU ms, medians\n", name.c_str(), net->nodes.count, runs,
                seen.right - seen.left, seen.bottom - seen.top);
    std::printf("  engine's compile alone %.2f ms, with its first update %.2f ms\n", compileonly.ms, enginecompile.ms);
    print("compile", windowcompile, enginecompile.ms);
    print("click", windowclick, engineclick.ms);
    print("update", windowupdate, engineupdate.ms);
    print("layout", layout, 0);
    print("paint", paint, 0);
    std::printf("  click within 2 x engine + paint: %s (%.2f ms against %.2f ms)\n",
                windowclick.ms <= 2 * engineclick.ms + paint.ms ? "yes" : "no", windowclick.ms,
                2 * engineclick.ms + paint.ms);
    const double compilebound = 1.5 * (enginecompile.ms + layout.ms + paint.ms);
    std::printf("  compile within 1.5 x (engine + layout + paint): %s (%.2f ms against %.2f ms)\n",
                windowcompile.ms <= compilebound ? "yes" : "no", windowcompile.ms, compilebound);
    std::fflush(stdout);
    FreeProgramNets_fc();
    FreeNetWithViews_bn(model);
    drain();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::vector<std::string> nets;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(3, std::atoi(argv[++i]));
        else nets.push_back(argv[i]);
    }
    if (nets.empty()) nets = {"diabetes", "pigs", "munin1"};
    startwindows(argc, argv);
    int failed = 0;
    for (const std::string& name : nets)
        failed |= benchnet(name, runs);
    // The windows and the toolkit are left to the system: destroying statics after them
    // would reach into what the toolkit has already taken down.
    std::fflush(stdout);
    std::_Exit(failed);
}
