// Checked handles and the objects' records.
#include "Win_Face/COMFace/ComObjects.h"

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/FreeNotices.h"
#include "Bn/api/Getters.h"
#include "Bn/api/NodeListApi.h"
#include "Bn/api/SensitivityApi.h"
#include "Bn/api/SettingsApi.h"
#include "Bn/evidence/Case.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "NetModel/NodeQueries.h"
#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/ComMembers.h"
#include "Win_Face/COMFace/TypeLib.h"

#include <algorithm>
#include <unordered_map>

using namespace platform;

namespace {

// The one cell that every live handle of a record shares, found by the record's address:
// a handle is made in constant time however many there are (a client may pass one node
// a hundred thousand times in a list).
std::unordered_map<const void*, std::weak_ptr<RecordCell_fc>>& cells() {
    static std::unordered_map<const void*, std::weak_ptr<RecordCell_fc>> table;
    return table;
}

void recordFreed(const void* record) {
    auto& table = cells();
    auto it = table.find(record);
    if (it == table.end()) return;
    if (std::shared_ptr<RecordCell_fc> cell = it->second.lock()) cell->gone = true;
    table.erase(it);
}

// A gone record is refused at every checking level; a record never held (or let go, as
// after Delete) is refused as NULL where `nullnum` gives the report, else passed on.
bool refusegone(const RecordHandle_fc& h, const ReportDef& gone, const ReportDef* none = nullptr) {
    if (h.gone()) {
        showerror_sy(gone.num, "%s", gone.text);
        return false;
    }
    if (h.held() || !none) return true;
    showerror_sy(none->num, "%s", none->text);
    return false;
}

} // namespace

RecordHandle_fc RecordHandle_fc::of(const void* record) {
    RecordHandle_fc h;
    if (!record) return h;
    std::weak_ptr<RecordCell_fc>& shared = cells()[record];
    h.cell_ = shared.lock();
    if (!h.cell_) { // none yet, or every handle of it let go
        h.cell_ = std::make_shared<RecordCell_fc>();
        h.cell_->record = record;
        shared = h.cell_;
    }
    return h;
}

void StartRecordHandles_fc() { SetFreeListener_sy(recordFreed); }

// ---- Records

// Counted once, however often and to however many clients the object is handed.
void ComObject_fc::handedOut() {
    if (kept_.held()) return;
    kept_ = RecordHandle_fc::of(reachedNet());
    kept_.addKeeper();
}

ComObject_fc::~ComObject_fc() {
    if (kept_.held() && kept_.dropKeeper() == 0)
        if (bnet* net = kept_.get<bnet>()) LetGoOfClientNet_fc(net);
}

const bnet* BNodeObj_fc::reachedNet() const {
    const bnode* n = node.get<bnode>();
    return n ? n->innet : nullptr;
}

const bnet* SensitivityObj_fc::reachedNet() const {
    const bnode* n = node.get<bnode>();
    return n ? n->innet : nullptr;
}

// After the environment closed, what it held is gone with it.
ConditionObj_fc::~ConditionObj_fc() {
    if (setting_bn* s = setting.get<setting_bn>(); s && env_sy) DeleteSetting_bn(s);
}

SensitivityObj_fc::~SensitivityObj_fc() {
    if (sensv* m = measurer.get<sensv>(); m && env_sy) DeleteSensToFinding_bn(m);
}

const InterfaceInfo& ComObject_fc::interfaceInfo() const { return InterfaceOfClass_fc(classname_); }

const DispatchTable& ComObject_fc::table() const { return ComDispatchTable_fc(classname_); }

BNodesObj_fc::~BNodesObj_fc() {
    if (owned) FreeNodeList_bn(owned);
}

bndlist* BNodesObj_fc::list() const {
    if (owned) return owned;
    static bndlist constantempty;
    switch (lent) {
    case LentList_fc::None: return nullptr;
    case LentList_fc::ConstantEmpty: return &constantempty;
    case LentList_fc::NetNodes: return lender.get<bnet>() ? const_cast<bndlist*>(GetNetNodes_bn(lender.get<bnet>())) : nullptr;
    case LentList_fc::NetElimOrder:
        return lender.get<bnet>() ? const_cast<bndlist*>(GetNetElimOrder_bn(lender.get<bnet>())) : nullptr;
    // A node taken out of its net lends nothing, though an undo step may keep its record.
    case LentList_fc::NodeParents:
        return NodeInItsNet_fc(lender.get<bnode>()) ? const_cast<bndlist*>(GetNodeParents_bn(lender.get<bnode>()))
                                                    : nullptr;
    case LentList_fc::NodeChildren:
        return NodeInItsNet_fc(lender.get<bnode>()) ? const_cast<bndlist*>(GetNodeChildren_bn(lender.get<bnode>()))
                                                    : nullptr;
    }
    return nullptr;
}

bool NodeInItsNet_fc(const bnode* node) {
    if (!node || !node->innet) return false;
    if (node->type == STUB_TYPE) {
        const bndlist& stubs = node->innet->stubs;
        return std::find(stubs.items, stubs.items + stubs.count, node) != stubs.items + stubs.count;
    }
    return node->var.name && FindNodeNamed_bn(node->var.name, node->innet) == node;
}

bool ComNetThere_fc(const RecordHandle_fc& net) {
    return refusegone(net, tarvekreport::DamagedNet, &tarvekreport::NullNet);
}
bool ComNetThere_fc(const BNetObj_fc& object) {
    if (!object.deleted) return ComNetThere_fc(object.net);
    showerror_sy(ERROR_SY(tarvekreport::DamagedNet));
    return false;
}
bool ComNodeThere_fc(const RecordHandle_fc& node) {
    if (!refusegone(node, tarvekreport::DamagedNode, &tarvekreport::NullNode)) return false;
    if (NodeInItsNet_fc(node.get<bnode>())) return true;
    // Taken out of its net (an undo step may still hold the record): deleted for clients.
    showerror_sy(ERROR_SY(tarvekreport::DamagedNode));
    return false;
}
bool ComNodeThere_fc(const BNodeObj_fc& object) {
    if (!object.deleted) return ComNodeThere_fc(object.node);
    showerror_sy(ERROR_SY(tarvekreport::DamagedNode));
    return false;
}
bool ComSettingThere_fc(const RecordHandle_fc& setting) {
    return refusegone(setting, tarvekreport::DamagedSetting);
}
bool ComMeasurerThere_fc(const RecordHandle_fc& measurer) {
    return refusegone(measurer, tarvekreport::DamagedSensv);
}
bool ComFileSpecThere_fc(const RecordHandle_fc& filespec) {
    return refusegone(filespec, tarvekreport::DamagedFileSpec);
}

bool ComListThere_fc(const BNodesObj_fc& list) {
    if (list.net.gone()) return ComNetThere_fc(list.net);
    if (list.owned || list.lent == LentList_fc::None || list.lent == LentList_fc::ConstantEmpty || list.list())
        return true;
    showerror_sy(ERROR_SY(tarvekreport::NullNodeList));
    return false;
}

void NoteConditionNodes_fc(ConditionObj_fc& condition) {
    condition.nodes.clear();
    const setting_bn* setting = condition.setting.get<setting_bn>();
    if (!setting) return;
    for (int32_t i = 0; i < setting->nodes.count; ++i)
        condition.nodes.push_back(RecordHandle_fc::of(setting->nodes.items[i]));
}

bool ComConditionThere_fc(const ConditionObj_fc& condition) {
    if (!ComSettingThere_fc(condition.setting)) return false;
    if (!condition.setting.held()) return true;
    if (condition.net.gone()) return ComNetThere_fc(condition.net);
    for (const RecordHandle_fc& node : condition.nodes)
        if (node.held() && !ComNodeThere_fc(node)) return false;
    return true;
}

void NoteListEntries_fc(BNodesObj_fc& list) {
    list.entries.clear();
    if (!list.owned) return;
    for (int32_t i = 0; i < list.owned->count; ++i) list.entries.push_back(RecordHandle_fc::of(list.owned->items[i]));
}

bool ComEntriesThere_fc(const BNodesObj_fc& list) {
    for (const RecordHandle_fc& node : list.entries)
        if (node.held() && !ComNodeThere_fc(node)) return false;
    return true;
}
