// Pictures of net views, headless: the frame is the drawn rectangle 10 units wider on each
// side (in hundredths of a millimetre at the view's resolution), a list draws only its nodes
// with the links among them and from placeholders, the whole view draws every node, an
// empty view or list copies nothing, and the window draws as before afterwards.

#include <algorithm>
#include <cmath>

#include "Basic/Error.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Net_Edit/NetPictures.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/VNMove.h"
#include "NetWindowFixture.h"
#include "Platform/Picture.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Pictures.h"

namespace {

using platform::DrawKind;
using platform::DrawOp;

// C's parent P is a placeholder; B's parents are A (listed below) and C (not listed).
const char* const FIXTURE = R"(// ~->[DNET-1]->~

bnet pictured {
visual V1 {drawingbounds = (1080, 720);};
param P {kind = NATURE; discrete = TRUE; states = (p0, p1);};
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); visual V1 {center = (100, 60);};};
node C {kind = NATURE; discrete = TRUE; states = (c0, c1); parents = (P); visual V1 {center = (400, 60);};};
node B {kind = NATURE; discrete = TRUE; states = (b0, b1); parents = (A, C); visual V1 {center = (250, 300);};};
};
)";

// What reached the clipboard: the face's frame, the recorded device frame and operations.
class CapturingDisplay : public NoDisplay_fc {
  public:
    ClipboardStatus_fc PutClipboardPicture(const void* picture, std::string* why) override {
        const auto* pict = static_cast<const picture_fc*>(picture);
        ++copies;
        frame = pict->frame;
        device = platform::pictureFrame(pict->metafile);
        ops = platform::pictureOps(pict->metafile);
        if (why) *why = "kept by the test";
        return ClipboardStatus_fc::Failed;  // the caller keeps and frees the picture
    }
    int32_t copies = 0;
    rect frame{};
    platform::Rect device;
    std::vector<DrawOp> ops;
};

class NetPicturesTest : public NetWindowFixture {
  protected:
    void SetUp() override {
        NetWindowFixture::SetUp();
        bnet* net = ReadWithWindows(FIXTURE, "pictured.dne");
        ASSERT_NE(net, nullptr);
        view = net->visnet->items[0];
        drain();
        SetDisplay_fc(&capture);
    }
    void TearDown() override {
        SetDisplay_fc(&display);
        NetWindowFixture::TearDown();
    }
    vnode* V(const char* name) { return VNodeInView_vn(FindNodeNamed_bn(name, view->rlnet), view); }
    static int32_t Count(const std::vector<DrawOp>& ops, DrawKind kind) {
        return static_cast<int32_t>(std::count_if(ops.begin(), ops.end(), [kind](const DrawOp& op) { return op.kind == kind; }));
    }
    // The node boxes' left edges, in drawing order.
    static std::vector<int32_t> BoxLefts(const std::vector<DrawOp>& ops) {
        std::vector<int32_t> lefts;
        for (const DrawOp& op : ops)
            if (op.kind == DrawKind::RoundRect && (lefts.empty() || lefts.back() != op.box.left)) lefts.push_back(op.box.left);
        return lefts;
    }
    // The newest report, notices included.
    int32_t lastNumber() {
        rept* r = env->rootgroup->findprev(nullptr, -1, -1, NOTICE_SEV, NOT_SHOWN, DIALOG_BOX);
        return r ? r->number : 0;
    }
    vnet* view = nullptr;
    CapturingDisplay capture;
};

TEST_F(NetPicturesTest, TheWholeViewIsFramedTenUnitsWiderInHundredthsOfAMillimetre) {
    rect nodes{};
    view->NodesBounds(&nodes);
    view->resolution = 144;  // two units a point: half the millimetres
    CopyPicture_vn(view, nullptr);
    ASSERT_EQ(capture.copies, 1);
    auto hmm = [](int32_t units) { return static_cast<int32_t>(std::lround(units * 2540.0 / 144)); };
    EXPECT_EQ(capture.frame.left, hmm(nodes.left - 10));
    EXPECT_EQ(capture.frame.top, hmm(nodes.top - 10));
    EXPECT_EQ(capture.frame.right, hmm(nodes.right + 10));
    EXPECT_EQ(capture.frame.bottom, hmm(nodes.bottom + 10));
    // On the 72-dot headless screen a unit at 144 an inch is half a dot.
    EXPECT_NEAR(capture.device.left, (nodes.left - 10) / 2, 1);
    EXPECT_NEAR(capture.device.right, (nodes.right + 10) / 2, 1);
    EXPECT_EQ(BoxLefts(capture.ops).size(), 3u);
    EXPECT_EQ(lastNumber(), -2290) << "the test's clipboard refuses it; the picture is freed";
}

TEST_F(NetPicturesTest, AListDrawsItsNodesWithTheLinksAmongThemAndFromPlaceholders) {
    struct Case {
        const char* name;
        std::vector<const char*> listed;
        int32_t boxes, arrows;
    };
    const Case cases[] = {
        {"B alone: no parent listed", {"B"}, 1, 0},
        {"A and B: the link A to B", {"A", "B"}, 2, 1},
        {"C: its placeholder parent's link", {"C"}, 1, 1},
        {"all three", {"A", "B", "C"}, 3, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        vnodelist list;
        for (const char* name : k.listed) list.add(V(name));
        capture.ops.clear();
        CopyPicture_vn(view, &list);
        EXPECT_EQ(static_cast<int32_t>(BoxLefts(capture.ops).size()), k.boxes);
        EXPECT_EQ(Count(capture.ops, DrawKind::Polygon), k.arrows);
        // Links come before every node.
        const auto firstbox = std::find_if(capture.ops.begin(), capture.ops.end(),
                                           [](const DrawOp& op) { return op.kind == DrawKind::RoundRect; });
        EXPECT_EQ(std::find_if(firstbox, capture.ops.end(), [](const DrawOp& op) { return op.kind == DrawKind::Polygon; }),
                  capture.ops.end());
        rect box = VNodesBounds_vn(&list, false);
        AddAttachedLinksBounds_vn(&list, &box);
        EXPECT_EQ(capture.device.left, box.left - 10);
        EXPECT_EQ(capture.device.bottom, box.bottom + 10);
        list.freearray();
    }
    view->hidelinks = true;
    vnodelist all;
    for (const char* name : {"A", "B", "C"}) all.add(V(name));
    CopyPicture_vn(view, &all);
    EXPECT_EQ(Count(capture.ops, DrawKind::Polygon), 0);
    all.freearray();
}

TEST_F(NetPicturesTest, NothingToCopyAndTheWindowDrawsAsBefore) {
    bnet* empty = ReadWithWindows("// ~->[DNET-1]->~\n\nbnet empty {\n};\n", "empty.dne");
    ASSERT_NE(empty, nullptr);
    CopyPicture_vn(empty->visnet->items[0], nullptr);
    EXPECT_EQ(lastNumber(), -2308);
    EXPECT_EQ(capture.copies, 0);
    SetDrawWindow_fc(view->Window);
    grc* own = ggrcon;
    CopyPicture_vn(view, nullptr);
    EXPECT_EQ(ggrcon, own);
    EXPECT_EQ(view->Window->grc, own);
    EXPECT_FALSE(own->drawingPicture);
}

}  // namespace
