// Named groups of a net's nodes, kept for the user's own organisation. A group lists its
// members in the order they were added, each once; the net lists its groups in creation
// order and every node lists the groups it belongs to, so that either side can be freed
// without leaving the other pointing at it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "NetModel/NodeList.h"

struct CharBuf;
struct bnet;
struct bnode;
struct nodegroup;

// Longest group name in characters; a UTF-8 character takes up to 4 bytes.
constexpr int32_t MAX_GROUP_NAME_CHARS_bn = 30;
constexpr size_t GROUP_NAME_BYTES_bn = 4 * MAX_GROUP_NAME_CHARS_bn + 1;

// The groups of a net or of a node: a growable array that grows to twice its capacity
// plus 32 when full.
struct grouplist_bn {
    nodegroup** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    void add(nodegroup* group);
    // Takes out the first occurrence, the later entries moving down; false when absent.
    bool removefirst(const nodegroup* group);
    void freearray();
};

struct nodegroup {
    char name[GROUP_NAME_BYTES_bn];  // at most MAX_GROUP_NAME_CHARS_bn characters
    bndlist members;
    bnet* net;

    // A group without members; the name is cut after MAX_GROUP_NAME_CHARS_bn characters,
    // never inside one. The group is in no list yet.
    nodegroup(const char* name, bnet* net);
};

// A new group of the net, appended to the net's list of groups.
nodegroup* NewNodeGroup_bn(const char* name, bnet* net);
// Takes the group out of its net's list and its members' lists, and frees it.
void FreeNodeGroup_bn(nodegroup* group);
// Every group of the net (the net's destruction).
void FreeNetGroups_bn(bnet* net);
// Takes the node out of every group it belongs to (the node's destruction).
void LeaveNodeGroups_bn(bnode* node);

// Appends each listed node that is not yet a member, once however often it is listed.
void AddNodesToGroup_bn(nodegroup* group, const bndlist& nodes);
// Takes each listed member out of the group; nodes that are not members are left alone.
void RemoveNodesFromGroup_bn(nodegroup* group, const bndlist& nodes);
// The net's first group of exactly this name (case counts), or NULL.
nodegroup* FindGroupNamed_bn(const bnet* net, const char* name);
// Appends the group's name, then the members' names, and a final line break. A separator
// beginning with a tab puts a tab after the name inline and a line break otherwise; any
// other puts ": " inline and ":" and a line break otherwise. Members are followed by the
// separator inline, else each stands on its own line. The separator must be given.
void GroupText_bn(const nodegroup* group, CharBuf* buffer, bool inlined, const char* separator);
