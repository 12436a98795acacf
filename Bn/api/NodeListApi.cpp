// Node lists in the programming interface. A list record made here and its array come from
// the trying allocator, so a refused request is a report and never a stop. The checks
// that keep memory whole (NULL list, index range, lent list) refuse at every checking
// level; they are silent at NoCheck.
#include "Bn/api/NodeListApi.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Basic/FreeNotices.h"
#include "Basic/Memory.h"
#include "Bn/api/ApiReports.h"
#include "Bn/env/ApiChecks.h"
#include "Bn/env/ApiFrame.h"
#include "Bn/env/ListChecks.h"
#include "Bn/env/NetChecks.h"
#include "Bn/env/TarvekReports.h"

namespace {

// ---- Checks ----

// A constant list refuses each change with the entry of its kind.
bool refuseslent(const nodelist_bn* nodes, const ReportDef& refusal) {
    if (!nodes->lent) return true;
    return refuseargument_pz(refusal.num, "%s", refusal.text);
}

bool checklength(int32_t length) {
    return length >= 0 || refuseargument_pz(ERROR_SY(apireport::NegativeListLength));
}

// ---- Storage ----

size_t bytesfor(int64_t count) { return static_cast<size_t>(count) * sizeof(bnode*); }

// A caller's list of `length` entries copied from `source` (NULL entries without one).
nodelist_bn* makelist(int32_t length, bnode* const* source) {
    void* record = trynewmem_ut(sizeof(nodelist_bn));
    bnode** items = nullptr;
    if (record && length > 0)
        items = static_cast<bnode**>(source ? trynewmem_ut(bytesfor(length))
                                            : trynewzeromem_ut(static_cast<size_t>(length), sizeof(bnode*)));
    if (!record || (length > 0 && !items)) {
        freemem_ut(record);
        return nullptr;
    }
    if (source && length > 0) std::memcpy(items, source, bytesfor(length));
    nodelist_bn* list = new (record) nodelist_bn;
    list->set(items, length, length);
    return list;
}

// Makes room for one more entry: twice the count plus 10. False after the report.
bool growforone(nodelist_bn* nodes) {
    if (nodes->count < nodes->capacity) return true;
    const int64_t room = 2 * static_cast<int64_t>(nodes->count) + 10;
    // A refused resize hands back the old block (or NULL for none): its size tells.
    void* grown = room > INT32_MAX ? nullptr : tryrenewmem_ut(nodes->items, bytesfor(room));
    if (!grown || blocksize_ut(grown) < bytesfor(room)) {
        NOMEMORY_SY(apireport::GrowListMemory, static_cast<double>(bytesfor(room)), static_cast<long>(room));
        return false;
    }
    nodes->items = static_cast<bnode**>(grown);
    nodes->capacity = static_cast<int32_t>(room);
    return true;
}

// After a removal: an array more than four times too large (and by more than 2) shrinks
// to the count, and goes when the list is empty.
void shrinkafterremoval(nodelist_bn* nodes) {
    const int64_t count = nodes->count;
    if (!(nodes->capacity > 4 * count && nodes->capacity > count + 2)) return;
    if (count == 0) {
        freemem_ut(nodes->items);
        nodes->items = nullptr;
        nodes->capacity = 0;
        return;
    }
    // A refused resize leaves the larger array, which the list keeps.
    void* smaller = tryrenewmem_ut(nodes->items, bytesfor(count));
    nodes->items = static_cast<bnode**>(smaller);
    if (blocksize_ut(smaller) == bytesfor(count)) nodes->capacity = nodes->count;
}

}  // namespace

nodelist_bn* NewNodeList_bn(int32_t length, environ_pz* env) {
    return ApiCall_bn<nodelist_bn*>(
        "NewNodeList_bn", FULL_FRAME, nullptr,
        [&] { return CheckEnvironPassed_pz(env) && checklength(length); },
        [&]() -> nodelist_bn* {
            nodelist_bn* list = makelist(length, nullptr);
            if (!list)
                NOMEMORY_SY(apireport::NewListMemory, static_cast<double>(bytesfor(length)), length);
            return list;
        });
}

void AddNodeToList_bn(bnode* node, nodelist_bn* nodes, int32_t index) {
    ApiCallVoid_bn(
        "AddNodeToList_bn", FULL_FRAME,
        [&] {
            if (!CheckNodeListPassed_pz(nodes) || !refuseslent(nodes, tarvekreport::ConstantListAdd)) return false;
            if (node && !CheckNodePassed_pz(node, REAL_NODE_ONLY)) return false;
            if (index == END_OF_LIST_bn) index = nodes->count;
            if (index < 0)
                return refuseargument_pz(ERROR_SY(apireport::AddIndexNegative), index);
            if (index > nodes->count)
                return refuseargument_pz(ERROR_SY(apireport::AddIndexPastEnd), index);
            return true;
        },
        [&] {
            if (!growforone(nodes)) return;
            std::memmove(nodes->items + index + 1, nodes->items + index, bytesfor(nodes->count - index));
            nodes->items[index] = node;
            ++nodes->count;
        });
}

bnode* RemoveNthNode_bn(nodelist_bn* nodes, int32_t index) {
    return ApiCall_bn<bnode*>(
        "RemoveNthNode_bn", FULL_FRAME, nullptr,
        [&] {
            if (!CheckNodeListPassed_pz(nodes) || !refuseslent(nodes, tarvekreport::ConstantListRemove)) return false;
            if (index == END_OF_LIST_bn) {
                if (nodes->count <= 0) return false;  // nothing to remove; nothing to report
                index = nodes->count - 1;
            }
            if (index < 0)
                return refuseargument_pz(ERROR_SY(apireport::RemoveIndexNegative), index);
            if (index >= nodes->count)
                return refuseargument_pz(ERROR_SY(apireport::RemoveIndexPastEnd), index);
            return true;
        },
        [&] {
            bnode* removed = nodes->items[index];
            --nodes->count;
            std::memmove(nodes->items + index, nodes->items + index + 1, bytesfor(nodes->count - index));
            shrinkafterremoval(nodes);
            return removed;
        });
}

int32_t LengthNodeList_bn(const nodelist_bn* nodes) {
    return ApiCall_bn<int32_t>(
        "LengthNodeList_bn", FULL_FRAME, -1, [&] { return !nodes || CheckNodeListPassed_pz(nodes); },
        [&] { return nodes ? nodes->count : 0; });
}

bnode* NthNode_bn(const nodelist_bn* nodes, int32_t index) {
    return ApiCall_bn<bnode*>(
        "NthNode_bn", FULL_FRAME, nullptr,
        [&] {
            if (!CheckNodeListPassed_pz(nodes)) return false;
            if (index < 0)
                return refuseargument_pz(ERROR_SY(apireport::NthIndexNegative), index);
            if (index >= nodes->count)
                return refuseargument_pz(ERROR_SY(apireport::NthIndexPastEnd), index, nodes->count);
            return true;
        },
        [&] { return nodes->items[index]; });
}

void SetNthNode_bn(nodelist_bn* nodes, int32_t index, bnode* node) {
    ApiCallVoid_bn(
        "SetNthNode_bn", FULL_FRAME,
        [&] {
            if (!CheckNodeListPassed_pz(nodes) || !refuseslent(nodes, tarvekreport::ConstantListPut)) return false;
            if (index < 0)
                return refuseargument_pz(ERROR_SY(apireport::SetNthIndexNegative), index);
            if (index >= nodes->count)
                return refuseargument_pz(ERROR_SY(apireport::SetNthIndexPastEnd), index);
            return true;
        },
        [&] { nodes->items[index] = node; });
}

nodelist_bn* DupNodeList_bn(const nodelist_bn* nodes) {
    return ApiCall_bn<nodelist_bn*>(
        "DupNodeList_bn", FULL_FRAME, nullptr,
        [&] { return nodes && CheckNodeListPassed_pz(nodes); },
        [&]() -> nodelist_bn* {
            const int32_t length = nodes->count > 0 ? nodes->count : 0;
            nodelist_bn* copy = makelist(length, nodes->items);
            if (!copy)
                NOMEMORY_SY(apireport::DupListMemory, static_cast<double>(bytesfor(length)), length);
            return copy;
        });
}

void FreeNodeList_bn(nodelist_bn* nodes) {
    ApiCallVoid_bn(
        "FreeNodeList_bn", LIGHT_FRAME,
        [&] {
            if (!nodes || !refuseslent(nodes, tarvekreport::ConstantListRemove)) return false;
            if (nodes->count < 0 && checkingat_pz(RegularCheck))
                return refuseargument_pz(ERROR_SY(apireport::DamagedListCount), nodes->count);
            return true;
        },
        [&] {
            NoteRecordFreed_sy(nodes);
            freemem_ut(nodes->items);
            nodes->~nodelist_bn();
            freemem_ut(nodes);
        });
}

const nodelist_bn* LendNodeList_bn(bndlist* list) {
    list->lent = true;
    return list;
}
