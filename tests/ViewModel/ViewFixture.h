// The whole system started with the view model registered, so that nets have views, and
// the net builders the view tests share: nodes placed in the net's view by name.
#pragma once

#include <gtest/gtest.h>

#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/edit/NewNodes.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewColors.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewRecords.h"
#include "support/StartedEnvFixture.h"

class ViewFixture : public StartedEnvFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn();
        StartedEnvFixture::SetUp();
    }
    void TearDown() override {
        for (bnet* net : nets_)
            if (net->type == BNET_TYPE) {
                FreeBNet_bn(net);
                freemem_ut(net);
            }
        nets_.clear();
        StartedEnvFixture::TearDown();
        UnregisterViewModel_vn();
    }

    // A new untitled net with one view (freed at the end of the test).
    vnet* NewView() {
        vnet* view = NewUntitledNet_vn();
        nets_.push_back(view->rlnet);
        return view;
    }
    // A second view of the view's net, from the new-net template with the full colours, as
    // a new net's first view has them.
    vnet* AddView(vnet* view, const char* name) {
        vnet* other = NewVNet_vn(FaceTemplateView_vn, newstr_ut(name));
        ResetViewColors_vn(other);
        other->AttachRealNet(nullptr, view->rlnet);
        for (int32_t i = 0; i < view->rlnet->nodes.count; ++i) {
            bnode* node = view->rlnet->nodes.items[i];
            const vnode* first = VNodeInView_vn(node, view);
            vnode* vnd = NewVNode_vn(other, node);
            AttachVNode_vn(vnd);
            vnd->center = first ? first->center : coord{100, 100};
            vnd->Resize();
        }
        for (int32_t i = 0; i < other->nodes.count; ++i)
            other->nodes.items[i]->RouteLinks();
        return other;
    }
    // A nature node of two states at (x, y) in every view.
    bnode* Node(vnet* view, const char* name, int32_t x, int32_t y) {
        bnode* node = NewNodeLike_bn(view->rlnet, PrototypeNode_vn(1), name, x, y);
        EXPECT_NE(node, nullptr);
        return node;
    }

    std::vector<bnet*> nets_;
};
