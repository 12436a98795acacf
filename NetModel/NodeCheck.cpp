// The node record check: one step per field, each run only when the given flags mark the
// field present. Every array is read within the length its record gives it and the block
// that holds it, so a damaged record is reported, never read past.

#include "NetModel/ModelReports.h"
#include "NetModel/NodeCheck.h"

#include "NetModel/ViewServices.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Types.h"
#include "NetModel/EngineServices.h"
#include "NetModel/FieldTables.h"
#include "NetModel/KindNames.h"
#include "NetModel/Net.h"
#include "NetModel/NetCheck.h"
#include "NetModel/Node.h"
#include "NetModel/ProbUtils.h"
#include "NetModel/StateNames.h"
#include "NetModel/Validators.h"

namespace {
const char* const NODE_WORD = "node";

// A destroyed record carries another type and fails here, as does NULL. A record should pass this
// before its other fields are read.
bool isnoderecord(const bnode* node) {
    return node && (TYPEOF(node) == BNODE_TYPE || TYPEOF(node) == STUB_TYPE);
}

// A block of the allocator holding at least `count` elements of T.
template <typename T> bool holds(const T* block, int64_t count) {
    // NULL and markers have to be ruled out first, as they have no block whose size could be
    // asked. A count of 0 fits in any block.
    return block && !isblockmarker_ut(block) && count >= 0 &&
           blocksize_ut(block) >= static_cast<size_t>(count) * sizeof(T);
}

void setfix(rept* report, int32_t state) {
    if (report && !report->IsPermanent()) report->fixstate = state;
}

const char* field(int index) { return NodeFieldNames_bn[index]; }

// checkdiscrete may have reported a damaged value without repairing it, so the index is tested
// here and a bad one shown as "?".
const char* discreteword(int32_t discrete) {
    return discrete >= 0 && discrete < NUM_DISCRETENESS_NAMES_bn ? DiscretenessNames_bn[discrete] : "?";
}

// A family list that can be read: its array holds its count, and it ends somewhere.
bool readablefamily(const bndlist& family) {
    return family.items && family.count >= 1 && family.count <= family.capacity;
}

// Callers pass the whole count for a child list, but one less for a family, so that the node at
// its end isn't taken for its own parent.
bool listholds(const bndlist& list, const bnode* node, int32_t upto) {
    for (int32_t i = 0; i < upto; ++i)
        if (list.items[i] == node) return true;
    return false;
}

// Closes the gap and keeps the order: [A, X, B] without entry 1 is [A, B]. The next entry now has
// the same index, so a loop must stay on it after a removal.
void removeentry(bndlist& list, int32_t index) {
    for (int32_t i = index + 1; i < list.count; ++i) list.items[i - 1] = list.items[i];
    --list.count;
}

// Holds one run over one node. Run takes the steps in their order; a step looks at the fields the
// flags mark, counts its reports in check_, and with repair mends the field in place, so that the
// steps behind it see the mended value. The node, the check and the flags are borrowed and must
// outlive the checker.
class NodeChecker {
  public:
    // Showing reports is the record check's business.
    NodeChecker(bnode* node, recordcheck_bn& check, const int32_t* flags, bool repair, bool quiet,
                bool checkfindings, bool checkviews)
        : node_(node), check_(check), flags_(flags), repair_(repair), quiet_(quiet),
          checkfindings_(checkfindings), checkviews_(checkviews) {}

    void Run() {
        using Step = void (NodeChecker::*)();
        // The order matters. Discreteness comes before the measure and the states, which are
        // judged by it; counts come before the lists and names they measure; tables under a parent
        // without states are dropped before the table checks read them; findings and beliefs come
        // after the states and levels that bound them.
        const Step steps[] = {
            &NodeChecker::checkname,     &NodeChecker::checkfieldslist, &NodeChecker::checkkind,
            &NodeChecker::checkdiscrete, &NodeChecker::checkmeasure,    &NodeChecker::checkchance,
            &NodeChecker::checkstates,   &NodeChecker::checknumparents, &NodeChecker::checkparents,
            &NodeChecker::checkchildren, &NodeChecker::checkinputs,     &NodeChecker::checkcontparents,
            &NodeChecker::checkprobs,    &NodeChecker::checkfunctables, &NodeChecker::checksubnet,
            &NodeChecker::checkflags,    &NodeChecker::checkdefinitions, &NodeChecker::checkfindings,
            &NodeChecker::checkvisual,
        };
        for (Step step : steps) {
            if (stopped_ || recordcheck_bn::Aborted()) return;
            (this->*step)();
        }
    }

  private:
    bool present(int index) const { return FieldPresent_bn(flags_, index); }
    // Taken from the check in progress, not from the node, whose own name may be NULL or bad.
    const char* name() const { return checkobject_sy; }
    bool going() const { return !stopped_ && !recordcheck_bn::Aborted(); }
    Variable& var() { return node_->var; }

    // A report of a field validator, shown once it carries this check's wording.
    void shown(rept* report) {
        if (!report) return;
        report->show(DIALOG_BOX);
        check_.Count(report);
    }
    void repaired(rept* report, int32_t state) {
        if (repair_) setfix(report, state);
    }

    // ---- Name, definition flags and enumerations ----

    void checkname() {
        if (!present(NAME_FIELD)) return;
        // The address of the name is passed so that repair can replace it. The report comes back
        // with its reason, which is then set into this check's wording.
        rept* report = CheckNodeNameField_bn(&var().name, node_, repair_);
        if (!report) return;
        remessage_sy(report, DIALOG_BOX, "%s has bad `%s` - %s", NODE_WORD, field(NAME_FIELD),
                     report->text ? report->text : "");
        check_.Count(report);
        if (var().name) check_.SetObject(var().name);
    }

    void checkfieldslist() {
        if (!present(FIELDS_FIELD) || !node_->isdef || node_->define) return;
        rept* report = check_.Error(ERROR_SY(modelreport::DefiningNodeWithoutFields), NODE_WORD,
                             name(), field(ISDEFINE_FIELD), field(FIELDS_FIELD));
        if (!repair_) return;
        // The new block marks its fields absent one by one, since its storage comes unset. The
        // node then claims no field, though this run goes on with the flags it was given.
        auto* define = static_cast<definerec*>(newmem_ut(sizeof(definerec)));
        for (int32_t& flag : define->fields) flag = FIELD_ABSENT_bn;
        node_->define = define;
        setfix(report, WAS_COVERED_UP);
    }

    void checkkind() {
        if (!present(KIND_FIELD)) return;
        check_.Count(checkenum(&node_->kind, 4, 0, 7, NATURE_NODE, modelreport::NodeKindBad.num, KIND_FIELD));
        // Kind and type must agree both ways. The type decides: a placeholder gets DISCONNECT_NODE
        // whatever its kind was, and a real node marked DISCONNECT_NODE becomes a nature node.
        if (!going() || (node_->kind == DISCONNECT_NODE) == node_->IsStub()) return;
        rept* report = check_.Error(ERROR_SY(modelreport::DisconnectedKindMismatch),
                             NODE_WORD, name(), field(KIND_FIELD));
        if (!repair_) return;
        node_->kind = node_->IsStub() ? DISCONNECT_NODE : NATURE_NODE;
        setfix(report, WAS_COVERED_UP);
    }

    void checkdiscrete() {
        if (present(DISCRETE_FIELD))
            check_.Count(checkenum(&var().discrete, 4, 0, 3, DISCRETE, modelreport::NodeDiscreteBad.num, DISCRETE_FIELD));
    }

    void checkmeasure() {
        if (!present(MEASURE_FIELD)) return;
        check_.Count(checkenum(&var().measure, 4, 0, 6, LOCAL, modelreport::NodeMeasureBad.num, MEASURE_FIELD));
        // checkdiscrete has run by now, so with repair the discreteness tested here is already
        // mended. A continuous variable may be neither NOMINAL nor LOCAL, and ORDINAL is what it
        // gets instead.
        if (!going() || !present(DISCRETE_FIELD) || var().discrete != CONTINUOUS) return;
        if (var().measure != NOMINAL && var().measure != LOCAL) return;
        rept* report = check_.Error(ERROR_SY(modelreport::ContinuousMeasureTooLow), NODE_WORD, name(),
                             DiscretenessNames_bn[CONTINUOUS], field(MEASURE_FIELD), MeasureNames_bn[ORDINAL]);
        if (!repair_) return;
        var().measure = ORDINAL;
        setfix(report, WAS_FIXED);
    }

    void checkchance() {
        if (present(CHANCE_FIELD))
            check_.Count(checkenum(&node_->rel.chance, 4, 0, 4, DETERMIN, modelreport::NodeChanceBad.num, CHANCE_FIELD));
    }

    // ---- States and levels ----

    void checkstates() {
        if (!present(NUMSTATES_FIELD)) return;
        // A discrete variable needs a state; others may have 0, as a continuous one does until it
        // is divided into ranges. A count of -3 is thus raised to 1 or to 0.
        int32_t minimum = var().discrete == DISCRETE ? 1 : 0;
        if (var().numstates < minimum) {
            rept* report = check_.Error(ERROR_SY(modelreport::NumStatesTooFew), field(NUMSTATES_FIELD),
                                 discreteword(var().discrete), NODE_WORD, name(), minimum, var().numstates);
            if (repair_) {
                var().numstates = minimum;
                setfix(report, WAS_COVERED_UP);
            }
        }
        if (going() && present(STATES_FIELD)) checkstatenames();
        if (going() && present(LEVELS_FIELD) && present(DISCRETE_FIELD) && present(MEASURE_FIELD))
            checklevels();
    }

    void checkstatenames() {
        int32_t count = var().numstates;
        if (count < 0) return;  // reported above; names can't be counted
        char** names = var().states;
        // A private list shorter than the states is grown (with repair) before it is judged.
        if (names && !isblockmarker_ut(names) && !IsStandardNames_bn(names) && !holds(names, count)) {
            // With 8-byte pointers, 24 bytes hold 3 names; for 5 states, slots 3 and 4 are added
            // and cleared below. Without repair the step ends here, because the validator would go
            // on to read 5 names.
            size_t have = blocksize_ut(names) / sizeof(char*);
            rept* report = check_.Error(ERROR_SY(modelreport::StateNamesRoom),
                                 field(STATES_FIELD), NODE_WORD, name(), static_cast<long>(have),
                                 static_cast<long>(count));
            if (!repair_) return;
            names = static_cast<char**>(renewmem_ut(names, static_cast<size_t>(count) * sizeof(char*)));
            for (size_t i = have; i < static_cast<size_t>(count); ++i) names[i] = nullptr;
            var().states = names;
            setfix(report, WAS_COVERED_UP);
        }
        rept* report = CheckStateNamesField_bn(&var().states, count, node_, repair_);
        if (!report) return;
        remessage_sy(report, DIALOG_BOX, "`%s` of %s '%s' is bad, because %s", field(STATES_FIELD), NODE_WORD,
                     name(), report->text ? report->text : "");
        check_.Count(report);
    }

    // A continuous variable with states has been cut into ranges, and the levels are their limits.
    bool needslevels() const { return node_->var.discrete == CONTINUOUS && node_->var.numstates > 0; }

    void zerolevels() {
        // One more level than ranges: 3 states have 4 limits. The old array is not freed here, so
        // callers clear it first.
        int32_t n = var().numstates + 1;
        auto* levels = static_cast<double*>(newmem_ut(static_cast<size_t>(n) * sizeof(double)));
        for (int32_t i = 0; i < n; ++i) levels[i] = 0.0;
        var().levels = levels;
    }

    void checklevels() {
        if (var().numstates < 0) return;
        if (var().levels) {
            rept* report = CheckLevels_bn(var().levels, -1, var().numstates, var().discrete, var().measure);
            if (!report) return;
            remessage_sy(report, DIALOG_BOX, "`%s` of %s '%s' %s", field(LEVELS_FIELD), NODE_WORD, name(),
                         report->text ? report->text : "");
            check_.Count(report);
            if (!repair_) return;
            if (!isblockmarker_ut(var().levels)) freemem_ut(var().levels);
            var().levels = nullptr;
            // Zeros take the place of the bad array only where levels are required; any other
            // variable is left without levels, which this check accepts.
            if (needslevels()) zerolevels();
            setfix(report, WAS_COVERED_UP);
            return;
        }
        if (!needslevels()) return;
        rept* report = check_.Error(ERROR_SY(modelreport::DiscretizedWithoutLevels),
                             field(LEVELS_FIELD), name());
        if (!repair_) return;
        zerolevels();
        setfix(report, WAS_COVERED_UP);
    }

    // ---- Parents and children ----

    void makenodealone() {
        // Drops the parents without touching their records. A list with no usable array starts
        // afresh from NULL, and add then makes one.
        bndlist& family = node_->preds_self;
        family.count = 0;
        if (family.capacity < 1 || !family.items) {
            family.items = nullptr;
            family.capacity = 0;
        }
        family.add(node_);
        remakeparents();
    }
    // Restores the rule that preds is preds_self's array with one entry fewer, so 3 entries give 2
    // parents. It has to follow a change of the family, as add may move the array.
    void remakeparents() {
        bndlist& family = node_->preds_self;
        node_->preds.items = family.items;
        node_->preds.count = family.count - 1;
        node_->preds.capacity = family.count - 1;
    }

    void checknumparents() {
        if (!present(NUMPARENTS_FIELD)) return;
        if (node_->preds.count < 0) {
            rept* report = check_.Error(ERROR_SY(modelreport::NumParentsNegative), field(NUMPARENTS_FIELD),
                                 NODE_WORD, name(), node_->preds.count);
            if (repair_) {
                node_->preds.count = 0;
                setfix(report, WAS_COVERED_UP);
            }
        }
        if (going() && node_->preds_self.count < 1) {
            rept* report = check_.Error(ERROR_SY(modelreport::FamilyEmpty), field(NUMPARENTS_FIELD),
                                 NODE_WORD, name(), node_->preds_self.count);
            if (repair_) {
                makenodealone();
                setfix(report, WAS_COVERED_UP);
            }
        }
    }

    void checkparents() {
        if (!present(PARENTS_FIELD)) return;
        bndlist& family = node_->preds_self;
        if (family.capacity < family.count) {
            rept* report = check_.Error(ERROR_SY(modelreport::FamilyTooSmall), field(PARENTS_FIELD),
                                 NODE_WORD, name(), family.capacity, family.count);
            if (!repair_) return;
            // The array holds fewer entries than counted: only its own room can be trusted.
            family.capacity = family.items ? static_cast<int32_t>(blocksize_ut(family.items) / sizeof(bnode*)) : 0;
            // The capacity now comes from the block itself, so the array is reused if it has room
            // for an entry. The parents are all given up, as the counted entries can't be told
            // from stray memory.
            makenodealone();
            setfix(report, WAS_COVERED_UP);
            return;
        }
        if (!readablefamily(family)) return;
        if (family.last() != node_) {
            rept* report = check_.Error(ERROR_SY(modelreport::FamilyWithoutSelf), NODE_WORD,
                                 name(), field(PARENTS_FIELD));
            if (repair_) {
                // The last entry is taken for a parent, so the node is added behind it and nothing
                // is replaced: for node N, [A, B] becomes [A, B, N] with two parents.
                family.add(node_);
                remakeparents();
                setfix(report, WAS_FIXED);
            }
        }
        if (going() && node_->preds.count != family.count - 1) {
            rept* report = check_.Error(ERROR_SY(modelreport::ParentsCountMismatch),
                                 node_->preds.count, family.count);
            if (repair_) {
                remakeparents();
                setfix(report, WAS_FIXED);
            }
        }
        if (going() && node_->preds.items != family.items && !(node_->preds.count == 0 && !node_->preds.items)) {
            rept* report = check_.Error(ERROR_SY(modelreport::ParentsArrayNotShared));
            if (repair_) {
                remakeparents();
                setfix(report, WAS_FIXED);
            }
        }
        for (int32_t i = 0; i < family.count - 1 && going(); ++i) checkparent(i);
    }

    void checkparent(int32_t index) {
        // A reference to the slot itself, so clearing it below changes the shared array. The slot
        // is emptied and not closed up, which keeps the later parents at the index their link
        // names and delays use.
        bnode*& parent = node_->preds_self.items[index];
        if (!parent) return;  // an entry repair emptied
        if (!isnoderecord(parent)) {
            rept* report = check_.Error(ERROR_SY(modelreport::ParentWrongType), NODE_WORD,
                                 name(), field(PARENTS_FIELD));
            if (repair_) {
                parent = nullptr;
                setfix(report, WAS_COVERED_UP);
            }
            return;
        }
        // Placeholders and defining nodes are exempt; for the others a link must stand on both
        // sides. A parent that fills two slots needs just one child entry, as the look for the
        // second slot finds the same one.
        if (node_->isdef || parent->IsStub()) return;
        const bndlist& children = parent->succs;
        if (children.items && children.count <= children.capacity && listholds(children, node_, children.count))
            return;
        rept* report = check_.Error(ERROR_SY(modelreport::ParentWithoutChild), NODE_WORD,
                             parent->var.name ? parent->var.name : "<nameless>", name(), name(),
                             field(CHILDREN_FIELD));
        if (!repair_) return;
        parent->succs.add(node_);
        setfix(report, WAS_FIXED);
    }

    void checkchildren() {
        if (!present(CHILDREN_FIELD)) return;
        bndlist& children = node_->succs;
        if (children.count < 0) {
            rept* report = check_.Error(ERROR_SY(modelreport::NumChildrenNegative), field(CHILDREN_FIELD), NODE_WORD,
                                 name(), children.count);
            if (!repair_) return;
            children.count = 0;
            setfix(report, WAS_COVERED_UP);
        }
        if (children.count > 0 && (!children.items || children.count > children.capacity)) return;
        // One fresh label for the whole list marks the children already seen, which finds
        // duplicates in a single pass. It overwrites the label those nodes had, so no other walk
        // that uses label may be under way.
        int64_t label = NewUniqueLabel_bn();
        for (int32_t i = 0; i < children.count && going();) {
            rept* report = checkchild(children.items[i], label);
            if (report && repair_) {
                removeentry(children, i);
                setfix(report, WAS_PATCHED);
                continue;
            }
            ++i;
        }
    }

    rept* checkchild(bnode* child, int64_t label) {
        const char* list = field(CHILDREN_FIELD);
        if (!child || TYPEOF(child) != BNODE_TYPE)
            return check_.Error(ERROR_SY(modelreport::ChildWrongType), NODE_WORD, name(), list);
        const char* childname = child->var.name ? child->var.name : "<nameless>";
        if (child->label == label)
            return check_.Error(ERROR_SY(modelreport::ChildDuplicate), NODE_WORD, name(),
                         childname, list);
        const bndlist& family = child->preds_self;
        // The child's family is searched without its last entry, the child itself. A family that
        // can't be read is not held against this node; that is a matter for the child's own check.
        if (readablefamily(family) && !listholds(family, node_, family.count - 1))
            return check_.Error(ERROR_SY(modelreport::ChildWithoutParent), NODE_WORD,
                         name(), childname, childname, list);
        // The label is set last, so a child refused for another reason doesn't count as seen. Its
        // second entry is then refused for the same reason, not as a duplicate.
        child->label = label;
        return nullptr;
    }

    void checkinputs() {
        if (!present(NUMPARENTS_FIELD) || !present(INPUTS_FIELD) || !node_->rel.inputs) return;
        if (node_->preds.count < 0) return;
        rept* report = CheckLinkNamesField_bn(&node_->rel, node_->preds.count, node_, repair_);
        if (!report) return;
        remessage_sy(report, DIALOG_BOX, "`%s` of %s '%s' is bad, because %s", field(INPUTS_FIELD), NODE_WORD,
                     name(), report->text ? report->text : "");
        check_.Count(report);
    }

    // ---- Tables ----

    const bnode* parentwithoutstates() {
        const bndlist& family = node_->preds_self;
        if (!readablefamily(family)) return nullptr;
        for (int32_t i = 0; i < family.count - 1; ++i) {
            const bnode* parent = family.items[i];
            // 0 states means a continuous parent that has not been cut into ranges. Emptied slots
            // fail the first test and are passed over.
            if (isnoderecord(parent) && parent->var.numstates == 0) return parent;
        }
        return nullptr;
    }

    // Serves tables of float and of intstate alike. A marker is cleared but not freed, as it is no
    // block of the node's.
    template <typename T> void droptable(T*& table, const ReportDef& dropped, int fieldindex, const bnode* parent) {
        if (!table || !going()) return;
        rept* report = check_.Error(dropped.num, dropped.text, NODE_WORD, name(), field(fieldindex),
                             parent->var.name ? parent->var.name : "<nameless>");
        if (!repair_) return;
        if (!isblockmarker_ut(table)) freemem_ut(table);
        table = nullptr;
        setfix(report, WAS_COVERED_UP);
    }

    // A table has a row for each combination of the parents' states, and a parent with 0 states
    // offers none. With repair the tables go here, so checkprobs and checkfunctables don't size
    // them by such a parent.
    void checkcontparents() {
        if (!present(PARENTS_FIELD) || !present(NUMSTATES_FIELD)) return;
        const bnode* parent = parentwithoutstates();
        if (!parent) return;
        rel& relation = node_->rel;
        if (relation.probs.table) {
            rept* report = check_.Error(ERROR_SY(modelreport::ProbsWithContinuousParent),
                                 NODE_WORD, name(), field(PROBS_FIELD),
                                 parent->var.name ? parent->var.name : "<nameless>");
            if (repair_) {
                relation.probs.FreePotTable();
                setfix(report, WAS_COVERED_UP);
            }
        }
        droptable(relation.experience, modelreport::ExperienceWithContinuousParent, NUMCASES_FIELD, parent);
        droptable(relation.functable, modelreport::FuncStatesWithContinuousParent, FUNCTABLE_FIELD, parent);
        droptable(relation.realfunctable, modelreport::FuncRealsWithContinuousParent, FUNCTABLE_FIELD, parent);
    }

    void checkprobs() {
        rel& relation = node_->rel;
        if (!present(PROBS_FIELD) || !relation.probs.table) return;
        if (!readablefamily(node_->preds_self)) return;
        bool hasundefs = false;
        shown(CheckNodeProbs_bn(&relation, true, repair_, quiet_, true, true, &hasundefs));
        // -1 means the flag makes no claim. Otherwise 1 must go with a table free of undefined
        // entries, and any other value with a table that has some. Repair goes back to -1, which
        // this test doesn't dispute.
        if (!going() || relation.probsokay == -1) return;
        if ((relation.probsokay == 1) == !hasundefs) return;
        rept* report = check_.Error(ERROR_SY(modelreport::ProbsOkayWrong), NODE_WORD, name(),
                             relation.probsokay, hasundefs ? 1 : 0);
        if (!repair_) return;
        relation.probsokay = -1;
        setfix(report, WAS_FIXED);
    }

    void checkfunctables() {
        if (!present(FUNCTABLE_FIELD) || !readablefamily(node_->preds_self)) return;
        rel& relation = node_->rel;
        if (relation.functable && !isblockmarker_ut(relation.functable))
            shown(CheckFuncStates_bn(relation.functable, node_, true, repair_));
        if (going() && relation.realfunctable && !isblockmarker_ut(relation.realfunctable))
            shown(CheckFuncReals_bn(relation.realfunctable, node_, true, repair_));
    }

    // ---- Words and flags ----

    void checksubnet() {
        if (!present(SUBNETNUM_FIELD)) return;
        const bnet* net = node_->innet;
        // With no subnets counted there is no range to hold the number against. With 3 of them, 0
        // to 2 are valid.
        if (!net || net->numsubnets <= 0) return;
        check_.Count(checkint(&node_->subnetnum, 0, net->numsubnets - 1, 0, modelreport::SubnetNumberBad.num, SUBNETNUM_FIELD));
    }

    void checkflags() {
        if (present(LOCKED_FIELD) && node_->locked != 0 && node_->locked != 1) {
            // locked is a 32-bit word, but checkbool looks at a byte. A value such as 256 has a
            // low byte of 0 and would pass, so a byte that is neither 0 nor 1 is handed over in
            // its place and the mended one is copied back.
            uint8_t flag = 2;
            rept* report = checkbool(&flag, 0, modelreport::NodeLockedIllegal.num, LOCKED_FIELD, modelreport::NodeLockedIllegal.text, NODE_WORD,
                                     name(), field(LOCKED_FIELD), node_->locked);
            check_.Count(report);
            if (report && repair_) node_->locked = flag;
        }
        if (!going() || !present(ISDEFINE_FIELD)) return;
        // The flag's byte is read as stored, so a damaged one is seen rather than assumed.
        uint8_t flag = 0;
        std::memcpy(&flag, &node_->isdef, 1);
        rept* report = checkbool(&flag, 0, modelreport::IsDefineBad.num, ISDEFINE_FIELD);
        check_.Count(report);
        if (report && repair_) std::memcpy(&node_->isdef, &flag, 1);
    }

    void checkdefinitions() {
        if (!present(DEFINENODES_FIELD)) return;
        bndlist& definitions = node_->definenodes;
        if (definitions.count > 0 && (!definitions.items || definitions.count > definitions.capacity)) return;
        for (int32_t i = 0; i < definitions.count && going();) {
            rept* report = checkdefinition(definitions.items[i]);
            if (report && repair_) {
                removeentry(definitions, i);
                setfix(report, WAS_PATCHED);
                continue;
            }
            ++i;
        }
    }

    rept* checkdefinition(bnode* definition) {
        const char* list = field(DEFINENODES_FIELD);
        if (!isnoderecord(definition))
            return check_.Error(ERROR_SY(modelreport::DefinitionWrongType), NODE_WORD, name(), list);
        // A fresh label for each entry, so that marks left by the one before can't be mistaken for
        // its own. What is reachable through definitions gets the label; if this node does, it is
        // defined through itself, as when N is defined by D and D by N.
        int64_t label = NewUniqueLabel_bn();
        LabelDefinitions_bn(definition, label);
        if (node_->label != label) return nullptr;
        return check_.Error(ERROR_SY(modelreport::DefinedByItself), NODE_WORD, name(),
                     NODE_WORD, definition->var.name ? definition->var.name : "<nameless>", list);
    }

    // ---- Findings and beliefs ----

    // Every entry of the node's list of visual nodes is a visual node of a view of its own;
    // a bad entry or a second one of the same view leaves the list with repair.
    void checkvisual() {
        const viewservices_bn& views = ViewServices_bn();
        if (!present(VISUAL_FIELD) || node_->IsStub() || views.NumVNodes_vn(node_) == 0) return;
        for (int32_t i = 0; i < views.NumVNodes_vn(node_) && going(); ++i) {
            vnode* vnd = views.NthVNode_vn(node_, i);
            rept* report = nullptr;
            if (!views.IsVNode_vn(vnd)) {
                report = check_.Error(ERROR_SY(modelreport::VisualWrongType), NODE_WORD, name(),
                               field(VISUAL_FIELD));
            } else {
                // Only later entries are compared, so of two entries for one view the earlier is
                // reported and dropped: with the same view at 0 and 2, entry 0 goes. Later entries
                // that are no visual nodes are skipped here and judged at their own turn.
                for (int32_t j = i + 1; j < views.NumVNodes_vn(node_) && !report; ++j) {
                    const vnode* later = views.NthVNode_vn(node_, j);
                    if (views.IsVNode_vn(later) && views.ViewOfVNode_vn(later) == views.ViewOfVNode_vn(vnd))
                        report = check_.Error(ERROR_SY(modelreport::VisualNetTwice),
                                       field(VISUAL_FIELD), NODE_WORD, name());
                }
            }
            if (report && repair_) {
                views.DropNthVNode_vn(node_, i--);
                setfix(report, WAS_PATCHED);
            } else if (!report && checkviews_) {
                // The visual node's own check runs only for an entry without a report, and only
                // where the caller asked for it.
                check_.CountFailed(views.CheckVNode_vn(vnd, 1, true, repair_, quiet_));
            }
        }
    }

    void checkfindings() {
        if (!checkfindings_) return;
        if (present(VALUE_FIELD)) checkvalue();
        if (going() && present(EVIDENCE_FIELD)) checkevidence();
        if (going() && present(BELIEF_FIELD)) checkbelief();
    }

    // A value out of range is repaired to no value: the check never invents a finding.
    void checkvalue() {
        double& value = node_->finding.value;
        if (value == UNDEF_DBL) return;
        // ValueRange works from the levels, so they must be a field the flags mark and an array of
        // the full length. If not, the value goes unjudged.
        if (var().levels && !present(LEVELS_FIELD)) return;
        if (var().levels && (!holds(var().levels, var().NumLevels()) || var().numstates < 0)) return;
        double low = 0, high = 0;
        var().ValueRange(&low, &high);
        // Written this way round so that a NaN limit ends the step as well: a comparison with NaN
        // is false.
        if (!(high >= low)) return;
        check_.Count(checkreal(&value, low, high, UNDEF_DBL, modelreport::FindingValueBad.num, VALUE_FIELD));
    }

    void checkevidence() {
        intstate& state = node_->finding.state;
        // Negative values name no state and are left alone. With 3 states, 0 to 2 are valid, and
        // UNDEF_STATE is the replacement for a 3.
        if (var().numstates <= 0 || state < 0) return;
        check_.Count(checkint(&state, 0, var().numstates - 1, UNDEF_STATE, modelreport::FindingStateBad.num, EVIDENCE_FIELD));
    }

    void checkbelief() {
        float* belief = node_->belief;
        int32_t n = var().numstates;
        if (!belief) {
            // Having no vector is fine as long as nothing says there is one: only a nature node
            // with beliefvalid set is reported.
            if (node_->kind != NATURE_NODE || !node_->beliefvalid) return;
            rept* report = check_.Error(ERROR_SY(modelreport::BeliefMissing),
                                 field(BELIEF_FIELD), NODE_WORD, name());
            if (!repair_) return;
            EngineServices_bn().ComputePriorBeliefs_bn(node_);
            setfix(report, WAS_COVERED_UP);
            return;
        }
        char text[PROB_FLAGS_TEXT_LEN];
        int32_t flags = 0;
        if (!holds(belief, n)) {
            std::snprintf(text, sizeof text, "it holds fewer entries than the node's %ld states", static_cast<long>(n));
        } else {
            // With repair or quiet repair the vector goes to the fixing function; otherwise its
            // flags are only read. A vector too short for the states doesn't get this far, as
            // either call would read past its end.
            flags = repair_ || quiet_ ? FixProbVector_bn(belief, n, quiet_ ? 1 : 0) : ProbVectorFlags_bn(belief, n);
            if (node_->innet && node_->innet->mpemode) flags &= ~0x10;
            if (!flags) return;
            ProbFlagsText_bn(flags, false, text, sizeof text);
        }
        rept* report = check_.Error(ERROR_SY(modelreport::BeliefBad), field(BELIEF_FIELD),
                             NODE_WORD, name(), text);
        if (repair_) {
            if (!holds(belief, n)) {
                freemem_ut(node_->belief);
                node_->belief = nullptr;
            }
            setfix(report, WAS_COVERED_UP);
        }
        // Set with or without repair: a bad vector ends the run, so checkvisual no longer takes
        // place for this node.
        stopped_ = true;
    }

    bnode* node_;
    recordcheck_bn& check_;
    const int32_t* flags_;
    bool repair_, quiet_, checkfindings_, checkviews_;
    bool stopped_ = false;
};

// NULL means a defining node without its own field list. CheckNode_bn then falls back on
// NodeFieldFlags_bn, while CheckNodeFields_bn reports it. isdef is asked first, so a defining
// placeholder goes by its own list too.
const int32_t* flagsofkind(const bnode* node) {
    if (node->isdef) return node->define ? node->define->fields : nullptr;
    return node->IsStub() ? StubFieldFlags_bn : RealNodeFieldFlags_bn;
}

}  // namespace

bool CheckNode_bn(bnode* node, bool show, bool checkfindings, bool checkviews) {
    const int32_t* flags = isnoderecord(node) ? flagsofkind(node) : nullptr;
    if (isnoderecord(node) && !flags) flags = NodeFieldFlags_bn;
    return CheckNodeRecord_bn(node, show, false, false, flags, checkfindings, checkviews);
}

bool CheckNodeFields_bn(bnode* node, bool show, bool repair, bool quietrepair, bool checkfindings,
                        bool checkviews) {
    const int32_t* flags = isnoderecord(node) ? flagsofkind(node) : nullptr;
    if (isnoderecord(node) && !flags) {
        recordcheck_bn check(NodeFieldNames_bn, NODE_WORD, node->var.name ? node->var.name : "<nameless>",
                             repair, show);
        check.Count(showerror_sy(ERROR_SY(modelreport::DefiningNodeWithoutFieldList),
                                 checkobject_sy));
        return false;
    }
    return CheckNodeRecord_bn(node, show, repair, quietrepair, flags, checkfindings, checkviews);
}

bool CheckNodeRecord_bn(bnode* node, bool show, bool repair, bool quietrepair, const int32_t* flags,
                        bool checkfindings, bool checkviews) {
    // The type is tested before the name is read, since the other fields of a wrong record mean
    // nothing.
    const char* object = isnoderecord(node) && node->var.name ? node->var.name : "<nameless>";
    recordcheck_bn check(NodeFieldNames_bn, NODE_WORD, object, repair, show);
    if (!node) {
        check.Count(showerror_sy(ERROR_SY(modelreport::NodeNull), NODE_WORD));
        return false;
    }
    if (!isnoderecord(node)) {
        check.Count(showerror_sy(ERROR_SY(modelreport::NodeBadType), NODE_WORD, static_cast<int>(TYPEOF(node))));
        return false;
    }
    NodeChecker(node, check, flags ? flags : NodeFieldFlags_bn, repair, quietrepair, checkfindings, checkviews).Run();
    return check.Passed();
}

// Hands the report back without showing it; checkprobs shows and counts it. NULL comes back when
// there is nothing to report and also when the assertion gives up on a relation without a family.
rept* CheckNodeProbs_bn(rel* relation, bool named, bool repair, bool quietrepair, bool ignorezerosums,
                        bool ignorenegatives, bool* hasundefs) {
    if (ASSERT_GIVES_UP_SY(relation && relation->preds_self)) return nullptr;
    return CheckProbTable_bn(relation->probs.table, *relation->preds_self, relation->probscurrent, named,
                             repair, quietrepair, ignorezerosums, ignorenegatives, hasundefs);
}

void LabelDefinitions_bn(bnode* node, int64_t label) {
    if (!isnoderecord(node) || node->label == label) return;
    // Marked before going deeper, which ends the walk on definitions that lead back here and
    // visits a node once per label. The recursion goes as deep as the chain of definitions.
    node->label = label;
    const bndlist& definitions = node->definenodes;
    if (!definitions.items || definitions.count > definitions.capacity) return;
    for (int32_t i = 0; i < definitions.count; ++i) LabelDefinitions_bn(definitions.items[i], label);
}
