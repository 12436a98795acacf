// Learning tables from cases. A file run marks the nodes with columns and those whose
// state follows from them, prepares the learning nodes' CPTs in counts (one undo step), and
// adds each case's weight to the cell of its family's configuration. Copies of the learning
// nodes' tables taken before the preparation put every table back after a failure, with or
// without undo, and the preparation's step is then dropped.
#include "Bn/io/LearnCases.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/edit/EditReports.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/evidence/Case.h"
#include "Bn/core/InferenceServices.h"
#include "Bn/io/CaseFileRead.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/FileQuestions.h"
#include "Face/Messages.h"
#include "Face/Questions.h"
#include "Face/Waits.h"
#include "Bn/equations/CalcValue.h"
#include "Bn/equations/DetermNode.h"
#include "Bn/equations/NodeEquations.h"

namespace {

// Gives "" for a NULL or unnamed node, so the error reports below have a string to print in either
// case.
const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// ---- Which nodes are known ----

bool hasmark(const bnode* node, int64_t colmark, int64_t knownmark) {
    // The two marks sit in separate fields: `label` says the node has a column, `label2` that its
    // state is needed and known. Both values are fresh for each run, so marks left by earlier runs
    // do not match.
    return node->label == colmark || node->label2 == knownmark;
}

// Every member of the node's family known.
bool familyknown(bnode* node, int64_t colmark, int64_t knownmark, bool marking) {
    // Stops at the first unknown member. With `marking`, members passed before it keep their
    // marks, so a caller that wants no stray marks asks once without marking first.
    for (int32_t i = 0; i < node->preds_self.num(); ++i)
        if (!CanDetermineNode_bn(node->preds_self.nth(i), colmark, knownmark, marking)) return false;
    return true;
}

// ---- Tables kept for a rollback ----

struct tablecopy {
    bnode* node = nullptr;
    Potential probs;
    float* experience = nullptr;
    intstate* functable = nullptr;
    // Whether the kept table was current (`probscurrent`), put back together with the table.
    bool current = true;
    // Tells a node that had no probability table, whose new one must be freed on rollback, from
    // one whose table was copied.
    bool hadprobs = false;
};

template <typename T> void freeblock(T* block) {
    if (realblock_ut(block)) freemem_ut(block);
}

void keeptables(tablecopy* copy, bnode* node) {
    copy->node = node;
    rel& relation = node->rel;
    copy->hadprobs = relation.probs.IsAllocated();
    if (copy->hadprobs) copy->probs.InitPotCopy(relation.probs);
    copy->experience = CopyExperienceTable_bn(node);
    copy->functable = CopyFuncStateTable_bn(node);
    copy->current = relation.probscurrent;
}

// Swaps instead of copying: the run's experience and function tables land in the copy, and
// freecopy releases them later. A second call would swap the run's tables back in, so it must run
// once per copy.
void restoretables(tablecopy* copy) {
    rel& relation = copy->node->rel;
    if (copy->hadprobs && copy->probs.IsAllocated() && relation.probs.IsAllocated()) {
        SwapPotTables(relation.probs, copy->probs);
    } else if (!copy->hadprobs) {
        relation.probs.FreePotTable();
    }
    std::swap(relation.experience, copy->experience);
    std::swap(relation.functable, copy->functable);
    relation.probscurrent = copy->current;
    // What was worked out from the run's numbers no longer fits the table put back, so both cached
    // answers return to unknown.
    relation.chance = UNKNOWN_CHANCE;
    relation.probsokay = -1;
}

void freecopy(tablecopy* copy) {
    freeblock(copy->experience);
    freeblock(copy->functable);
    copy->experience = nullptr;
    copy->functable = nullptr;
}

// ---- One file run ----

struct filerun {
    bnet* net;
    filespec* fs;
    double degree;
    wait_fc wait;
    CaseReadPrefix_bn prefix;
    // Taken when the run is constructed, so the run must exist before `inchan_sy` is pointed at
    // the case file.
    inchanrec_sy* savedchan = inchan_sy;
    bool wasopen;
    bndlist columns;
    // -1 means that the file has no such column.
    int32_t idcolumn = -1, countcolumn = -1;
    bndlist needed, learning;
    std::vector<bool> calculable;  // per needed node: its equation is ready (or it has none)
    std::unique_ptr<tablecopy[]> copies;
    // Kept apart from `learning`, which the preparation may shorten: the copies of nodes dropped
    // from the list must still be restored and freed.
    int32_t numcopies = 0;
    Case icase;
    std::vector<intstate> states;
    int64_t processed = 0;
    bool halted = false;

    filerun(bnet* n, filespec* f, double d) : net(n), fs(f), degree(d), wasopen(f->isopen()) {}
    // Cleans up for every way out of the run, early returns included. A file that the caller had
    // already opened stays open; one opened for the run is closed.
    ~filerun() {
        FreeCaseValueArray_bn(&icase);
        for (int32_t i = 0; i < numcopies; ++i) freecopy(&copies[i]);
        columns.freearray();
        needed.freearray();
        learning.freearray();
        prefix.restore();
        if (!wasopen) fs->close();
        inchan_sy = savedchan;
    }

    void marknodes(const bndlist& given);
    bool prepare();
    void prepareequations();
    int32_t readcases();
    bool learncase(int64_t id, double count);
    void rollback(undorec* before);
};

// Picks the nodes to learn and the nodes they need. With columns A, B and C, and only B (parent A)
// to learn, A and B get the known mark, `learning` is {B}, `needed` is {A, B}, and the entry for C
// becomes NULL.
void filerun::marknodes(const bndlist& given) {
    const int64_t colmark = NewUniqueLabel_bn();
    label_some(columns, colmark);
    const int64_t knownmark = NewUniqueLabel_bn();
    for (int32_t i = 0; i < given.num(); ++i) {
        bnode* node = given.nth(i);
        // A node listed twice is taken once; otherwise each case would be counted into its table
        // twice.
        if (!node || node->kind != NATURE_NODE || std::find(learning.items, learning.items + learning.count, node) != learning.items + learning.count) continue;
        // A trial without marks comes first, so that a family that fails halfway leaves no nodes
        // marked as needed.
        if (!familyknown(node, colmark, knownmark, false)) continue;
        familyknown(node, colmark, knownmark, true);
        learning.add(node);
    }
    for (int32_t i = 0; i < net->nodes.num(); ++i)
        if (net->nodes.nth(i)->label2 == knownmark) needed.add(net->nodes.nth(i));
    // Unneeded columns are blanked, not removed, because the position in `columns` must go on
    // matching the column in the file.
    for (int32_t i = 0; i < columns.num(); ++i)
        if (columns.items[i] && columns.items[i]->label2 != knownmark) columns.items[i] = nullptr;
}

// Equations of the needed nodes without columns are made ready once: a node whose
// equation fails stays unknown (its message given).
void filerun::prepareequations() {
    // Indexed like `needed`, which must not change after this.
    calculable.assign(needed.num(), true);
    for (int32_t i = 0; i < needed.num(); ++i) {
        bnode* node = needed.nth(i);
        if (!node->rel.equation || node->rel.pfunc) continue;
        rept* fault = PrepareNodeEquation_bn(node);
        if (fault && fault->severity >= ERROR_SEV) calculable[i] = false;
    }
}

bool filerun::prepare() {
    numcopies = learning.num();
    copies = std::make_unique<tablecopy[]>(numcopies);
    // The copies must be taken before PrepareCPTsForRevising_bn, which changes the very tables a
    // rollback has to bring back.
    for (int32_t i = 0; i < learning.num(); ++i) keeptables(&copies[i], learning.nth(i));
    PrepareCPTsForRevising_bn(&learning, true);
    int32_t largest = 0;
    for (int32_t i = 0; i < learning.num(); ++i) largest = std::max(largest, learning.nth(i)->preds_self.num());
    // One buffer serves every family, sized for the largest: families of 3 and 5 nodes give 6
    // entries.
    states.assign(largest + 1, UNDEF_STATE);
    InitCase_bn(&icase, &columns, false);
    // False after a user abort; the caller then rolls back, since the tables may already have been
    // prepared.
    return abortstate_ut != USER_ABORT;
}

bool filerun::learncase(int64_t id, double count) {
    // Clears what the previous case left, so that a value missing from this case stays unknown
    // instead of repeating the last one. This must come before the case's own values are put in.
    for (int32_t i = 0; i < needed.num(); ++i) {
        Value& calc = needed.nth(i)->calcval;
        calc.value = UNDEF_DBL;
        calc.state = UNDEF_STATE;
        freeblock(calc.likelihood);
        calc.likelihood = nullptr;
    }
    icase.PutValuesInNodes();
    for (int32_t i = 0; i < needed.num(); ++i)
        if (calculable[i]) CheckNodeCalcValue_bn(needed.nth(i), false);
    // With a degree of 2, a case whose count is 3 weighs 6; a degree of -1 takes 3 away again.
    // Without a count column each case weighs the degree itself.
    const double weight = countcolumn >= 0 ? count * degree : degree;
    for (int32_t i = 0; i < learning.num(); ++i) {
        bnode* node = learning.nth(i);
        // An incomplete family skips this node alone; the other nodes still learn from the case.
        if (!GetScratchStates_bn(node->preds_self, states.data())) continue;
        float old = 0;
        float* cell = nullptr;
        const int result = node->rel.AddCaseCount(states.data(), weight, &old, &cell);
        // Either failure below ends the whole run, and the caller then takes back the earlier
        // cases too. The report shows -1 as the case number when the file has no id column.
        if (result == COUNT_BEYOND_TABLE) {
            showerror_sy(ERROR_SY(editreport::CountBeyondTableAtCase), degree, nameof(node),
                         static_cast<long>(idcolumn >= 0 ? id : -1));
            return false;
        }
        if (result < 0) {
            showerror_sy(ERROR_SY(editreport::UnlearnTooMuchAtCase),
                         degree, nameof(node), static_cast<long>(idcolumn >= 0 ? id : -1));
            return false;
        }
    }
    return true;
}

int32_t filerun::readcases() {
    int32_t result = 0;
    for (;;) {
        SkipCaseBlanks_bn();
        if (abortstate_ut == USER_ABORT) return -1;
        // Reset for each line, so that a line giving no id or count does not inherit those of the
        // line before.
        int64_t id = -1;
        double count = 1;
        result = ReadCaseLine_bn(&icase, fs->chan, columns, idcolumn, countcolumn, &id, &count, 0);
        if (result == NO_MORE_CASES) return result;
        if (result < 0 && result != CASE_VALUES_SKIPPED_bn) return -1;
        // Lines whose values were skipped are counted here as well, though they add nothing to the
        // tables.
        ++processed;
        if (result == 0 && !learncase(id, count)) return -1;
        // A halt is no failure: the last line's result is returned instead of -1, so the cases
        // learned so far stay in the tables.
        if (WaitProgress_fc(&wait, inchanfraction_sy(fs->chan), 0)) {
            halted = true;
            return result;
        }
    }
}

void filerun::rollback(undorec* before) {
    for (int32_t i = 0; i < numcopies; ++i) restoretables(&copies[i]);
    // The newest step is dropped only if it appeared since `before` was taken; otherwise an
    // earlier edit would lose its undo. It is dropped, not undone, because the tables are already
    // back.
    if (net->undos && net->undos != before) DropLastUndo_bn(net);
    FreeCliqueTables_bn(net);
}

}  // namespace

// ---- Which nodes are known ----

bool CanDetermineNode_bn(bnode* node, int64_t colmark, int64_t knownmark, bool marking) {
    if (!node) return false;
    if (hasmark(node, colmark, knownmark)) {
        if (marking) node->label2 = knownmark;
        return true;
    }
    // The walk's own answers: 1 on the path, 2 yes, 3 no.
    std::unordered_map<bnode*, int> seen;
    // A node being examined and the index of its next parent to look at.
    struct frame {
        bnode* node;
        int32_t next;
    };
    std::vector<frame> path;
    // Answers 2 for known, 3 for unknown, and 0 for a deterministic node not yet walked. A node
    // still on the path (1) is answered 3, which ends a directed cycle.
    auto answer = [&](bnode* n) -> int {
        if (hasmark(n, colmark, knownmark)) return 2;
        const auto it = seen.find(n);
        if (it != seen.end()) return it->second == 1 ? 3 : it->second;
        return HasDeterministicRelation_bn(n) ? 0 : 3;
    };
    auto settle = [&](bnode* n, bool yes) {
        seen[n] = yes ? 2 : 3;
        if (yes && marking) n->label2 = knownmark;
    };
    if (answer(node) == 3) return false;
    seen[node] = 1;
    path.push_back({node, 0});
    // The answer of the parent looked at last. A 3 closes every frame on the path as unknown,
    // since each depends on the one above it. A deterministic node without parents closes at once
    // as known.
    int last = 2;
    while (!path.empty()) {
        frame& top = path.back();
        if (last == 3 || top.next >= top.node->preds.num()) {
            settle(top.node, last != 3);
            path.pop_back();
            continue;
        }
        // The index advances before any push, because growing `path` may move its frames and leave
        // `top` dangling.
        bnode* parent = top.node->preds.nth(top.next++);
        const int found = answer(parent);
        if (found == 2) {
            if (marking) parent->label2 = knownmark;
            last = 2;
        } else if (found == 3) {
            last = 3;
        } else {
            seen[parent] = 1;
            path.push_back({parent, 0});
            last = 2;
        }
    }
    return seen[node] == 2;
}

// ---- Learning from a case file ----

int32_t LearnFromCaseFile_bn(bnet* net, const bndlist& nodes, filespec* fs, double degree) {
    if (ASSERT_GIVES_UP_SY(net && fs)) return -1;
    filerun run(net, fs, degree);
    StartWait_fc(&run.wait, 0, "Incorporating cases");
    inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, &run.prefix);
    if (!chan) return -1;
    ReadCaseFileHeader_bn(chan, net, &run.columns, &run.idcolumn, &run.countcolumn, DONT_ADD_NEW, nullptr);
    inchan_sy = chan;
    run.marknodes(nodes);
    // Nothing to learn counts as a finished read: no case is read and no table is touched.
    if (run.learning.empty()) {
        EndWait_fc(&run.wait);
        return NO_MORE_CASES;
    }
    run.prepareequations();
    // Remembers the newest undo step, so that a rollback can tell whether the preparation added
    // one.
    undorec* before = net->undos;
    const bool prepared = run.prepare();
    int32_t result = prepared && !run.learning.empty() ? run.readcases() : (prepared ? NO_MORE_CASES : -1);
    NotifyTablesChanged_bn(run.learning);
    if (result == -1) {
        run.rollback(before);
        // The rollback changed the tables once more, so the first notice is out of date.
        NotifyTablesChanged_bn(run.learning);
    }
    if (run.halted) {
        double fraction = inchanfraction_sy(chan);
        if (fraction < 0) fraction = 0;
        ConsolePrintf_fc("Only %ld cases were incorporated before action was halted (%2.0f%%).\n",
                         static_cast<long>(run.processed), std::floor(fraction * 100));
    }
    EndWait_fc(&run.wait);
    return result;
}

// ---- Learning from the findings ----

namespace {

bool familystates(bnode* node, intstate* states) {
    const bndlist& family = node->preds_self;
    // Without up-to-date nodes, the family's states are taken from the findings alone.
    if (NodesUpToDate_bn(family)) return KnownStates_bn(states, family);
    return FindingStates_bn(states, family);
}

}  // namespace

int32_t LearnFindingsAsCase_bn(const bndlist& nodes, double degree) {
    std::vector<intstate> states;
    for (int32_t i = 0; i < nodes.num(); ++i) {
        bnode* node = nodes.nth(i);
        if (!node || node->kind != NATURE_NODE) continue;
        states.assign(node->preds_self.num(), UNDEF_STATE);
        if (!familystates(node, states.data())) continue;
        const int result = LearnCaseIntoCPT_bn(node, states.data(), degree);
        // A failure stops the loop, but nodes already learned keep their new counts; unlike a file
        // run, nothing is rolled back here.
        if (result == COUNT_BELOW_ZERO) {
            showerror_sy(ERROR_SY(editreport::UnlearnTooMuch), degree,
                         nameof(node));
            break;
        }
        if (result == COUNT_BEYOND_TABLE) {
            showerror_sy(ERROR_SY(editreport::CountBeyondTable), degree, nameof(node));
            break;
        }
        if (result < 0) break;
    }
    return 0;
}

// ---- Commands ----

int32_t AddCaseFileNodes_bn(bnet* net, const char* filename) {
    if (ASSERT_GIVES_UP_SY(net && filename)) return -1;
    wait_fc wait;
    StartWait_fc(&wait, 0, "Adding nodes from case file");
    // Gathers all the additions into one step, so that a failure can take them back together.
    undorec* compound = BeginCompoundUndo_bn(net, ADD_CASE_FILE_NODES_CMD_bn);
    inchanrec_sy* savedchan = inchan_sy;
    filespec* fs = newfilespec_ut(newstr_ut(filename), net->env);
    CaseReadPrefix_bn prefix;
    int32_t result = -1;
    int64_t cases = 0;
    bool halted = false;
    inchanrec_sy* chan = OpenCaseFileForReading_bn(fs, false, &prefix);
    if (chan) {
        bndlist columns;
        int32_t idcolumn = -1, countcolumn = -1;
        ReadCaseFileHeader_bn(chan, net, &columns, &idcolumn, &countcolumn, ALWAYS_ADD_NEW, nullptr);
        inchan_sy = chan;
        Case icase;
        InitCase_bn(&icase, &columns, false);
        for (;;) {
            SkipCaseBlanks_bn();
            if (abortstate_ut == USER_ABORT) {
                result = -1;
                break;
            }
            int64_t id = -1;
            double count = 1;
            // Reads the cases for the nodes they call for; their values are not put into the nodes
            // and no table is counted.
            result = ReadCaseLine_bn(&icase, chan, columns, idcolumn, countcolumn, &id, &count, ALWAYS_ADD_NEW);
            if (result == NO_MORE_CASES) break;
            if (result == -1 || result == USER_ABORT) {
                result = -1;
                break;
            }
            ++cases;
            // A halt keeps what was added so far, because `result` is not -1 here.
            if (WaitProgress_fc(&wait, inchanfraction_sy(chan), 0)) {
                halted = true;
                break;
            }
        }
        if (halted) {
            double fraction = std::max(0.0, inchanfraction_sy(chan));
            ConsolePrintf_fc("Only %ld cases were incorporated before action was halted (%2.0f%%).\n",
                             static_cast<long>(cases), std::floor(fraction * 100));
        }
        FreeCaseValueArray_bn(&icase);
        columns.freearray();
    }
    prefix.restore();
    freefilespec_ut(fs);
    inchan_sy = savedchan;
    // Noted before the compound step is ended, as the pointer is not to be used afterwards. The
    // step must be closed before UndoLast_bn can take it back as a whole.
    const bool made = compound != nullptr;
    EndCompoundUndo_bn(compound);
    if (result == -1 && made) UndoLast_bn(net, 0, false);
    EndWait_fc(&wait);
    return result;
}

void AddCaseFileNodesCmd_bn(bnet* net) {
    filespec* fs = AskOpenFile_fc(newfilespec_ut(nullptr, net->env), "CASETEXTALLL", "Case file to obtain nodes from");
    if (!fs) return;
    AddCaseFileNodes_bn(net, fs->name);
    freefilespec_ut(fs);
}

bool AskLearningDegree_bn(double* degree) {
    *degree = 1;
    for (;;) {
        if (!AskNumber_fc(degree, nullptr, NEG_INFINITY_DBL, INFINITY_DBL, false, "Enter degree (normal is 1)"))
            return false;
        // Zero and negative degrees pass; a negative one unlearns cases. The two limits given to
        // the question are themselves refused as answers.
        if (std::isfinite(*degree) && *degree != INFINITY_DBL && *degree != NEG_INFINITY_DBL) return true;
        AlertUser_fc("the degree must be a finite number");
        *degree = 1;
    }
}

void IncorpCaseFileCmd_bn(const bndlist& nodes) {
    if (nodes.empty()) {
        showerror_sy(ERROR_SY(editreport::NoNodesToLearn));
        return;
    }
    // The first node's net stands for all, so the listed nodes must belong to one net.
    bnet* net = nodes.nth(0)->innet;
    filespec* fs = AskOpenFile_fc(newfilespec_ut(nullptr, net->env), "CASETEXTALLL", "Case file to read");
    if (!fs) return;
    double degree = 1;
    if (AskLearningDegree_bn(&degree)) LearnFromCaseFile_bn(net, nodes, fs, degree);
    freefilespec_ut(fs);
}
