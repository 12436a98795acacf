// Node groups: the group record, membership kept on both sides (the group's members and
// each member's list of groups), and the text of a group. A node stands at most once in a
// group, and a group at most once in a node's list.

#include "NetModel/NodeGroups.h"

#include <cstring>
#include <new>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"

namespace {

bool continuationbyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Copies at most MAX_GROUP_NAME_CHARS_bn UTF-8 characters of `name`, never part of one.
void copygroupname(char* dest, const char* name) {
    size_t end = 0;
    int32_t chars = 0;
    if (name) {
        while (name[end] && end < GROUP_NAME_BYTES_bn - 1) {
            if (!continuationbyte(name[end]) && ++chars > MAX_GROUP_NAME_CHARS_bn) break;
            ++end;
        }
        // Cut by the room alone: drop the character whose bytes did not all fit.
        if (name[end] && continuationbyte(name[end]))
            while (end > 0 && continuationbyte(name[end])) --end;
        std::memcpy(dest, name, end);
    }
    dest[end] = '\0';
}

// The node's entry stands once; a list that views its one node never owns an array.
bndlist single(bnode*& node) {
    bndlist one;
    one.items = &node;
    one.count = one.capacity = 1;
    return one;
}

void takeoutmember(nodegroup* group, bnode* node) {
    RemoveNodesFrom_bn(single(node), &group->members);
    node->groups.removefirst(group);
}

}  // namespace

// ---- Group lists ----

void grouplist_bn::add(nodegroup* group) {
    if (count >= capacity) {
        const int32_t room = 2 * capacity + 32;
        items = static_cast<nodegroup**>(renewmem_ut(items, static_cast<size_t>(room) * sizeof(nodegroup*)));
        capacity = room;
    }
    items[count++] = group;
}

bool grouplist_bn::removefirst(const nodegroup* group) {
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] != group) continue;
        std::memmove(items + i, items + i + 1, sizeof(nodegroup*) * static_cast<size_t>(count - i - 1));
        --count;
        return true;
    }
    return false;
}

void grouplist_bn::freearray() {
    freemem_ut(items);
    items = nullptr;
    count = capacity = 0;
}

// ---- Records ----

nodegroup::nodegroup(const char* name, bnet* net) : net(net) { copygroupname(this->name, name); }

nodegroup* NewNodeGroup_bn(const char* name, bnet* net) {
    if (ASSERT_GIVES_UP_SY(net)) return nullptr;
    nodegroup* group = new (newmem_ut(sizeof(nodegroup))) nodegroup(name, net);
    net->groups.add(group);
    return group;
}

void FreeNodeGroup_bn(nodegroup* group) {
    if (!group) return;
    for (int32_t i = 0; i < group->members.count; ++i)
        group->members.items[i]->groups.removefirst(group);
    group->members.freearray();
    if (group->net) group->net->groups.removefirst(group);
    group->~nodegroup();
    freemem_ut(group);
}

void FreeNetGroups_bn(bnet* net) {
    while (net->groups.count > 0)
        FreeNodeGroup_bn(net->groups.items[net->groups.count - 1]);
    net->groups.freearray();
}

void LeaveNodeGroups_bn(bnode* node) {
    while (node->groups.count > 0) takeoutmember(node->groups.items[node->groups.count - 1], node);
    node->groups.freearray();
}

// ---- Membership ----

void AddNodesToGroup_bn(nodegroup* group, const bndlist& nodes) {
    if (ASSERT_GIVES_UP_SY(group)) return;
    const int64_t member = label_some(group->members, NewUniqueLabel_bn());
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!node || node->label == member) continue;
        group->members.add(node);
        node->groups.add(group);
        node->label = member;
    }
}

void RemoveNodesFromGroup_bn(nodegroup* group, const bndlist& nodes) {
    if (ASSERT_GIVES_UP_SY(group)) return;
    const int64_t member = label_some(group->members, NewUniqueLabel_bn());
    const int64_t removed = NewUniqueLabel_bn();
    for (int32_t i = 0; i < nodes.count; ++i) {
        bnode* node = nodes.items[i];
        if (!node || node->label != member) continue;
        takeoutmember(group, node);
        node->label = removed;
    }
}

nodegroup* FindGroupNamed_bn(const bnet* net, const char* name) {
    if (!net || !name) return nullptr;
    for (int32_t i = 0; i < net->groups.count; ++i)
        if (streql(net->groups.items[i]->name, name)) return net->groups.items[i];
    return nullptr;
}

// ---- Text ----

void GroupText_bn(const nodegroup* group, CharBuf* buffer, bool inlined, const char* separator) {
    if (ASSERT_GIVES_UP_SY(buffer && separator)) return;
    if (group) buffer->append(group->name);
    if (separator[0] == '\t')
        buffer->push(inlined ? '\t' : '\n');
    else
        buffer->append(inlined ? ": " : ":\n");
    const int32_t count = group ? group->members.count : 0;
    for (int32_t i = 0; i < count; ++i) {
        buffer->append(group->members.items[i]->var.name);
        if (i + 1 == count) break;
        if (inlined)
            buffer->append(separator);
        else
            buffer->push('\n');
    }
    buffer->push('\n');
}
