// A snapshot of a view to compare before and after edits: its visual nodes in drawing
// order (node name, centre, size, height, link paths), its selections and its stamp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ViewModel/ViewRecords.h"

struct VNodeShot {
    std::string name;
    int32_t x, y, w, h, height;
    std::vector<std::vector<int32_t>> links;  // per parent: joints as x, y, ...; empty: no record
    bool operator==(const VNodeShot&) const = default;
};

struct ViewShot {
    std::vector<VNodeShot> nodes;
    std::vector<std::string> selectednodes;
    std::vector<std::string> selectedlinks;
    int64_t stamp = 0;
    bool operator==(const ViewShot&) const = default;
};

inline ViewShot TakeViewShot(const vnet* view) {
    ViewShot shot;
    for (int32_t i = 0; i < view->nodes.count; ++i) {
        const vnode* vnd = view->nodes.items[i];
        VNodeShot node{vnd->NodeName() ? vnd->NodeName() : "", vnd->center.x, vnd->center.y, vnd->size.x,
                       vnd->size.y, vnd->height, {}};
        for (int32_t j = 0; j < vnd->numlinks; ++j) {
            std::vector<int32_t> joints;
            if (const vnlink* link = vnd->links[j])
                for (int32_t k = 0; k <= link->numsegs; ++k) {
                    joints.push_back(link->path[k].x);
                    joints.push_back(link->path[k].y);
                }
            node.links.push_back(joints);
        }
        shot.nodes.push_back(node);
    }
    for (int32_t i = 0; i < view->selectnodes.count; ++i)
        shot.selectednodes.push_back(view->selectnodes.items[i]->NodeName());
    for (int32_t i = 0; i < view->selectlinks.count; ++i)
        shot.selectedlinks.push_back(std::string(view->selectlinks.items[i].vnd->NodeName()) + "#" +
                                     std::to_string(view->selectlinks.items[i].parent));
    shot.stamp = view->curstamp;
    return shot;
}

// Shots print as text when a comparison fails.
inline void PrintTo(const ViewShot& shot, std::ostream* out) {
    for (const VNodeShot& n : shot.nodes) {
        *out << n.name << "@(" << n.x << "," << n.y << ") " << n.w << "x" << n.h << " h" << n.height;
        for (const std::vector<int32_t>& link : n.links) {
            *out << " [";
            for (int32_t v : link) *out << v << " ";
            *out << "]";
        }
        *out << "; ";
    }
    *out << "selected:";
    for (const std::string& name : shot.selectednodes) *out << " " << name;
    for (const std::string& link : shot.selectedlinks) *out << " " << link;
    *out << " stamp " << shot.stamp << "\n";
}
