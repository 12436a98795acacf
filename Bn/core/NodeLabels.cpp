// Node labels and sorting by them. Labels are cut so that they always fit the caller's
// buffer: texts of 256 characters of title, a name of at most 30, and the "/%d" of an
// elimination position.

#include "Bn/core/NodeLabels.h"

#include <cstdio>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/Sort.h"
#include "NetModel/Node.h"
#include "NetModel/NodeList.h"
#include "NetModel/ViewServices.h"

namespace {

constexpr size_t MAX_COPIED_LABEL = 290;

bool hastitle(const bnode* node) { return node->title && *node->title; }

// Copies `text` into buf (at most 290 characters), each run of non-printable characters
// turned into one space.
const char* cleaned(const char* text, char* buf) {
    size_t n = 0;
    bool inrun = false;
    for (const char* c = text; *c && n < MAX_COPIED_LABEL; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool printable = byte >= 0x20 && byte != 0x7F;
        if (printable) {
            buf[n++] = *c;
            inrun = false;
        } else if (!inrun) {
            buf[n++] = ' ';
            inrun = true;
        }
    }
    buf[n] = '\0';
    return buf;
}

bool hasnonprintable(const char* text) {
    for (const char* c = text; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// The comparison's data: the view, which may be none (the sort's data never is).
struct labelview {
    const vnet* view;
};

int comparelabels(const void* a, const void* b, void* data) {
    const vnet* view = static_cast<const labelview*>(data)->view;
    char bufa[NODE_LABEL_BUF_LEN_vn], bufb[NODE_LABEL_BUF_LEN_vn];
    const char* la = VNodeLabel_vn(*static_cast<bnode* const*>(a), view, true, bufa);
    const char* lb = VNodeLabel_vn(*static_cast<bnode* const*>(b), view, true, bufb);
    return std::strcmp(la, lb);  // strcmp compares as unsigned characters
}

}  // namespace

const char* NodeLabelText_vn(const bnode* node, int32_t labeling, int32_t graphkind, bool clean,
                             char* buf) {
    if (ASSERT_GIVES_UP_SY(node && buf)) return "";
    const char* name = node->var.name ? node->var.name : "";
    const char* label = name;
    switch (labeling) {
        case NAME_LABELING: break;
        case TITLE_LABELING: label = hastitle(node) ? node->title : name; break;
        case NAMETITLE_LABELING:
            if (hastitle(node)) {
                std::snprintf(buf, NODE_LABEL_BUF_LEN_vn, "%s: %.256s", name, node->title);
                label = buf;
            }
            break;
        case TITLENAME_LABELING:
            if (hastitle(node)) {
                std::snprintf(buf, NODE_LABEL_BUF_LEN_vn, "%.256s (%s)", node->title, name);
                label = buf;
            }
            break;
        default: ASSERT_FAILED_SY("0"); return "bad";
    }
    if (clean && hasnonprintable(label)) label = cleaned(label, buf);
    if (graphkind == TRIANGULATED_GRAPH_vn) {
        if (label != buf) {
            std::snprintf(buf, MAX_COPIED_LABEL + 1, "%s", label);
            label = buf;
        }
        if (node->elimposn != -1) {
            const size_t n = std::strlen(buf);
            std::snprintf(buf + n, NODE_LABEL_BUF_LEN_vn - n, "/%d", node->elimposn);
        }
    }
    return label;
}

const char* VNodeLabel_vn(const bnode* node, const vnet* view, bool clean, char* buf) {
    int32_t labeling = TITLE_LABELING, graphkind = 0;
    if (view) ViewServices_bn().ViewLabeling_vn(view, &labeling, &graphkind);
    return NodeLabelText_vn(node, labeling, graphkind, clean, buf);
}

void SortNodesByLabel_vn(bndlist* list, const vnet* view) {
    if (ASSERT_GIVES_UP_SY(list) || list->count < 2) return;
    labelview arg{view};
    sort_ut(list->items, list->count, sizeof(bnode*), nullptr, comparelabels, nullptr, &arg, 0);
}
