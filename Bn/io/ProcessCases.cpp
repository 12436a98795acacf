// Processing a case file with a control file. The control text is read through a parser
// (words, quoted strings, the punctuation "(),", three comment forms), whose reports carry
// the file and the place of each refused item. The run clears the findings it
// entered and brings the beliefs back on every exit; writes are checked to the close.
#include "Bn/io/ProcessCases.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/Parser.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/ChangeStamps.h"
#include "Bn/evidence/AutoUpdateOff.h"
#include "Bn/evidence/Case.h"
#include "Bn/evidence/FindingOps.h"
#include "Bn/evidence/WholeCase.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/CaseFileRead.h"
#include "Bn/io/CaseText.h"
#include "Bn/core/ConditionText.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateValues.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"
#include "Face/Waits.h"

namespace {

// Turns control text into a list of output columns, then runs a case file through the net and
// writes one tab-separated row per case. The parser's tokens become items in parseitems(), with
// parsenodeitem() checking those that name a node. The header and the row writer walk the same
// list in the same order, which keeps titles above their values. The driver compiles the net,
// reads the column header, settles which findings stand, and then enters, updates and writes case
// by case. Its loop breaks off by setting a result, so that one common ending frees, closes and
// restores.
const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// ---- Tokens ----

struct token {
    // Empty for punctuation and at the end of the text, so a report that quotes it then shows an
    // empty name.
    std::string text;
    char punct = 0;     // '(', ')', ',' or 0 for a word; 'E' at the end
    // Reports are given after more tokens have been read, so the place is kept with the token and
    // not asked of the parser later.
    int64_t posn = -1;  // where it starts in the file, for the reports
};

// Words, quoted strings and the punctuation "()," of a control file, white space and
// comments passed by the parser; one token can be put back.
class controltokens {
  public:
    explicit controltokens(parser* p) : p_(p) {}

    // A token put back still counts as text to read, even when the parser itself has reached its
    // end.
    bool atend() { return !pending_ && p_->atend(); }
    // The token is read again by the next call of next().
    void unget(const token& t) {
        // There is room for one token: a second unget() before next() would replace the first.
        kept_ = t;
        pending_ = true;
    }
    token next() {
        if (pending_) {
            pending_ = false;
            return kept_;
        }
        token t;
        const bool end = p_->atend();
        // The place is read before the token is taken, so it marks the token's start and not its
        // end.
        t.posn = p_->getposn();
        if (end) {
            t.punct = 'E';
            return t;
        }
        const int c = p_->peekchar();
        if (c == '(' || c == ')' || c == ',') {
            t.punct = static_cast<char>(p_->getpunct());
            return t;
        }
        // One byte longer than the limit given to getword(), which leaves room for the closing
        // zero. A name holding one of the three marks has to be quoted to come through here as one
        // word.
        char word[MAX_WORD + 1];
        p_->getword(word, MAX_WORD);
        t.text = word;
        return t;
    }
    parser* source() const { return p_; }

  private:
    static constexpr int32_t MAX_WORD = 255;
    parser* p_;
    token kept_;
    bool pending_ = false;
};

// The index of a name is its ProcessFunction_bn code, so both lists must keep the same order:
// "freq" stands at 1, which is PROC_FREQ, and "finding" at 11, which is PROC_FINDING.
const char* const FUNCTION_NAMES[] = {"IDnum", "freq",    "caseprob", "bel",  "belvec", "mostprob",
                                      "util",  "utilvec", "best",     "expval", "stddev", "finding"};

int32_t functioncode(const std::string& name) {
    // A second name for "expval"; the table holds one name per code, so it is matched here.
    // Matching is exact, letter case included: "Mean" gives -1.
    if (name == "mean") return PROC_EXPVAL;
    for (int32_t i = 0; i < 12; ++i)
        if (name == FUNCTION_NAMES[i]) return i;
    return -1;
}

// A parse error is reported at the token's place in the file (`parsererrat_sy`); the item is
// dropped and parsing goes on.

const char* kindword(const bnode* node) {
    // A kind outside the table takes the table's last entry, so a report can be worded for a node
    // of unexpected kind without reading past the array.
    const int32_t k = node->kind;
    return NodeKindNames_bn[k >= 0 && k < NUM_NODE_KIND_NAMES_bn ? k : NUM_NODE_KIND_NAMES_bn - 1];
}

bool hasstates(const bnode* node) { return node->var.numstates > 0; }

// Parses the arguments of a node function into `item`; false after a report.
bool parsenodeitem(controltokens& toks, bnet* net, const std::string& name, processitem* item, int64_t line) {
    token nodetok = toks.next();
    // A mark standing where the node's name belongs is taken as the mark after it. Thus "belvec()"
    // passes the test for the close and is then refused as naming no node.
    token after = nodetok.punct ? nodetok : toks.next();
    bnode* node = nodetok.punct ? nullptr : FindNodeNamed_bn(nodetok.text.c_str(), net);
    std::string second;
    if (after.punct == ',') {
        token s = toks.next();
        // The same is done for a missing second argument: in "mostprob(A,)" the ')' becomes
        // `after` and `second` stays empty, which leaves the rank at 1.
        second = s.punct ? "" : s.text;
        after = s.punct ? s : toks.next();
    }
    // The close is tested before the node, so every refusal further down comes after the whole
    // argument list has been read, and the next item starts just behind it. The comma operator
    // makes each refusal report first and then return false.
    if (after.punct != ')')
        return parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemMissingClose)),
               false;
    if (!node)
        return parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemNotNode),
                              nodetok.text.c_str(), net->name ? net->name : ""),
               false;
    item->node = node;
    switch (item->function) {
        case PROC_BEL:
        case PROC_UTIL:
            // The lookup needs the node, so it waits until the node is known to exist. An accepted
            // item has a state of 0 or more, and valuetext() uses it as an index without another
            // test.
            item->state = StateOfName_bn(second.c_str(), node);
            if (item->state < 0)
                return parsererrat_sy(toks.source(), line,
                                      ERROR_SY(netfilereport::ItemUnknownState), second.c_str(),
                                      nameof(node)),
                       false;
            break;
        case PROC_MOSTPROB:
        case PROC_BEST:
            // Unlike the other refusals, a bad rank doesn't drop the item: it is reported and the
            // column stays with rank 1. For a node of three states, "mostprob(A, 9)" gives a
            // report and then the same column as "mostprob(A)".
            if (!second.empty()) {
                int32_t rank = 1;
                rept* fault = strtoint_sy(second.c_str(), &rank);
                if (fault) {
                    // The conversion's report lives on only as the text of ours.
                    parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemBadRank),
                                   fault->text ? fault->text : "");
                    deleterept_sy(fault);
                } else if (rank < 1 || rank > std::max(node->var.numstates, 1))
                    parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemBadRank),
                                   second.c_str());
                else
                    item->rank = rank;
            }
            break;
        case PROC_EXPVAL:
        case PROC_STDDEV:
            // An expected value or deviation needs numbers to average, which a node has when it is
            // continuous or when levels are given for its states.
            if (!node->var.IsContinuous() && !node->var.HasLevels()) {
                if (item->function == PROC_EXPVAL)
                    parsererrat_sy(toks.source(), line,
                                   ERROR_SY(netfilereport::ItemNoExpectedValue), nameof(node));
                else
                    parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemNoDeviation),
                                   nameof(node));
                return false;
            }
            break;
        default:
            break;
    }
    // The three functions that read utilities take a decision node, and the other node functions
    // take a nature node. That includes "finding", so a decision node is refused there.
    const bool decision = item->function == PROC_UTIL || item->function == PROC_UTILVEC || item->function == PROC_BEST;
    if (decision && node->kind != DECISION_NODE)
        return parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemNotDecision),
                              name.c_str(), kindword(node), nameof(node)),
               false;
    if (!decision && node->kind != NATURE_NODE)
        return parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemNotNature),
                              name.c_str(), kindword(node), nameof(node)),
               false;
    // The functions that read one entry per state need at least one state; rankedindex() relies on
    // it. A finding is written without those arrays and is exempt. The expected value and
    // deviation are not exempt, so a continuous node without states is refused for them.
    if (item->function != PROC_FINDING && !hasstates(node))
        return parsererrat_sy(toks.source(), line, ERROR_SY(netfilereport::ItemWithoutStates),
                              name.c_str(), nameof(node)),
               false;
    return true;
}

// ---- Values ----

// The index of the rank-th largest entry (ties to the lower index).
int32_t rankedindex(const float* values, int32_t n, int32_t rank) {
    // Sorts indices and leaves the values alone. With values 0.2, 0.5, 0.5, rank 1 gives index 1,
    // rank 2 gives index 2 and rank 3 gives index 0. `n` must be at least 1, or the clamp would
    // have no valid range and there would be no entry to return.
    std::vector<int32_t> order(n);
    for (int32_t i = 0; i < n; ++i) order[i] = i;
    // The sort has to be stable: equal values then stay in index order, which is what settles ties
    // in favour of the lower index.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return values[a] > values[b]; });
    return order[std::clamp(rank, 1, n) - 1];
}

void vectortext(CharBuf* out, const float* values, int32_t n) {
    out->append("(");
    // Values are parted by spaces, since tabs part the columns: 0.25 and 0.75 become "(0.25 0.75)"
    // within a single column.
    for (int32_t i = 0; i < n; ++i) out->appendf(i ? " %g" : "%g", double(values[i]));
    out->append(")");
}

void headertext(const processitem& item, CharBuf* out) {
    const bnode* node = item.node;
    switch (item.function) {
        case PROC_IDNUM: out->append("IDnum"); return;
        case PROC_FREQ: out->append("freq"); return;
        case PROC_CASEPROB: out->append("P(case)"); return;
        case PROC_BEL:
        case PROC_UTIL: {
            CharBuf cond;
            // The condition is built in a buffer of its own and then wrapped, P(...) for a belief
            // and U(...) for a utility.
            PrintVarCondition_bn(node, nameof(node), item.state, &cond);
            out->appendf("%c(%s)", item.function == PROC_BEL ? 'P' : 'U', cond.c_str());
            return;
        }
        case PROC_BELVEC: out->appendf("probabilities of %s", nameof(node)); return;
        case PROC_UTILVEC: out->appendf("utilities of %s", nameof(node)); return;
        case PROC_MOSTPROB:
        case PROC_BEST: {
            const char* word = item.function == PROC_MOSTPROB ? "most-prob" : "best";
            // The usual rank of 1 is left out of the title; a higher rank is written before it, so
            // that columns of the same node with different ranks can be told apart.
            if (item.rank == 1) {
                out->appendf("%s %s", word, nameof(node));
            } else {
                char buffer[32];
                out->appendf("%s %s %s", ordinalabbrof_sy(item.rank - 1, buffer), word, nameof(node));
            }
            return;
        }
        case PROC_EXPVAL: out->appendf("E[%s]", nameof(node)); return;
        case PROC_STDDEV: out->appendf("std-dev %s", nameof(node)); return;
        case PROC_FINDING: out->appendf("finding %s", nameof(node)); return;
        default: return;
    }
}

void valuetext(bnet* net, const processitem& item, int64_t id, double count, bool updated, CharBuf* out) {
    const bnode* node = item.node;
    // The case probability is not counted here because it has its own result for a failed update,
    // 0 where the others get "*".
    const bool frombeliefs = item.function != PROC_IDNUM && item.function != PROC_FREQ &&
                             item.function != PROC_CASEPROB && item.function != PROC_FINDING;
    // After a failed update the node's arrays can't be taken as this case's results, so they are
    // not read at all.
    if (frombeliefs && !updated) {
        out->append("*");
        return;
    }
    const int32_t n = node ? node->var.numstates : 0;
    const bool util = item.function == PROC_UTIL || item.function == PROC_UTILVEC || item.function == PROC_BEST;
    // One pointer serves both families: utilities for the decision functions, beliefs for the
    // rest. It is null for the functions without a node.
    const float* values = node ? (util ? node->exputils : node->belief) : nullptr;
    // The expected value and deviation are let through without an array, since they are got from
    // ExpectedValue_bn() and not from `values`.
    if (frombeliefs && item.function != PROC_EXPVAL && item.function != PROC_STDDEV && !values) {
        out->append("*");
        return;
    }
    char buffer[64];
    switch (item.function) {
        case PROC_IDNUM: out->appendf("%ld", static_cast<long>(id)); return;
        case PROC_FREQ: out->appendf("%g", count); return;
        case PROC_CASEPROB: {
            const double prob = updated ? InferenceServices_bn().FindingsProbability_bn(net) : 0.0;
            // A negative result is written as 0.
            out->appendf("%g", std::max(0.0, prob));
            return;
        }
        case PROC_BEL:
        case PROC_UTIL: out->appendf("%g", double(values[item.state])); return;
        case PROC_BELVEC:
        case PROC_UTILVEC: vectortext(out, values, n); return;
        case PROC_MOSTPROB:
        // The label is written and not the index. `buffer` is handed over as room for it and lives
        // until the append is done.
        case PROC_BEST: out->append(StateLabel_bn(rankedindex(values, n, item.rank), node, buffer)); return;
        case PROC_EXPVAL: out->appendf("%g", ExpectedValue_bn(node, nullptr)); return;
        case PROC_STDDEV: {
            double deviation = UNDEF_DBL;
            // Called for the deviation alone; the returned mean is dropped.
            ExpectedValue_bn(node, &deviation);
            out->appendf("%g", deviation);
            return;
        }
        case PROC_FINDING: FindingToText_bn(node, out, "*"); return;
        default: return;
    }
}

bool writeline(FILE* out, CharBuf& line) {
    // The line feed goes into the caller's buffer, so the buffer is spent after this call; both
    // callers build a new one for each line.
    line.append("\n");
    const char* text = line.c_str();
    // Output is buffered, so success here doesn't yet mean the text is on the disk. The driver
    // therefore tests the flush and the close as well.
    return std::fputs(text, out) >= 0;
}

}  // namespace

namespace {

// The items of the control text the parser reads. A report thrown by the parser itself (an
// unterminated comment or quote, a read error) ends the text with the items so far.
std::vector<processitem> parseitems(insource* source, bnet* net) {
    charclass_sy* classes = newcharclass_sy();
    setcharclass_sy("(),", PUNCT_CLASS, classes);
    setcharclass_sy("/", COMMENT_CLASS, classes);
    const parsersyntax syntax = {classes, nullptr, '/', '/', 0, 0};
    parser* p = source->newparser(&syntax);
    std::vector<processitem> items;
    controltokens toks(p);
    try {
        // An abort by the user also ends the reading, and the items accepted until then are
        // returned.
        while (!toks.atend() && abortstate_ut != USER_ABORT) {
            token name = toks.next();
            // The stray mark has been consumed, so the loop moves on even when the text holds
            // nothing but marks.
            if (name.punct) {
                parsererrat_sy(toks.source(), name.posn,
                               ERROR_SY(netfilereport::ControlMissingOpen));
                continue;
            }
            token open = toks.next();
            if (open.punct != '(') {
                // Parsing goes on from what stood in place of the '('.
                parsererrat_sy(toks.source(), open.posn,
                               ERROR_SY(netfilereport::ControlMissingOpen));
                // The end is not put back: atend() would then be false once more, and the end
                // would be reported a second time as a missing '('.
                if (open.punct == 'E') break;
                // In "freq bel(A, yes)" the word "bel" stands where '(' was due. Putting it back
                // lets it be read as the next function's name, so only "freq" is lost.
                toks.unget(open);
                continue;
            }
            processitem item;
            item.function = functioncode(name.text);
            if (item.function < 0) {
                parsererrat_sy(toks.source(), name.posn,
                               ERROR_SY(netfilereport::ControlUnknownFunction), name.text.c_str());
                // Pass over the argument list.
                for (token t = toks.next(); t.punct != ')' && t.punct != 'E'; t = toks.next()) {
                }
                continue;
            }
            // Relies on the order of the codes: those up to PROC_CASEPROB take empty parentheses,
            // and those above it need a node.
            if (item.function <= PROC_CASEPROB) {
                const token close = toks.next();
                if (close.punct != ')') {
                    parsererrat_sy(toks.source(), close.posn,
                                   ERROR_SY(netfilereport::ControlMissingClose));
                    continue;
                }
                items.push_back(item);
                continue;
            }
            if (parsenodeitem(toks, net, name.text, &item, name.posn)) items.push_back(item);
        }
    } catch (rept* report) {
        p->addcontext(report);
    }
    // The parser goes before the character classes, because the syntax it was made with points to
    // them. Both the normal end and a caught report come through here.
    delete p;
    freemem_ut(classes);
    return items;
}

}  // namespace

std::vector<processitem> ParseControlText_bn(const char* text, bnet* net) {
    memsource source(text, "control text");
    return parseitems(&source, net);
}

std::vector<processitem>* ReadControlFile_bn(filespec* fs, bnet* net) {
    filesource source(fs->name, "rb");
    if (source.failed()) return nullptr;  // its own message was given
    // A file that opens but holds no good item gives an empty list, not null. The items point to
    // nodes of `net`, so the list must not outlive them.
    return new std::vector<processitem>(parseitems(&source, net));
}

bool WriteProcessHeader_bn(bnet* net, FILE* out, const std::vector<processitem>& items) {
    (void)net;
    CharBuf line;
    for (size_t i = 0; i < items.size(); ++i) {
        // The tab goes before every column but the first, so no line ends in a tab;
        // WriteProcessLine_bn() does the same.
        if (i) line.append("\t");
        headertext(items[i], &line);
    }
    return writeline(out, line);
}

bool WriteProcessLine_bn(bnet* net, FILE* out, const std::vector<processitem>& items, int64_t id, double count,
                         bool updated) {
    CharBuf line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) line.append("\t");
        valuetext(net, items[i], id, count, updated, &line);
    }
    return writeline(out, line);
}

int32_t ProcessCaseFile_bn(const std::vector<processitem>& items, filespec* casefile, filespec* outfile, bnet* net) {
    // Noted before the file is opened for reading, so that the ending closes it only if this run
    // opened it.
    const bool wasopen = casefile->isopen();
    wait_fc wait;
    StartWait_fc(&wait, 0, "processing cases");
    // Compiled once, before any case is read, because the loop updates beliefs for each case; a
    // net that doesn't compile ends the run before the output file is created.
    if (rept* fault = InferenceServices_bn().CompileJunctionTree_bn(net, false, false, false)) {
        (void)fault;
        EndWait_fc(&wait);
        return -1;
    }
    CaseReadPrefix_bn prefix;
    // The current input channel is global state: it is saved here, set to the case file for the
    // run and put back after the file is closed.
    inchanrec_sy* savedchan = inchan_sy;
    inchanrec_sy* chan = OpenCaseFileForReading_bn(casefile, false, &prefix);
    if (!chan) {
        EndWait_fc(&wait);
        return -1;
    }
    bndlist columns, used;
    int32_t idcolumn = -1, countcolumn = -1;
    std::string unknown;
    // Names in the header that the net lacks are gathered in `unknown` and listed for the user;
    // the run goes on without them.
    ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, DONT_ADD_NEW, &unknown);
    inchan_sy = chan;
    // Suspended while the console text and the questions are given, and resumed before the cases
    // are read.
    prefix.suspend();
    if (!unknown.empty()) {
        ConsolePrintf_fc("Case file '%s' referred to these nodes not in net '%s':\n", casefile->name,
                         net->name ? net->name : "");
        ConsolePrintf_fc("  %s\n", unknown.c_str());
    }
    // Ask first: a yes retracts every finding, so then every column is used.
    const bnode* lastheld = nullptr;
    for (int32_t i = 0; i < columns.num(); ++i) {
        const bnode* node = columns.nth(i);
        // A finding is held either as a state or as a value, so both are tested. An entry of
        // `columns` may be null.
        if (node && (node->finding.state >= 0 || node->finding.value != UNDEF_DBL)) lastheld = node;
    }
    bool retract = false;
    if (lastheld)
        retract = AskYesNo_fc(true,
                              "There is at least one finding entered (for %s), which will override values in the case "
                              "file.  Do you wish to retract all findings now?",
                              nameof(lastheld));
    else if (NetHasFindings_bn(net))
        retract = AskYesNo_fc(true,
                              "There is a finding entered, which will be used for all updating unless you retract it.  "
                              "Do you wish to retract all findings now?");
    if (retract) RetractListFindings_bn(net->nodes);
    for (int32_t i = 0; i < columns.num(); ++i) {
        bnode* node = columns.nth(i);
        // Tested again after the question. If the user kept the findings, such a node's column is
        // emptied so that the file can't override it. Only the other nodes go into `used`, the
        // list that EndCaseRun_bn() is given at the end, which leaves the user's own findings out
        // of the clearing.
        if (node && (node->finding.state >= 0 || node->finding.value != UNDEF_DBL)) columns.items[i] = nullptr;
        if (columns.items[i]) used.add(columns.items[i]);
    }
    prefix.resume();
    int32_t result = 0;
    int64_t processed = 0;
    bool halted = false;
    FILE* out = std::fopen(outfile->name, "w");
    if (!out) {
        showerror_sy(ERROR_SY(netfilereport::CantOpenProcessOutput), "writing", outfile->name);
        // No early return from here on: the result keeps the loop from starting, and the ending
        // still restores the net and the channel.
        result = -1;
    } else if (!WriteProcessHeader_bn(net, out, items)) {
        result = -1;
    }
    Case icase;
    // Set up only now, when the columns that are not to be used have been emptied.
    InitCase_bn(&icase, &columns, false);
    while (result == 0) {
        SkipCaseBlanks_bn();
        int64_t id = -1;
        double count = 1;
        const int32_t read = ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, 1);
        // Tested before the sign, so that the end of the file leaves the result at 0 and other
        // negative codes count as failures.
        if (read == NO_MORE_CASES) break;
        if (read < 0) {
            result = -1;
            break;
        }
        EnterICase_bn(icase, &used, CASE_UNDO_NONE, true, nullptr, nullptr);
        rept* fault = InferenceServices_bn().UpdateBeliefs_bn(net, false, false, false);
        // A report below ERROR_SEV still counts as an update. A worse one doesn't stop the run:
        // the case gets its line, with "*" or 0 in the columns that depend on beliefs.
        const bool updated = !fault || fault->severity < ERROR_SEV;
        // Without their columns in the case file, the number is written as -1 and the frequency as
        // 1.
        if (!WriteProcessLine_bn(net, out, items, idcolumn >= 0 ? id : -1, countcolumn >= 0 ? count : 1, updated)) {
            result = -1;
            break;
        }
        // Counted after the line is written, so the message about a halted run gives the number of
        // lines in the output.
        ++processed;
        if (WaitProgress_fc(&wait, inchanfraction_sy(chan), 0)) {
            // A halt is no failure: the result stays 0 and the lines written so far are kept.
            halted = true;
            break;
        }
    }
    FreeCaseValueArray_bn(&icase);
    prefix.restore();
    // Read while the channel is still open, for the message further down.
    const double fraction = std::max(0.0, inchanfraction_sy(chan));
    if (!wasopen) casefile->close();
    inchan_sy = savedchan;
    if (out && (std::fflush(out) != 0 || std::fclose(out) != 0) && result == 0) {
        showerror_sy(ERROR_SY(netfilereport::DiskWriteError), outfile->name);
        result = -1;
    }
    EndCaseRun_bn(net, used);
    // Done after the run's findings are cleared, so that the beliefs are again those of the
    // findings that remain, and before the views are redrawn.
    InferenceServices_bn().UpdateBeliefs_bn(net, true, false, false);
    RedrawNetViews_vn(net);
    if (halted)
        message_sy(false, WARNING_SOUND, WARNING_SEV, env_sy,
                   WARNING_SY(netfilereport::ProcessHalted), static_cast<long>(processed),
                   std::floor(fraction * 100));
    columns.freearray();
    // Freed late, since EndCaseRun_bn() still needs the list.
    used.freearray();
    EndWait_fc(&wait);
    return result;
}

void ProcessCasesCmd_bn(bnet* net) {
    filespec* control = AskOpenFile_fc(newfilespec_ut(nullptr, net->env), "PROCTEXTALLL", "Control File (Cancel to Skip)");
    if (!control) return;
    std::vector<processitem>* items = ReadControlFile_bn(control, net);
    freefilespec_ut(control);
    if (!items) return;
    filespec* cases = AskOpenFile_fc(newfilespec_ut(nullptr, net->env), "CASETEXTALLL", "Case file to process");
    // The output file is asked for only once a case file has been chosen; the run needs both.
    filespec* out = cases ? AskSaveFile_fc(newfilespec_ut(nullptr, net->env), "TEXTALLL", ".txt", nullptr, true,
                                           "Output cases to:")
                          : nullptr;
    if (cases && out) ProcessCaseFile_bn(*items, cases, out, net);
    freefilespec_ut(cases);
    freefilespec_ut(out);
    delete items;
}
