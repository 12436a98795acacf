// Equation to table. One conversion builds its table apart from the node (a copy of the
// table it revises, or one made for it, whose rows not reached hold the undefined marker)
// and installs it through the undoable table setters only when every row evaluated, so
// a failed evaluation leaves the relation, the undo history and the redo list as they
// were. Values are tested as doubles before they become states: a state comes from a
// value in 0 .. numstates - 1 cut to a whole number, anything else is a failure.

#include "Bn/inference/EqnToTable.h"

#include <limits>
#include <utility>
#include <vector>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/RandomNum.h"
#include "Basic/SpecialVals.h"
#include "Bn/edit/TableEdits.h"
#include "Bn/edit/Undo.h"
#include "Bn/edit/UndoCodes.h"
#include "Bn/inference/ElimOrder.h"
#include "Bn/core/ConditionText.h"
#include "Bn/core/NetTexts.h"
#include "NetModel/DagOrder.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/StateValues.h"
#include "NetModel/TableLayout.h"
#include "NetModel/ZeroRows.h"
#include "Face/Waits.h"
#include "Bn/equations/MiscReports.h"
#include "Bn/equations/NodeEquations.h"
#include "NetModel/expr/ProbFunc.h"

namespace {

const char* nameof(const bnode* node) { return node->var.name ? node->var.name : ""; }

bool failed(const rept* report) { return report && report->severity > WARNING_SEV; }

bool continuousnode(const bnode* node) { return node->var.IsContinuous(); }

bool discretized(const bnode* node) { return node->var.numstates > 0 && node->var.HasReadableLevels(); }

// A finite number at or above 0 (the float and double markers are none).
bool probability(double p) { return p >= 0 && p <= std::numeric_limits<float>::max(); }

// The values a discrete node's states stand for in interval sums: its levels, else the
// state numbers. The last state's interval is open upwards.
void discreteinterval(const Variable& var, int32_t j, double* low, double* high) {
    const bool levels = var.HasReadableLevels();
    *low = levels ? var.levels[j] : j;
    *high = j + 1 < var.numstates ? (levels ? var.levels[j + 1] : j + 1) : INFINITY_DBL;
}

enum Target { REAL_TABLE, STATE_TABLE, CPT_TABLE };

// One conversion: the equation's argument vector, the row being filled and the table
// being built. The table is the conversion's until installed.
class conversion {
  public:
    conversion(bnode* node, int32_t numsamples, bool sampled)
        : node_(node), parsed_(node->rel.pfunc), context_(node->innet->eqncontext),
          numsamples_(numsamples), sampled_(sampled) {}
    ~conversion() {
        freemem_ut(reals_);
        freemem_ut(states_);
        freemem_ut(config_);
    }
    conversion(const conversion&) = delete;
    conversion& operator=(const conversion&) = delete;

    rept* Prepare(bool removetables);
    rept* Run(wait_fc* wait);
    rept* Install(bool samp_unc);

  private:
    Target choosetarget() const;
    rept* maketable(bool removetables);
    rept* makecpt(bool removetables);
    void bindarguments();
    void drawparents();
    rept* determinrow(int32_t row, double* sum);
    rept* probrow(int32_t row);
    rept* failure(intstate state) const;
    void finishrow(int32_t row, double sum);
    void markunreached(int32_t from);

    bnode* node_;
    const pfunc* parsed_;
    eqncontext* context_;
    int32_t numsamples_;
    bool sampled_;
    Target target_ = CPT_TABLE;
    bool made_ = true;  // made for the conversion, not revising an existing table
    bool interval_ = false;
    int32_t rows_ = 0;
    int32_t numstates_ = 0;
    std::vector<double> args_;
    std::vector<int32_t> parentarg_;  // per parent its argument, -1 when unused
    int32_t selfarg_ = -1;
    intstate* config_ = nullptr;      // the row's parent states
    float* reals_ = nullptr;
    intstate* states_ = nullptr;
    Potential cpt_;
};

Target conversion::choosetarget() const {
    const bool determin = parsed_->determin;
    if (determin && continuousnode(node_) &&
        (numsamples_ == 1 || numstates_ == 0 || node_->kind == UTILITY_NODE || !sampled_))
        return REAL_TABLE;
    if (determin && !continuousnode(node_) && !sampled_) return STATE_TABLE;
    return CPT_TABLE;
}

// The CPT to add to: a zeroed one made for the conversion, or the node's own (made from
// its function table when it has only that) turned into counts, as revising prepares it.
rept* conversion::makecpt(bool removetables) {
    const rel& relation = node_->rel;
    made_ = removetables || !(relation.probs.IsAllocated() || realblock_ut(relation.functable));
    if (made_) {
        cpt_.InitPotOverNodes(node_->preds_self);
        if (rept* report = cpt_.MakeFullTable()) return report;
        cpt_.FillPot(0.0f);
        return nullptr;
    }
    rel revised;
    revised.CopyRelation(relation, &node_->preds, &node_->preds_self, false);
    struct freesrelation {
        rel& r;
        ~freesrelation() { r.FreeRelation(); }
    } guard{revised};
    rept* report = revised.BeginRevision(true, true, nullptr);
    if (!failed(report) && revised.probs.IsAllocated()) {
        cpt_.TakePot(revised.probs);
        return nullptr;
    }
    if (report && report != aborted_sy && !rept::hasflags(report, ABORTED_FLAG))
        remessage_sy(report, DIALOG_BOX, "for node %s, %s", nameof(node_), report->text ? report->text : "");
    return showerror_sy(ERROR_SY(miscreport::CantFormTable),
                        nameof(node_));
}

rept* conversion::maketable(bool removetables) {
    const rel& relation = node_->rel;
    switch (target_) {
    case REAL_TABLE:
        made_ = removetables || !realblock_ut(relation.realfunctable);
        reals_ = made_ ? NewFullRealTable_bn(&relation, UNDEF_FLT) : CopyFuncRealTable_bn(node_);
        return reals_ ? nullptr : outofmem_sy;
    case STATE_TABLE:
        made_ = removetables || !realblock_ut(relation.functable);
        states_ = made_ ? NewFullFuncTable_bn(&relation, UNDEF_STATE) : CopyFuncStateTable_bn(node_);
        return states_ ? nullptr : outofmem_sy;
    case CPT_TABLE:
        return makecpt(removetables);
    }
    return intfailure_sy;
}

// Each slot's place in the argument vector: through the node's map, else in slot order.
void conversion::bindarguments() {
    const int32_t numargs = parsed_->fcn->numargs > 0 ? parsed_->fcn->numargs : 0;
    args_.assign(static_cast<size_t>(numargs) + 1, UNDEF_DBL);
    const int32_t parents = node_->preds.num();
    const int32_t* map = node_->rel.argmap;
    auto argof = [&](int32_t slot) {
        const int32_t arg = map ? map[slot] : slot;
        return 0 <= arg && arg < numargs ? arg : -1;
    };
    parentarg_.resize(static_cast<size_t>(parents));
    for (int32_t i = 0; i < parents; ++i) parentarg_[static_cast<size_t>(i)] = argof(i);
    selfarg_ = argof(parents);
}

rept* conversion::Prepare(bool removetables) {
    numstates_ = node_->var.numstates;
    rows_ = NumProduct(node_->preds);
    if (rows_ < 0) return genfailure_sy;
    target_ = choosetarget();
    if (target_ == CPT_TABLE && numstates_ <= 0)
        return showerror_sy(ERROR_SY(miscreport::CantFormTable),
                            nameof(node_));
    interval_ = !parsed_->determin && IsIntervalEquation_bn(node_, parsed_);
    bindarguments();
    config_ = NewConfigStates_bn(node_->preds);
    return maketable(removetables);
}

// Each parent the equation uses: a discrete one its state number, a continuous one a
// value drawn inside its state's interval.
void conversion::drawparents() {
    for (int32_t i = 0; i < node_->preds.num(); ++i) {
        const int32_t arg = parentarg_[static_cast<size_t>(i)];
        if (arg < 0) continue;
        const bnode* parent = node_->preds[i];
        const intstate s = config_[i];
        args_[static_cast<size_t>(arg)] =
            continuousnode(parent) ? randininterval_ut(parent->var.levels, s, parent->var.numstates, nullptr) : s;
    }
}

rept* conversion::failure(intstate state) const {
    CharBuf condition;
    ConditionText_bn(config_, node_, &condition);
    if (state < 0)
        return showerror_sy(ERROR_SY(miscreport::EquationFailsForCondition), nameof(node_),
                            condition.c_str());
    char label[STATE_LABEL_BUF_bn];
    return showerror_sy(ERROR_SY(miscreport::EquationFailsForState),
                        StateLabel_bn(state, node_, label), nameof(node_), condition.c_str());
}

// One sample of a deterministic equation: a real added to the row's sum, a state taken,
// or a count added to the state of the value.
rept* conversion::determinrow(int32_t row, double* sum) {
    double v = UNDEF_DBL;
    EvalProbEqnRow_pz(parsed_, context_, args_.data(), &v);
    if (v == UNDEF_DBL || v == ERROR_DBL) return failure(UNDEF_STATE);
    if (target_ == REAL_TABLE) {
        *sum += v;
        return nullptr;
    }
    intstate state = UNDEF_STATE;
    if (target_ == CPT_TABLE && continuousnode(node_))
        state = ValueToState_bn(v, node_, 2);
    else if (v >= 0 && v < numstates_)
        state = static_cast<intstate>(v);  // cut, not rounded
    if (state < 0 || state >= numstates_) return failure(UNDEF_STATE);
    if (target_ == STATE_TABLE)
        states_[row] = state;
    else
        cpt_.AddCountAt(row * numstates_ + state, 1.0, nullptr, nullptr);
    return nullptr;
}

// One sample of a probability equation: each state's probability (from the cumulative
// routine for an interval equation, else at the state or at a point drawn in it).
rept* conversion::probrow(int32_t row) {
    const Variable& var = node_->var;
    const bool noisymax = parsed_->fcn->defn && parsed_->fcn->defn->isFunc() &&
                          parsed_->fcn->defn->getFunc()->fcn == NoisyMaxTableDist_eqnfunc_pz;
    for (int32_t j = 0; j < numstates_; ++j) {
        double weight = 1, p = UNDEF_DBL;
        if (interval_ && !noisymax) {
            double low = 0, high = 0;
            if (continuousnode(node_)) {
                low = var.levels[j];
                high = var.levels[j + 1];
            } else {
                discreteinterval(var, j, &low, &high);
            }
            CallDistribution_pz(parsed_, context_, args_.data(), low, high, &p);
        } else {
            double self = j;
            if (!interval_ && continuousnode(node_)) self = randininterval_ut(var.levels, j, numstates_, &weight);
            if (selfarg_ >= 0) args_[static_cast<size_t>(selfarg_)] = self;
            EvalProbEqnRow_pz(parsed_, context_, args_.data(), &p);
        }
        if (!probability(p)) return failure(j);
        if (!interval_ && continuousnode(node_)) p *= weight;
        const int cell = row * numstates_ + j;
        if (sampled_)
            cpt_.AddCountAt(cell, p, nullptr, nullptr);
        else
            cpt_.table[cell] = static_cast<float>(p / cpt_.factor);
    }
    return nullptr;
}

void conversion::finishrow(int32_t row, double sum) {
    if (target_ == REAL_TABLE) reals_[row] = dbltoflt_ut(sum / numsamples_);
}

// Rows a halt left unreached in a CPT made for the conversion are undefined, not zero.
void conversion::markunreached(int32_t from) {
    if (target_ != CPT_TABLE || !made_) return;
    for (int64_t cell = int64_t(from) * numstates_; cell < cpt_.size; ++cell) cpt_.table[cell] = UNDEF_FLT;
}

rept* conversion::Run(wait_fc* wait) {
    int32_t row = 0;
    for (; row < rows_; ++row) {
        double sum = 0;
        for (int32_t k = 0; k < numsamples_; ++k) {
            drawparents();
            rept* fault = parsed_->determin ? determinrow(row, &sum) : probrow(row);
            if (fault) return fault;
        }
        finishrow(row, sum);
        NextConfig_bn(config_, node_->preds);
        if (WaitProgress_fc(wait, double(row + 1) / rows_, 0)) {
            ++row;
            break;
        }
    }
    markunreached(row);
    return nullptr;
}

rept* conversion::Install(bool samp_unc) {
    switch (target_) {
    case REAL_TABLE:
        return SetNodeFuncReals_bn(node_, std::exchange(reals_, nullptr), false);
    case STATE_TABLE:
        return SetNodeFuncStates_bn(node_, std::exchange(states_, nullptr), false);
    case CPT_TABLE:
        break;
    }
    if (!samp_unc) {
        const int uniform = MakeZeroRowsUniform(cpt_);
        if (uniform > 0)
            showwarning_sy(WARNING_SY(miscreport::NoProbabilityFoundBySampling),
                           nameof(node_), uniform, rows_);
    }
    // Counts: each row's total is the weight of the samples it received.
    return SetNodeCPT_bn(node_, &cpt_, false, false);
}

}  // namespace

// ---- Checks ----

rept* CheckEqnToTableRanges_bn(bnode* node, int32_t* count) {
    if (ASSERT_GIVES_UP_SY(node && count)) return intfailure_sy;
    *count = 0;
    for (int32_t i = 0; i < node->preds.num(); ++i) {
        const bnode* parent = node->preds[i];
        if (!continuousnode(parent)) continue;
        if (!discretized(parent))
            return showerror_sy(ERROR_SY(miscreport::ParentWithoutRanges),
                                nameof(node), nameof(parent));
        ++*count;
    }
    const pfunc* parsed = node->rel.pfunc;
    const bool probabilistic = parsed ? !parsed->determin : node->rel.EquationIsDeterministic() == 0;
    if (continuousnode(node) && probabilistic && !(parsed && IsIntervalEquation_bn(node, parsed))) {
        if (!discretized(node))
            return showerror_sy(ERROR_SY(miscreport::NodeWithoutRanges),
                                nameof(node));
        ++*count;
    }
    return nullptr;
}

bool IsIntervalEquation_bn(const bnode* node, const pfunc* parsed) {
    if (!node || !parsed || !parsed->fcn || !parsed->fcn->defn || !parsed->fcn->defn->isFunc()) return false;
    const funcexprn* call = parsed->fcn->defn->getFunc();
    const eqnfcn* dist = call->fcn;
    if (dist == NoisyMaxTableDist_eqnfunc_pz || dist == NoisySumTableDist_eqnfunc_pz) return true;
    if (!continuousnode(node) || parsed->determin) return false;
    const int32_t n = call->args.num();
    const bool cumulative = dist->variadic() ? dist->interval.variadic != nullptr
                                             : dist->interval.fixed != nullptr && n == dist->numargs;
    if (!cumulative || n < 1) return false;
    const exprn* first = call->args[0];
    if (!first->isVar() || first->getVar()->index != 0) return false;
    for (int32_t i = 1; i < n; ++i)
        if (ExprnUsesArg_pz(0, call->args[i])) return false;
    return true;
}

// ---- Conversion ----

rept* ConvertEqnToTable_bn(bnode* node, int32_t num_samples, bool samp_unc, bool removetables) {
    if (ASSERT_GIVES_UP_SY(node && node->innet && num_samples >= 1)) return intfailure_sy;
    rept* report = PrepareNodeEquation_bn(node);
    if (failed(report)) return report;
    int32_t dimensions = 0;
    report = CheckEqnToTableRanges_bn(node, &dimensions);
    if (failed(report)) return report;
    wait_fc wait;
    WaitF_fc(&wait, "Generating relation table for node '%s'", nameof(node));
    conversion work(node, dimensions == 0 ? 1 : num_samples, dimensions > 0);
    report = work.Prepare(removetables);
    if (!report) report = work.Run(&wait);
    if (!report) report = work.Install(samp_unc);
    EndWait_fc(&wait);
    return failed(report) ? report : nullptr;
}

rept* EquationToTableNode_bn(bnode* node, int32_t num_samples, bool samp_unc, bool add_exist) {
    if (ASSERT_GIVES_UP_SY(node)) return intfailure_sy;
    if (node->kind == CONSTANT_NODE || !node->rel.equation) return noaction_sy;
    bndlist one;
    one.set(&node, 1, 1);
    rept* report = ReparseNodeEquations_bn(one);
    if (failed(report)) return report;
    FillEqnContext_bn(node->innet);
    return ConvertEqnToTable_bn(node, num_samples, samp_unc, !add_exist);
}

rept* EquationsToTables_bn(const bndlist& nodes, int32_t num_samples, bool samp_unc, bool removetables) {
    if (nodes.num() == 0) return noaction_sy;
    bnet* net = nodes[0]->innet;
    bndlist ordered;
    ordered.reserve(nodes.num());
    FreeHeldBuffer_bn<bnode*> freesorder(&ordered.items);
    OrderNodesDAG_bn(nodes, &ordered);
    undorec* compound = BeginCompoundUndo_bn(net, EQUATIONS_TO_TABLES_CMD_bn);
    EndCompoundUndoGuard_bn closes(&compound);
    FillEqnContext_bn(net);
    rept* last = nullptr;
    for (int32_t i = 0; i < ordered.num(); ++i) {
        if (UserBreak_bn()) break;
        bnode* node = ordered[i];
        if (node->kind == CONSTANT_NODE) continue;
        last = ConvertEqnToTable_bn(node, num_samples, samp_unc, removetables);
        if (failed(last)) break;
    }
    return last;
}
