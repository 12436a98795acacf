// Walks by recorded steps. A message step reads its source clique and writes its
// destination; a normalising step writes its clique. A step waits for the last step that
// wrote either of its cliques and for every step that read its destination since then, so
// each clique sees its reads and writes in the recorded order. A message of the distribution
// whose destination is next touched by a message from it makes that message's sum as it
// multiplies, into their sepset's scratch, which only messages between those two cliques
// touch: the waits through the destination keep it in order, and the later message only
// divides and multiplies. Normalisings also wait for each other and hold back every later
// step: P(e) takes their totals in order, and a total of 0 stops the walk where the walk
// one step at a time stops. Steps are opened and small
// ones finished on the thread that walks; larger messages become tasks for the table
// threads, with accumulators of their own per thread, when another step is free to go
// meanwhile (the walking thread takes the last one itself).
#include "Bn/inference/MessageSchedule.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "Basic/Error.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/RunKernels.h"
#include "Bn/inference/TableThreads.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"

// A message from `source` to `dest`, or with `dest` NULL the normalising of `source`.
struct walkstep {
    clique* source = nullptr;
    clique* dest = nullptr;
    bool distributes = false;  // a message of the distribution
};

struct walkrecord {
    std::vector<walkstep> steps;
};

namespace {

// Messages over fewer cells than this (both cliques' tables; 16384 unless a test lowered
// the large-table size) cost less than handing them to another thread: the walking thread
// finishes them itself.
int64_t taskcells() {
    return LargeTableCells_bn() / 64;
}

// The most accumulators, and the most offsets, a table thread keeps for message tasks
// (512 kB each): a message whose sum asks more (one onto a sepset of millions of cells)
// runs on the walking thread, its table in chunks over all the threads.
constexpr int64_t MAX_TASK_WORK = int64_t{1} << 16;

// The sums' work areas of the table threads: thread i's from i * MAX_TASK_WORK on. Each
// thread has room for the most a task is given from the first walk on, so that the first
// walk hands its messages over as the later ones do; the areas are not cleared, and only
// the pages the sums touch are ever had from the system.
struct threadwork {
    std::unique_ptr<double[]> sums;
    std::unique_ptr<int64_t[]> offsets;
    int numthreads = 0;

    // Made between walks (never while tasks run).
    void makefor(int threads) {
        if (threads <= numthreads) return;
        sums.reset(new double[static_cast<size_t>(MAX_TASK_WORK * threads)]);
        offsets.reset(new int64_t[static_cast<size_t>(MAX_TASK_WORK * threads)]);
        numthreads = threads;
    }

    // Room for a message asking this much.
    static bool fits(int64_t sumcells, int64_t offsetcells) {
        return sumcells <= MAX_TASK_WORK && offsetcells <= MAX_TASK_WORK;
    }

    sumwork of(int thread) {
        return sumwork{sums.get() + thread * MAX_TASK_WORK, offsets.get() + thread * MAX_TASK_WORK};
    }
};

struct messagetask {
    propagation* walk = nullptr;
    clique* source = nullptr;
    clique* dest = nullptr;
    openmessage open;
    threadwork* work = nullptr;
};

// The schedule's work, kept from one walk for the next so that a walk allocates nothing
// once the net's first has run.
struct schedule {
    walkrecord record;
    std::vector<int32_t> startstates;  // the cliques' states before the walk
    std::vector<std::pair<int32_t, int32_t>> edges;  // (step, a step that waits for it)
    std::vector<int32_t> waiting;     // per step: steps not yet done that it waits for
    std::vector<int32_t> firstafter;  // per step: its first waiting step in `after`
    std::vector<int32_t> after;
    std::vector<int32_t> lastwrite, readhead;  // per clique
    std::vector<int32_t> nextread;  // per step: the next step reading its source
    std::vector<int32_t> nextnormal;  // per step: the first normalising from it on
    // Per message: the next step to touch its destination when that is a message from the
    // destination, whose sum this one may make as it multiplies (-1: none); and whether
    // the message's own sum was so made.
    std::vector<int32_t> foldnext;
    std::vector<uint8_t> presummed;
    // Per message: the next step to touch its destination when that is another message into
    // it, which may make this one's product into a table of 1s with its own (-1: none); and
    // per message, the product left to it.
    std::vector<int32_t> leaveto;
    std::vector<pendingproduct> pending;
    std::vector<int32_t> nexttouch;  // per clique, while the folds are found
    std::vector<uint8_t> done;
    std::vector<int32_t> ready;  // a heap, lowest step first
    std::vector<int32_t> inflight;
    std::vector<messagetask> tasks;
    std::unique_ptr<TableTask_bn[]> records;
    size_t numrecords = 0;
    threadwork work;
};

schedule work;

int64_t cellsof(const clique* cliq) {
    return cliq->probs.IsAllocated() ? cliq->probs.size : 0;
}

// Each message of the distribution whose destination is next touched by a message from
// it: that message reads the table this one writes, so this one may sum the table as it
// multiplies it. Nothing else touches the destination between the two, so the sum is the
// one the next message would make, and the sepset it goes to is touched only by messages
// between its two cliques, which the steps' waits keep in order through the destination.
// The collection's messages are left as they are: a table there often holds
// millions of cells known to be +0, which its sum alone skips, and folded it was slower.
// Also each message whose destination is next touched by another message into it, with no
// normalising between (a zero total stops the walk only there): the two products into a
// table of 1s are made in one pass, which writes the table once. The sepset of the first
// is touched only by messages between its cliques, so its ratio stays as it was until the
// second.
void foldsteps(schedule& w, int32_t numcliques) {
    const int32_t n = static_cast<int32_t>(w.record.steps.size());
    w.foldnext.assign(static_cast<size_t>(n), -1);
    w.presummed.assign(static_cast<size_t>(n), 0);
    w.leaveto.assign(static_cast<size_t>(n), -1);
    // Per clique: the step after the one at hand that touches it first.
    std::vector<int32_t>& next = w.nexttouch;
    next.assign(static_cast<size_t>(numcliques), -1);
    for (int32_t k = n - 1; k >= 0; --k) {
        const walkstep& step = w.record.steps[static_cast<size_t>(k)];
        if (step.dest) {
            const int32_t after = next[static_cast<size_t>(step.dest->index)];
            const walkstep* nextstep = after >= 0 ? &w.record.steps[static_cast<size_t>(after)] : nullptr;
            if (step.distributes && nextstep && nextstep->source == step.dest && nextstep->dest)
                w.foldnext[static_cast<size_t>(k)] = after;
            if (nextstep && nextstep->dest == step.dest && nextstep->source != step.source &&
                w.nextnormal[static_cast<size_t>(k)] > after)
                w.leaveto[static_cast<size_t>(k)] = after;
            next[static_cast<size_t>(step.dest->index)] = k;
        }
        next[static_cast<size_t>(step.source->index)] = k;
    }
}

// The waits between the steps, and the accumulators the largest sepset calls for.
void linksteps(schedule& w, int32_t numcliques) {
    const int32_t n = static_cast<int32_t>(w.record.steps.size());
    w.lastwrite.assign(static_cast<size_t>(numcliques), -1);
    w.readhead.assign(static_cast<size_t>(numcliques), -1);
    w.nextread.assign(static_cast<size_t>(n), -1);
    w.edges.clear();
    auto wait = [&](int32_t step, int32_t waiter) {
        if (step >= 0) w.edges.emplace_back(step, waiter);
    };
    auto waitforreads = [&](int32_t cliq, int32_t waiter) {
        for (int32_t r = w.readhead[static_cast<size_t>(cliq)]; r >= 0; r = w.nextread[static_cast<size_t>(r)])
            wait(r, waiter);
        w.readhead[static_cast<size_t>(cliq)] = -1;
    };
    for (int32_t k = 0; k < n; ++k) {
        const walkstep& step = w.record.steps[static_cast<size_t>(k)];
        const int32_t source = step.source->index;
        wait(w.lastwrite[static_cast<size_t>(source)], k);
        if (!step.dest) {
            waitforreads(source, k);
            w.lastwrite[static_cast<size_t>(source)] = k;
            continue;
        }
        const int32_t dest = step.dest->index;
        wait(w.lastwrite[static_cast<size_t>(dest)], k);
        waitforreads(dest, k);
        w.lastwrite[static_cast<size_t>(dest)] = k;
        w.nextread[static_cast<size_t>(k)] = w.readhead[static_cast<size_t>(source)];
        w.readhead[static_cast<size_t>(source)] = k;
    }
    w.waiting.assign(static_cast<size_t>(n), 0);
    w.firstafter.assign(static_cast<size_t>(n) + 1, 0);
    for (const auto& [step, waiter] : w.edges) {
        ++w.firstafter[static_cast<size_t>(step) + 1];
        ++w.waiting[static_cast<size_t>(waiter)];
    }
    for (int32_t k = 0; k < n; ++k) w.firstafter[static_cast<size_t>(k) + 1] += w.firstafter[static_cast<size_t>(k)];
    w.after.resize(w.edges.size());
    // nextread has served: it becomes the fill cursor of each step's waiters.
    for (int32_t k = 0; k < n; ++k) w.nextread[static_cast<size_t>(k)] = w.firstafter[static_cast<size_t>(k)];
    for (const auto& [step, waiter] : w.edges) w.after[static_cast<size_t>(w.nextread[static_cast<size_t>(step)]++)] = waiter;
    w.nextnormal.assign(static_cast<size_t>(n) + 1, n);
    for (int32_t k = n - 1; k >= 0; --k)
        w.nextnormal[static_cast<size_t>(k)] =
            w.record.steps[static_cast<size_t>(k)].dest ? w.nextnormal[static_cast<size_t>(k) + 1] : k;
    foldsteps(w, numcliques);
    if (w.numrecords < static_cast<size_t>(n)) {
        w.records.reset(new TableTask_bn[static_cast<size_t>(n)]);
        w.numrecords = static_cast<size_t>(n);
    }
    w.tasks.resize(static_cast<size_t>(n));
    w.work.makefor(TableThreads_bn());
    PrepareRunKernelWork_bn(TableThreads_bn());
}

void runtask(const void* context, int64_t) {
    const messagetask& task = *static_cast<const messagetask*>(context);
    const sumwork work = task.work->of(TableThreadIndex_bn());
    FinishCliqueMessage(*task.walk, task.source, task.dest, task.open, &work);
}

// Runs the steps; the step after which the walk stopped (-1: none did).
class steprunner {
  public:
    steprunner(propagation& walk, schedule& w) : walk(walk), w(w), n(static_cast<int32_t>(w.record.steps.size())) {}

    int32_t run() {
        w.done.assign(static_cast<size_t>(n), 0);
        w.pending.assign(static_cast<size_t>(n), pendingproduct());
        w.ready.clear();
        w.inflight.clear();
        for (int32_t k = 0; k < n; ++k)
            if (w.waiting[static_cast<size_t>(k)] == 0) w.ready.push_back(k);
        std::make_heap(w.ready.begin(), w.ready.end(), std::greater<>());
        limit = remaining = n;
        barrier = w.nextnormal[0];
        uint64_t seen = 0;
        while (remaining > 0 || !w.inflight.empty()) {
            bool moved = dispatch();
            moved |= collect();
            if (moved || HelpTableThreads_bn()) continue;
            if (ASSERT_GIVES_UP_SY(!w.inflight.empty())) break;
            WaitTableThreads_bn(&seen);
        }
        // A product left to a message that a failure kept from running is made as the walk
        // one step at a time made it, so that the tree stays as that walk leaves it.
        for (int32_t k = 0; k < n; ++k)
            MakePendingProduct_bn(walk, w.record.steps[static_cast<size_t>(k)].dest, w.pending[static_cast<size_t>(k)]);
        return stopped;
    }

  private:
    propagation& walk;
    schedule& w;
    const int32_t n;
    int32_t limit = 0;      // steps from here on are not run
    int32_t remaining = 0;  // steps before `limit` not yet done
    int32_t barrier = 0;    // the first normalising not yet done
    int32_t stopped = -1;

    // Runs or posts every step free to go, lowest first.
    bool dispatch() {
        bool moved = false;
        while (freetogo()) {
            std::pop_heap(w.ready.begin(), w.ready.end(), std::greater<>());
            const int32_t k = w.ready.back();
            w.ready.pop_back();
            moved = true;
            runstep(k);
        }
        return moved;
    }

    // Another step is free to go: a message handed to another thread now runs beside it.
    // Else the walking thread would only wait for the message, and a hand-off would add
    // a wake-up and the move of both tables to another core's cache.
    bool freetogo() const {
        return !w.ready.empty() && w.ready.front() <= barrier && w.ready.front() < limit;
    }

    // Finishes the tasks that are done.
    bool collect() {
        bool moved = false;
        for (size_t i = 0; i < w.inflight.size();) {
            const int32_t k = w.inflight[i];
            if (!TableTaskDone_bn(w.records[static_cast<size_t>(k)])) {
                ++i;
                continue;
            }
            w.inflight[i] = w.inflight.back();
            w.inflight.pop_back();
            finish(k);
            moved = true;
        }
        return moved;
    }

    void runstep(int32_t k) {
        const walkstep& step = w.record.steps[static_cast<size_t>(k)];
        if (!step.dest) {
            if (!NormalizeCollectedClique_bn(walk, step.source)) stopafter(k);
            finish(k);
            return;
        }
        openmessage open;
        // A message makes the product left to it, or may leave its own into a large table
        // of 1s, or awaiting its fold, to the next (both then run on this thread).
        pendingproduct& left = w.pending[static_cast<size_t>(k)];
        const int32_t leaveto = w.leaveto[static_cast<size_t>(k)];
        if (left.cells) {
            open.pending = &left;
        } else if (leaveto >= 0 && step.dest->ones && cellsof(step.dest) >= LargeTableCells_bn()) {
            open.pending = &w.pending[static_cast<size_t>(leaveto)];
            open.leave = true;
        }
        if (OpenCliqueMessage(walk, step.source, step.dest, &open)) {
            open.presummed = w.presummed[static_cast<size_t>(k)] != 0;
            int64_t sums = 0, offsets = 0;
            const bool alone = cellsof(step.source) + cellsof(step.dest) >= taskcells() &&
                               MessageByRunsAlone(walk.net, step.source, step.dest, &open, &sums, &offsets) &&
                               threadwork::fits(sums, offsets);
            // A large destination is folded with the message that reads it next, on this
            // thread, its table in chunks over all the threads.
            const int32_t next = w.foldnext[static_cast<size_t>(k)];
            const bool fold = next >= 0 && cellsof(step.dest) >= LargeTableCells_bn();
            // A fold left pending is made on this thread, over all the table threads.
            if (alone && !fold && !open.pending && step.dest->pendingfold < 0 && freetogo()) {
                messagetask& task = w.tasks[static_cast<size_t>(k)];
                task = messagetask{&walk, step.source, step.dest, open, &w.work};
                PostTableTask_bn(w.records[static_cast<size_t>(k)], runtask, &task);
                w.inflight.push_back(k);
                return;
            }
            // Kept here, a message that could have been a task sums in this thread's work
            // areas, made for the largest from the first walk on: which messages stay is a
            // matter of timing, and one that never stayed before must not allocate.
            const sumwork own = w.work.of(TableThreadIndex_bn());
            if (fold) open.foldto = w.record.steps[static_cast<size_t>(next)].dest;
            bool folded = false;
            FinishCliqueMessage(walk, step.source, step.dest, open, alone ? &own : nullptr, &folded);
            if (folded) w.presummed[static_cast<size_t>(next)] = 1;
        }
        // A message that sent nothing leaves the product left to it to be made as it was.
        MakePendingProduct_bn(walk, step.dest, left);
        if (walk.failed) stopafter(k);
        finish(k);
    }

    void finish(int32_t k) {
        w.done[static_cast<size_t>(k)] = 1;
        if (k < limit) --remaining;
        for (int32_t a = w.firstafter[static_cast<size_t>(k)]; a < w.firstafter[static_cast<size_t>(k) + 1]; ++a) {
            const int32_t waiter = w.after[static_cast<size_t>(a)];
            if (--w.waiting[static_cast<size_t>(waiter)] > 0) continue;
            w.ready.push_back(waiter);
            std::push_heap(w.ready.begin(), w.ready.end(), std::greater<>());
        }
        if (k == barrier) barrier = w.nextnormal[static_cast<size_t>(k) + 1];
    }

    // No step after k runs; those before it all do.
    void stopafter(int32_t k) {
        if (stopped < 0 || k < stopped) stopped = k;
        if (k + 1 >= limit) return;
        limit = k + 1;
        remaining = 0;
        for (int32_t j = 0; j < limit; ++j) remaining += !w.done[static_cast<size_t>(j)];
    }
};

bool indexed(const cliquelist* cliques) {
    for (int32_t i = 0; i < cliques->count; ++i)
        if (cliques->items[i]->index != i) return false;
    return true;
}

void setstates(cliquelist* cliques, const std::vector<int32_t>& states) {
    for (int32_t i = 0; i < cliques->count; ++i)
        cliques->items[i]->state = static_cast<CliqueState_bn>(states[static_cast<size_t>(i)]);
}
}  // namespace

namespace {
// The cells of the clique's table: as allocated (findings cut it), else all configurations.
double tablecells(const clique* cliq) {
    return cliq->probs.IsAllocated() ? static_cast<double>(cliq->probs.size) : cliq->tablesize;
}
}  // namespace

// A step becomes a task only when its two cliques' tables together reach a task's cells,
// below which the hand-off costs more than the message. The walk by recorded steps pays as
// a whole only when the tables that can take part in a task hold, together, the cells of a
// large table: below that, recording and linking the steps and waking the threads cost
// more than the threads save, and the net walks one step at a time on one thread.
bool SubtreesAtOnce_bn(const bnet* net) {
    if (TableThreads_bn() <= 1 || net->mpemode || HasDecisionNodes_bn(net)) return false;
    const cliquelist* cliques = NetCliques_bn(net);
    if (!cliques) return false;
    const double half = static_cast<double>(taskcells()) / 2;
    double shared = 0;
    for (int32_t i = 0; i < cliques->count; ++i)
        if (const double cells = tablecells(cliques->items[i]); cells >= half) shared += cells;
    return shared >= static_cast<double>(LargeTableCells_bn());
}

bool NoteWalkStep_bn(propagation& walk, clique* source, clique* dest) {
    std::vector<walkstep>& steps = walk.record->steps;
    steps.push_back(walkstep{source, dest, dest && source->state == DISTRIBUTING_CS});
    return static_cast<int64_t>(steps.size()) - 1 != walk.stopat;
}

void RunWalkAtOnce_bn(propagation& walk, cliquelist* cliques) {
    schedule& w = work;
    const int startphase = walk.phase;
    w.startstates.resize(static_cast<size_t>(cliques->count));
    for (int32_t i = 0; i < cliques->count; ++i) w.startstates[static_cast<size_t>(i)] = cliques->items[i]->state;
    if (!indexed(cliques)) {
        WalkJuncTree_bn(walk, cliques);
        return;
    }
    w.record.steps.clear();
    walk.record = &w.record;
    WalkJuncTree_bn(walk, cliques);
    walk.record = nullptr;
    StartTableThreads_bn();
    linksteps(w, cliques->count);
    const int32_t stopped = steprunner(walk, w).run();
    if (stopped < 0) return;
    // The states the walk one step at a time leaves where it stops: the recording again, to
    // that step.
    setstates(cliques, w.startstates);
    walk.phase = startphase;
    w.record.steps.clear();
    walk.record = &w.record;
    walk.stopat = stopped;
    WalkJuncTree_bn(walk, cliques);
    walk.record = nullptr;
    walk.stopat = -1;
}

void FreeMessageSchedule_bn() {
    work = schedule();
}
