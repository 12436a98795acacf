// The benchmark driver: reads a text net file, compiles it, and times belief updating
// with a set of state findings, so that other tools can be compared on the same nets.
// Output, one item a line: "threads T", "read S", "compile S", "first update S", "update S"
// (the median of all updates, the first included), with two updates or more "later update S"
// (the median of those after the first), "cpu R C F L": the processor time of all threads in
// seconds for the read, the compile, the first update and the last one (on a shared machine
// the times above also hold the waits for a processor), "own cpu F L": the calling thread's
// share of the first and the last update (all threads' time over it tells how far the work
// spread, whatever else the machine runs), "cliques C entries E", and with
// --beliefs "P(e) X" and "NODE B1 B2 ..." per node in the net's order, and last "later read S"
// and "later read median S": the fastest and the middle of --reads N reads of the file once
// the net is freed (1 by default). --read-only skips from the first read to those. TARVEK_THREADS sets the number of threads the updates use.
// --check NODE checks the answers as far as an independent check reaches without another
// engine: each node's beliefs against the sums of every clique table over it, and P(e)
// against the sum over NODE's states of P(e and the state), each entered in turn on the
// propagated net (whose update is timed: "added finding"); then the peak resident memory.
//
// A text net file is read by the function the program opens one with (without views): a
// file smaller than the limit for reading from memory is read into memory whole (the time
// of that included) and read from there, a larger one through a file channel, and the net
// read is checked and prepared as an opened net is; the read's time includes both.
//
// Findings are retracted and entered through the programming interface, with automatic
// updating off, so each timed update refills the tables, enters the findings, propagates
// and reads every node's beliefs once.
//
// The engine's reports go to standard error as the Messages window would show them: the
// read's warnings and errors always, and every report when reading, compiling, updating or
// entering a finding fails. A finding the engine refuses ends the run (exit 1), so that no
// result is compared on findings it did not take.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Bn/api/FindingsApi.h"
#include "Bn/api/Setters.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/CliqueTables.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/inference/TableThreads.h"
#include "Bn/io/NetFileServices.h"
#include "Bn/io/NetFiles.h"
#include "Bn/io/foreign/ForeignNet.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/TableWalks.h"
#include "Bn/env/Environ.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct arguments {
    const char* netfile = nullptr;
    const char* findingsfile = nullptr;
    int updates = 5;
    int reads = 1;
    bool readonly = false;
    bool beliefs = false;
    const char* checknode = nullptr;
};

struct finding {
    bnode* node;
    intstate state;
};

const char* const USAGE =
    "usage: netbench FILE [FINDINGS] [--updates N] [--reads N] [--read-only] [--beliefs]\n"
    "                [--check NODE]\n"
    "Reads the text net FILE, compiles it and times belief updating with the state findings\n"
    "of FINDINGS (lines of \"NODE STATE\"). Prints \"read S\", \"compile S\", \"update S\"\n"
    "(the median of N updates, 5 by default), \"later update S\" (the median of those after\n"
    "the first) and \"cliques C entries E\"; with --beliefs\n"
    "also \"P(e) X\" and one \"NODE B1 B2 ...\" line per node; last \"later read S\" and\n"
    "\"later read median S\", the fastest and the middle of N more reads of the file (--reads,\n"
    "1 by default). --read-only times the reads alone. --check NODE checks the answers\n"
    "after the updates: \"clique agreement D\", the largest difference between a node's\n"
    "beliefs and a clique table's sums onto it, over every clique and member; \"P(e) sum S\n"
    "relative R\", P(e) against the sum over NODE's states of P(e and the state), each\n"
    "entered in turn (\"added finding S\", the update after each); \"peak memory M MB\".\n"
    "The engine's reports go to\n"
    "standard error; a failure or a refused finding ends the run with exit status 1.\n";

environ_pz* environment = nullptr;
int32_t reportsshown = 0;  // the engine's reports printed so far

// Prints the reports recorded since the last call that are at least of `severity`.
void printreports(int32_t severity) {
    const rept* root = environment ? environment->rootgroup : nullptr;
    if (!root) return;
    for (int32_t i = reportsshown; i < root->nummembers; ++i) {
        const rept* report = root->members[i];
        if (report->severity < severity) continue;
        const int sev = report->severity < 0 ? 0 : report->severity > 6 ? 6 : report->severity;
        std::string name = severitynames_sy[sev];
        if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        std::fprintf(stderr, "%s #%ld: %s\n", name.c_str(), -static_cast<long>(report->number),
                     report->text ? report->text : "");
    }
    reportsshown = root->nummembers;
}

[[noreturn]] void fail(const std::string& message) {
    printreports(0);
    std::fprintf(stderr, "netbench: %s\n", message.c_str());
    std::exit(1);
}

arguments parsearguments(int argc, char** argv) {
    arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (arg == "--beliefs") {
            args.beliefs = true;
        } else if (arg == "--check") {
            if (++i >= argc) fail("--check needs a node");
            args.checknode = argv[i];
        } else if (arg == "--reads") {
            if (++i >= argc) fail("--reads needs a count");
            args.reads = std::atoi(argv[i]);
            if (args.reads < 1) fail("--reads needs a count of at least 1");
        } else if (arg == "--read-only") {
            args.readonly = true;
        } else if (arg == "--updates") {
            if (++i >= argc) fail("--updates needs a count");
            args.updates = std::atoi(argv[i]);
            if (args.updates < 1) fail("--updates needs a count of at least 1");
        } else if (!args.netfile) {
            args.netfile = argv[i];
        } else if (!args.findingsfile) {
            args.findingsfile = argv[i];
        } else {
            std::fputs(USAGE, stderr);
            std::exit(2);
        }
    }
    if (!args.netfile) {
        std::fputs(USAGE, stderr);
        std::exit(2);
    }
    return args;
}

double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

double clockseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The processor time of the whole process (every thread) so far, in seconds.
double processortime() { return clockseconds(CLOCK_PROCESS_CPUTIME_ID); }

// The processor time of the calling thread so far, in seconds.
double threadtime() { return clockseconds(CLOCK_THREAD_CPUTIME_ID); }

environ_pz* startenvironment() {
    environ_pz* env = NewTarvekEnviron_bn();
    char mesg[MESG_LEN_pz];
    if (InitTarvek_bn(env, mesg) < 0) fail(std::string("couldn't start: ") + mesg);
    env->HasUserInteraction = 0;
    env->UserInteraction = 0;
    environment = env;
    return env;
}

// A text net file, or a net file of another program by its type (Hugin, DSC, ...).
bnet* readnet(const char* path) {
    int32_t type = UNKNOWN_FILETYPE;
    if (filetype_ut(path, &type, nullptr) != 0) fail(std::string("couldn't open ") + path);
    bnet* net = type >= XML_FILETYPE && type <= ERGO_FILETYPE ? ReadForeignNet_bn(path, type)
                                                              : ReadNetFileAt_bn(path, READ_MODEL_ONLY);
    if (!net) fail(std::string("couldn't read ") + path);
    printreports(WARNING_SEV);
    return net;
}

intstate statenamed(const bnode* node, const std::string& name) {
    for (intstate s = 0; s < node->var.numstates; ++s)
        if (node->var.states && node->var.states[s] && name == node->var.states[s]) return s;
    return NO_SUCH_STATE;
}

std::vector<finding> readfindings(const char* path, const bnet* net) {
    std::vector<finding> findings;
    if (!path) return findings;
    std::ifstream in(path);
    if (!in) fail(std::string("couldn't open ") + path);
    std::string nodename, statename;
    while (in >> nodename >> statename) {
        bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
        if (!node) fail("no node " + nodename);
        const intstate state = statenamed(node, statename);
        if (state < 0) fail("node " + nodename + " has no state " + statename);
        findings.push_back({node, state});
    }
    return findings;
}

// Retracts every finding, enters the given ones and brings every node's beliefs current.
void update(bnet* net, const std::vector<finding>& findings) {
    RetractAllFindings_bn(net);
    for (const finding& f : findings) {
        EnterFinding_bn(f.node, f.state);
        if (f.node->finding.state != f.state)
            fail(std::string("the finding ") + f.node->var.name + " " + f.node->var.states[f.state] +
                 " was refused");
    }
    // Without findings to retract the net would stay propagated; every timed update refills.
    InvalidateCliqueTables_bn(net);
    if (rept* report = UpdateBeliefs_bn(net, false, false, true); report && report != noaction_sy)
        fail("belief updating failed");
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (!ComputeNodeBeliefs_bn(net->nodes[i])) fail("no beliefs for a node");
}

// The net's nodes in the order their blocks stand in the file (the reader adds a node
// whose block it had to revisit later), then any the file scan missed.
std::vector<bnode*> fileorder(const char* path, const bnet* net) {
    std::vector<bnode*> order;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, 5, "node ") != 0) continue;
        const size_t name = line.find_first_not_of(" \t", start + 5);
        if (name == std::string::npos) continue;
        const size_t end = line.find_first_of(" \t({", name);
        bnode* node = FindNodeNamed_bn(line.substr(name, end - name).c_str(), net);
        if (node && std::find(order.begin(), order.end(), node) == order.end()) order.push_back(node);
    }
    for (int32_t i = 0; i < net->nodes.count; ++i)
        if (std::find(order.begin(), order.end(), net->nodes[i]) == order.end()) order.push_back(net->nodes[i]);
    return order;
}

void printbeliefs(bnet* net, const char* path) {
    std::printf("P(e) %.12g\n", net->findingsprob);
    for (bnode* node : fileorder(path, net)) {
        const float* beliefs = ComputeNodeBeliefs_bn(node);
        std::printf("%s", node->var.name);
        for (int32_t s = 0; s < node->var.numstates; ++s) std::printf(" %.9g", beliefs[s]);
        std::printf("\n");
    }
}

// The largest difference between a member's beliefs and the sums of a clique table onto
// it, normalised, over every clique and every member the table is over: the tables of a
// propagated tree agree on every node they share.
double cliqueagreement(bnet* net) {
    cliquelist* cliques = NetCliques_bn(net);
    if (!cliques) return 0;
    WriteAllOnes_bn(cliques);
    double worst = 0;
    for (int32_t c = 0; c < cliques->count; ++c) {
        const Potential& table = cliques->items[c]->probs;
        if (!table.IsAllocated()) continue;
        size_t total = 0;
        for (int32_t i = 0; i < table.nodes.count; ++i)
            total += static_cast<size_t>(table.nodes.items[i]->var.numstates);
        std::vector<double> sums(total);
        if (!TableMarginals_bn(table.table, table.nodes, sums.data()))
            fail("no sums of a clique table");
        const double* at = sums.data();
        for (int32_t i = 0; i < table.nodes.count; ++i) {
            bnode* node = table.nodes.items[i];
            const int32_t n = node->var.numstates;
            double sum = 0;
            for (int32_t k = 0; k < n; ++k) sum += at[k];
            const float* beliefs = ComputeNodeBeliefs_bn(node);
            for (int32_t k = 0; k < n && sum > 0; ++k)
                worst = std::max(worst, std::fabs(at[k] / sum - beliefs[k]));
            at += n;
        }
    }
    return worst;
}

// P(e) against the sum over the node's states of P(e and the state): each state is entered
// on the propagated net and updated (the later update, timed), then retracted and the net
// brought back.
void checkfindingsprob(bnet* net, const char* name, const std::vector<finding>& findings) {
    bnode* node = FindNodeNamed_bn(name, net);
    if (!node) fail(std::string("no node ") + name);
    if (node->finding.state >= 0) fail(std::string("the node to check has a finding: ") + name);
    const double pe = net->findingsprob;
    double sum = 0;
    std::vector<double> times;
    for (intstate s = 0; s < node->var.numstates; ++s) {
        EnterFinding_bn(node, s);
        const auto start = clock_type::now();
        rept* report = UpdateBeliefs_bn(net, false, false, false);
        times.push_back(seconds(clock_type::now() - start));
        // Findings of probability 0 are reported and leave P(e and the state) 0.
        if (!report || report == noaction_sy) sum += net->findingsprob;
        update(net, findings);
    }
    const double relative = pe != 0 ? std::fabs(sum - pe) / pe : std::fabs(sum);
    std::printf("P(e) sum %.12g relative %.3g\n", sum, relative);
    std::printf("added finding");
    for (double t : times) std::printf(" %.6f", t);
    std::printf("\n");
}

// The process's largest resident memory so far.
void printpeakmemory() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
}

// The file read again, `reads` times, now that the reader has run and the heap has room:
// the reader's own speed, apart from running its code and growing the heap for the first
// time. "later read" is the fastest, which on a shared machine is the one least disturbed
// by other work, "later read median" the middle one; the nets' freeing is not timed.
void laterreads(const arguments& args) {
    std::vector<double> times;
    for (int k = 0; k < args.reads; ++k) {
        const auto start = clock_type::now();
        bnet* net = readnet(args.netfile);
        times.push_back(seconds(clock_type::now() - start));
        FreeNetWithViews_bn(net);
    }
    std::sort(times.begin(), times.end());
    std::printf("later read %.6f\n", times.front());
    std::printf("later read median %.6f\n", times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    const arguments args = parsearguments(argc, argv);
    environ_pz* env = startenvironment();
    std::printf("threads %d\n", TableThreads_bn());

    double cpu = processortime();
    auto start = clock_type::now();
    bnet* net = readnet(args.netfile);
    std::printf("read %.6f\n", seconds(clock_type::now() - start));
    const double readcpu = processortime() - cpu;

    if (args.readonly) {
        FreeNetWithViews_bn(net);
        laterreads(args);
        char mesg[MESG_LEN_pz];
        CloseTarvek_bn(env, mesg);
        return 0;
    }

    const std::vector<finding> findings = readfindings(args.findingsfile, net);
    SetNetAutoUpdate_bn(net, 0);
    cpu = processortime();
    start = clock_type::now();
    if (CompileJunctionTree_bn(net, false, true, false))
        fail("the net did not compile");
    std::printf("compile %.6f\n", seconds(clock_type::now() - start));
    const double compilecpu = processortime() - cpu;

    std::vector<double> times;
    double firstcpu = 0, lastcpu = 0, firstown = 0, lastown = 0;
    for (int k = 0; k < args.updates; ++k) {
        cpu = processortime();
        const double own = threadtime();
        start = clock_type::now();
        update(net, findings);
        times.push_back(seconds(clock_type::now() - start));
        lastcpu = processortime() - cpu;
        lastown = threadtime() - own;
        if (k == 0) firstcpu = lastcpu;
        if (k == 0) firstown = lastown;
        if (k == 0) std::printf("first update %.6f\n", times[0]);
    }
    std::vector<double> later(times.begin() + 1, times.end());
    std::sort(times.begin(), times.end());
    std::printf("update %.6f\n", times[times.size() / 2]);
    if (!later.empty()) {
        std::sort(later.begin(), later.end());
        std::printf("later update %.6f\n", later[later.size() / 2]);
    }
    std::printf("cpu %.6f %.6f %.6f %.6f\n", readcpu, compilecpu, firstcpu, lastcpu);
    std::printf("own cpu %.6f %.6f\n", firstown, lastown);

    const cliquelist* cliques = NetCliques_bn(net);
    std::printf("cliques %d entries %.0f\n", cliques ? static_cast<int>(cliques->count) : 0,
                SumCliqueSizes_bn(cliques, nullptr));
    if (args.beliefs) printbeliefs(net, args.netfile);
    if (args.checknode) {
        std::printf("clique agreement %.3g\n", cliqueagreement(net));
        checkfindingsprob(net, args.checknode, findings);
        printpeakmemory();
    }

    FreeNetWithViews_bn(net);
    laterreads(args);

    char mesg[MESG_LEN_pz];
    CloseTarvek_bn(env, mesg);
    return 0;
}
