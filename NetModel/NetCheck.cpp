// The net record check: the net's own fields, its three node lists against its name table,
// then each listed node through the node check. Lists are walked by index and entries
// removed in place, so a repair never leaves a NULL entry that it made behind it.

#include "NetModel/ModelReports.h"
#include "NetModel/NetCheck.h"

#include <cstdarg>
#include <vector>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Symbol.h"
#include "Basic/Types.h"
#include "NetModel/ElimOrderCheck.h"
#include "NetModel/FieldTables.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeCheck.h"
#include "NetModel/Validators.h"
#include "NetModel/ViewServices.h"

// ---- The running of a record check ----

namespace {

// Finds the latest error-level report in the environment's current report group, or null when
// there is no environment or no group. The constructor and Passed() both call it and compare the
// two answers by pointer, so an error raised in between shows up even if nobody passed it to
// Count().
const rept* newesterror(environ_pz* env) {
    if (!env || !env->curgroup) return nullptr;
    return env->curgroup->findprev(nullptr, -1, -1, ERROR_SEV, NOT_SHOWN, INT32_MAX);
}

}  // namespace

// The members are set up in order: the context first, then the environment, then its old display
// mode, then the newest error. The old mode has to be saved before the body overwrites it, and the
// newest error has to be noted before the check can raise one of its own.
recordcheck_bn::recordcheck_bn(const char* const* fields, const char* kind, const char* object,
                               bool repair, bool show)
    : scope_(fields, kind, object, repair), env_(env_sy), repeatmode_(env_ ? env_->repeatmode : 0),
      newest_(newesterror(env_)) {
    if (env_) env_->repeatmode = show ? 2 : 0;
}

// Puts back the mode found on entry. With nested checks each one restores what its caller had set,
// and the early returns of CheckNetRecord_bn are covered too.
recordcheck_bn::~recordcheck_bn() {
    if (env_) env_->repeatmode = repeatmode_;
}

// Takes null and reports below error level without counting them, so callers can hand over
// whatever a helper returned. Reports not made through Error() have to come through here to be
// counted.
rept* recordcheck_bn::Count(rept* report) {
    if (report && report->severity >= ERROR_SEV) ++errors_;
    return report;
}

bool recordcheck_bn::Aborted() { return abortstate_ut == USER_ABORT; }

// An aborted check vouches for nothing it did not reach.
rept* recordcheck_bn::Error(int32_t num, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    rept* report = vshowerror_sy(num, fmt, args);
    va_end(args);
    return Count(report);
}

// Three tests are needed: the count covers errors handed to Count() or CountFailed(), the abort
// test covers entries that were not reached, and the pointer comparison covers errors that other
// routines raised directly.
bool recordcheck_bn::Passed() const {
    return errors_ == 0 && !Aborted() && newesterror(env_) == newest_;
}

namespace {

const char* const BNET_WORD = "bnet";

// Marks a report made by a repair; permanent standard reports are shared and never marked.
void setfix(rept* report, int32_t state) {
    if (report && !report->IsPermanent()) report->fixstate = state;
}


const char* nodename(const bnode* node) { return node->var.name ? node->var.name : "<nameless>"; }

bool isnoderecord(const bnode* node) {
    return node && (TYPEOF(node) == BNODE_TYPE || TYPEOF(node) == STUB_TYPE);
}

// Closes the gap by moving the later entries down one place; the node itself is not freed. After
// the call the index holds the next entry, so a walking caller must not advance.
void removeentry(bndlist& list, int32_t index) {
    for (int32_t i = index + 1; i < list.count; ++i) list.items[i - 1] = list.items[i];
    --list.count;
}

// One of the three lists of a net with what its entries must be.
struct NetList {
    bndlist* list;
    // Index into NetFieldNames_bn, used to name the list in messages and to recognise the list of
    // real nodes.
    int field;
    bool nodesallowed;
    bool stubsallowed;
    // The value `isdef` must have on each node of the list; when true, the nodes must also have no
    // children.
    bool definitions;
};

// Runs one check over a net already known to have the right type tag. The name pass goes over the
// three lists before the entry pass starts, so the table has been compared with, or filled from,
// all of them when single nodes are judged. User abort is polled between steps, and a stopped run
// leaves the remaining work undone.
class NetChecker {
  public:
    NetChecker(bnet* net, recordcheck_bn& check, bool show, bool repair, bool quiet,
               bool checknames, bool checkfindings)
        : net_(net), check_(check), show_(show), repair_(repair), quiet_(quiet),
          checknames_(checknames), checkfindings_(checkfindings) {}

    void Run(bool checkviews) {
        // The name comes first because later messages quote the net by the name that this step may
        // replace.
        checkname();
        if (stopped()) return;
        checklocked();
        NetList lists[] = {
            {&net_->nodes, NET_NODES_FIELD, true, false, false},
            {&net_->stubs, NET_PARAMS_FIELD, false, true, false},
            {&net_->definenodes, NET_DEFINENODES_FIELD, true, true, true},
        };
        startnametable();
        for (NetList& list : lists) {
            if (stopped()) return;
            checknames(list);
        }
        for (NetList& list : lists) {
            if (stopped()) return;
            checkentries(list);
        }
        if (checkviews && net_->visnet)
            for (int32_t i = 0; i < net_->visnet->count && !stopped(); ++i)
                check_.CountFailed(ViewServices_bn().CheckVNet_vn(net_->visnet->items[i], show_, repair_, quiet_, true));
    }

  private:
    bool stopped() const { return recordcheck_bn::Aborted(); }
    const char* netname() const { return checkobject_sy; }
    static const char* listname(const NetList& list) { return NetFieldNames_bn[list.field]; }

    // The address of the name is passed so that a repair can replace the text. The report is then
    // reworded to name the field, counted here because it was not made by Error(), and the check
    // context is pointed at the name the net has now.
    void checkname() {
        rept* report = CheckNetName_bn(&net_->name, net_, repair_);
        if (!report) return;
        remessage_sy(report, DIALOG_BOX, "%s has bad `%s` - %s", BNET_WORD,
                     NetFieldNames_bn[NET_NAME_FIELD], report->text ? report->text : "");
        check_.Count(report);
        if (net_->name) check_.SetObject(net_->name);
    }

    // `locked` is a word; anything but 0 or 1 is reported as checkbool reports a flag.
    void checklocked() {
        int32_t value = net_->locked;
        if (value == 0 || value == 1) return;
        // The word is not simply cut to a byte: 256 would become 0 and look valid. The flag
        // therefore starts at 2, which is neither legal value, and the full word goes into the
        // message.
        uint8_t flag = 2;
        rept* report = checkbool(&flag, 0, modelreport::NetLockedIllegal.num, NET_LOCKED_FIELD, modelreport::NetLockedIllegal.text,
                                 BNET_WORD, netname(), NetFieldNames_bn[NET_LOCKED_FIELD], value);
        check_.Count(report);
        if (report && repair_) net_->locked = flag;
    }

    // A missing name table is made here and filled by the name pass, silently.
    void startnametable() {
        if (net_->nametable) {
            // With a table at hand, repeats are found by stamping each visited node with a fresh
            // label, which no node carries yet.
            label_ = NewUniqueLabel_bn();
            return;
        }
        // The sum is taken in 64 bits so that three large counts cannot overflow. The table gets
        // room for half as many names again plus two: 10 nodes and 2 placeholders make 12 entries,
        // so 1.5 * 12 + 2 = 20.
        int64_t entries = static_cast<int64_t>(net_->nodes.count) + net_->stubs.count +
                          net_->definenodes.count;
        int64_t len = static_cast<int64_t>(1.5 * static_cast<double>(entries)) + 2;
        net_->nametable = newsymtab_sy(static_cast<int32_t>(len), true, 0.75, 2.0);
        // From here on lookup() inserts names instead of comparing them, and a refused insertion
        // is what reveals a repeat or a clash.
        filling_ = true;
    }

    // ---- The name pass ----

    void checknames(NetList& list) {
        bndlist& nodes = *list.list;
        std::vector<bool> duplicate(static_cast<size_t>(nodes.count > 0 ? nodes.count : 0));
        const char* firstduplicate = nullptr;
        for (int32_t i = 0; i < nodes.count && !stopped(); ++i) {
            bnode* node = nodes.items[i];
            if (!isnoderecord(node) || !node->var.name) continue;  // judged by later passes
            bool clash = false;
            bool repeated = false;
            lookup(list, node, &clash, &repeated);
            // A repeat is tested before a clash because renaming cannot cure a node that is listed
            // twice; only dropping the extra entry can.
            if (repeated) {
                duplicate[static_cast<size_t>(i)] = true;
                if (!firstduplicate) firstduplicate = nodename(node);
            } else if (clash && checknames_) {
                renameclash(list, node);
            }
        }
        // One report per list names just the first repeat, though a repair drops them all. After
        // an abort nothing is dropped, since the walk did not finish.
        if (!firstduplicate || stopped()) return;
        rept* report = check_.Error(ERROR_SY(modelreport::NetDuplicateNodes),
                             listname(list), BNET_WORD, netname(), firstduplicate);
        if (!repair_) return;
        // Moves the kept entries forward in their old order. For A, B, A, C with the third marked,
        // C moves to index 2 and the count becomes 3.
        int32_t kept = 0;
        for (int32_t i = 0; i < nodes.count; ++i)
            if (!duplicate[static_cast<size_t>(i)]) nodes.items[kept++] = nodes.items[i];
        nodes.count = kept;
        setfix(report, WAS_PATCHED);
    }

    // Sets `clash` when another node holds this name and `repeated` when this node was already
    // met, in this list or an earlier one. A node in two lists therefore counts as repeated in the
    // later one.
    void lookup(const NetList& list, bnode* node, bool* clash, bool* repeated) {
        symtab_sy* table = net_->nametable;
        const char* name = node->var.name;
        if (filling_) {
            if (insertsym_sy(table, name, node, true) >= 0) return;
            // The name is already taken. If this very node holds it, the node is listed twice; if
            // another does, two nodes share a name.
            void* holder = findsymobj_sy(table, name);
            *repeated = holder == node;
            *clash = !*repeated;
            return;
        }
        if (findsym_sy(table, name) < 0) {
            rept* report = nullptr;
            if (!quiet_)
                report = check_.Error(ERROR_SY(modelreport::NetNameNotInSymbols),
                               name, listname(list), BNET_WORD, netname());
            // A quiet repair inserts the name without any report, so `report` may still be null
            // here; setfix() accepts that.
            if (repair_ || quiet_) {
                insertsym_sy(table, name, node, false);
                setfix(report, WAS_COVERED_UP);
            }
        } else if (findsymobj_sy(table, name) != node) {
            *clash = true;
        }
        *repeated = node->label == label_;
        // Stamped only after the comparison above; the other way round, each node would look
        // repeated on its first visit.
        node->label = label_;
    }

    void renameclash(const NetList& list, bnode* node) {
        rept* report = check_.Error(ERROR_SY(modelreport::NetDuplicateNodeName),
                             node->var.name, listname(list), BNET_WORD, netname());
        if (!repair_) return;
        char* name = UniqueNodeName_bn("Fix", net_, 2);
        // The node is passed along with the name because the entry under this name belongs to the
        // other node and must stay. The old text is still needed for this call, so it is freed
        // afterwards.
        removesymobj_sy(net_->nametable, node->var.name, node);
        freemem_ut(node->var.name);
        node->var.name = name;
        insertsym_sy(net_->nametable, name, node, false);
        setfix(report, WAS_COVERED_UP);
    }

    // ---- The entry pass ----

    void checkentries(NetList& list) {
        bndlist& nodes = *list.list;
        // The index moves only when the entry stays; after a removal the same index holds the next
        // entry. An entry of the wrong type is skipped even without repair, since the tests below
        // read it as a node.
        for (int32_t i = 0; i < nodes.count && !stopped();) {
            bnode* node = nodes.items[i];
            if (!righttype(list, node)) {
                if (repair_) {
                    removeentry(nodes, i);
                    continue;
                }
                ++i;
                continue;
            }
            checkdefinitionflag(list, node);
            // `checknames_` governs the owner test as well as the renaming of clashes.
            if (checknames_ && !stopped()) checkowner(list, node);
            if (list.definitions && !stopped()) checknochildren(list, node);
            if (list.field == NET_NODES_FIELD && !stopped()) checkparentlinks(node);
            if (!stopped())
                check_.CountFailed(CheckNodeFields_bn(node, show_, repair_, quiet_, checkfindings_, false));
            ++i;
        }
        if (!stopped()) checkelimorder();
    }

    // Also rejects null entries. With repair on, the report is marked as patched here, but the
    // removal itself is done by checkentries().
    bool righttype(const NetList& list, const bnode* node) {
        bool fits = node && ((TYPEOF(node) == BNODE_TYPE && list.nodesallowed) ||
                             (TYPEOF(node) == STUB_TYPE && list.stubsallowed));
        if (fits) return true;
        rept* report = check_.Error(ERROR_SY(modelreport::NetListWrongType),
                             listname(list), BNET_WORD, netname(),
                             node ? typename_sy(TYPEOF(node)) : "NULL");
        if (repair_) setfix(report, WAS_PATCHED);
        return false;
    }

    void checkdefinitionflag(const NetList& list, bnode* node) {
        if (node->isdef == list.definitions) return;
        rept* report = check_.Error(ERROR_SY(modelreport::NetListDefinitionMismatch),
                             listname(list), BNET_WORD, netname(), nodename(node),
                             NodeFieldNames_bn[ISDEFINE_FIELD], node->isdef ? "TRUE" : "FALSE");
        if (!repair_) return;
        node->isdef = list.definitions;
        setfix(report, WAS_FIXED);
    }

    void checkowner(const NetList& list, bnode* node) {
        if (node->innet == net_) return;
        rept* report = check_.Error(ERROR_SY(modelreport::NetListOtherNet),
                             listname(list), BNET_WORD, netname(), nodename(node), BNET_WORD);
        if (!repair_) return;
        node->innet = net_;
        setfix(report, WAS_PATCHED);
    }

    void checknochildren(const NetList& list, bnode* node) {
        if (node->succs.count <= 0) return;
        rept* report = check_.Error(ERROR_SY(modelreport::NetListWithChildren),
                             listname(list), BNET_WORD, netname(), nodename(node), listname(list));
        if (!repair_) return;
        // Only the count is cleared; the array stays with the node.
        node->succs.count = 0;
        setfix(report, WAS_PATCHED);
    }

    // Parents are read only while the family list is whole; the node check judges it.
    void checkparentlinks(bnode* node) {
        const bndlist& family = node->preds_self;
        if (!family.items || family.count < 1 || family.count > family.capacity) return;
        // The last entry of the family is left out because it is the node itself: for a node X
        // with parents A and B, the three entries are A, B, X and only A and B are looked at.
        for (int32_t i = 0; i < family.count - 1 && !stopped(); ++i) {
            bnode* parent = family.items[i];
            // Placeholder parents are passed over; only real nodes are expected to list their
            // children.
            if (!parent || TYPEOF(parent) != BNODE_TYPE || haschild(parent, node)) continue;
            rept* report = nullptr;
            if (!quiet_)
                report = check_.Error(ERROR_SY(modelreport::NetChildMissing),
                               NodeFieldNames_bn[CHILDREN_FIELD], nodename(parent), BNET_WORD, netname(),
                               nodename(node), NodeFieldNames_bn[PARENTS_FIELD]);
            if (repair_ || quiet_) {
                parent->succs.add(node);
                setfix(report, WAS_FIXED);
            }
        }
    }

    static bool haschild(const bnode* parent, const bnode* child) {
        const bndlist& children = parent->succs;
        // Answering true for a count beyond the capacity keeps the caller from reporting or adding
        // to a list it cannot trust.
        if (!children.items || children.count > children.capacity) return true;  // not readable
        for (int32_t i = 0; i < children.count; ++i)
            if (children.items[i] == child) return true;
        return false;
    }

    void checkelimorder() {
        rept* report = CheckElimOrder_bn(net_->elimorder, net_);
        if (!report || report == noaction_sy || report->severity < ERROR_SEV) return;
        const char* reason = report->text ? report->text : "";
        // Quiet repair also takes the removal path below, and unlike the link repairs it does
        // report it.
        if (!repair_ && !quiet_) {
            remessage_sy(report, DIALOG_BOX, "the elimination order of network '%s' %s", netname(), reason);
            check_.Count(report);
            return;
        }
        remessage_sy(report, DIALOG_BOX, "removing elimination order of network '%s', because it %s",
                     netname(), reason);
        check_.Count(report);
        net_->elimorder.freearray();
        // A count of -1 means that there is no order, which differs from an empty one, so it is
        // set after the array is freed.
        net_->elimorder.count = -1;
        setfix(report, WAS_PATCHED);
    }

    bnet* net_;
    recordcheck_bn& check_;
    bool show_, repair_, quiet_, checknames_, checkfindings_;
    bool filling_ = false;
    int64_t label_ = 0;
};

}  // namespace

// Even with both repairs off the net is not left untouched: a missing name table is made and
// filled, or else the listed nodes get new labels.
bool CheckNet_bn(bnet* net, bool show, bool checknames, bool checkfindings, bool checkviews) {
    return CheckNetRecord_bn(net, show, false, false, checknames, checkfindings, checkviews);
}

bool CheckNetRecord_bn(bnet* net, bool show, bool repair, bool quietrepair, bool checknames,
                       bool checkfindings, bool checkviews) {
    // The name is read only once the type tag fits, because a destroyed net keeps its tag but not
    // its fields.
    const char* object = net && TYPEOF(net) == BNET_TYPE && net->name ? net->name : "<nameless>";
    recordcheck_bn check(NetFieldNames_bn, BNET_WORD, object, repair, show);
    // A stop left over from an earlier command would otherwise end this check before its first
    // step. Other abort states are kept.
    if (abortstate_ut == USER_ABORT) abortstate_ut = 0;
    if (!net) {
        check.Error(ERROR_SY(modelreport::NetNull), BNET_WORD);
        return false;
    }
    if (TYPEOF(net) != BNET_TYPE) {
        check.Error(ERROR_SY(modelreport::NetBadType), BNET_WORD, static_cast<int>(TYPEOF(net)));
        return false;
    }
    NetChecker(net, check, show, repair, quietrepair, checknames, checkfindings).Run(checkviews);
    return check.Passed();
}
