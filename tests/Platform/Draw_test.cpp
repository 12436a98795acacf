// Mapping between logical units and pixels, and fills in device pixels.
#include "Platform/Draw.h"

#include "Platform/Window.h"
#include "support/ScopedPlatform.h"

using namespace platform;

namespace {

intptr_t quietProc(WindowId, Message&) { return 0; }

TEST(DrawTest, MappingsTurnLogicalUnitsIntoPixelsAndBack) {
    ScopedPlatform scope;
    registerWindowClass({"Quiet", quietProc, false, 0});
    WindowId w = createWindow({WindowKind::TopLevel, "Quiet", "", {}, 0, {}, 0});
    ContextId c = windowContext(w);
    EXPECT_EQ(windowContext(w), c) << "one context per window";
    struct Row {
        const char* name;
        Mapping mapping;
        Point logical, device;
    } rows[] = {
        {"pixels", {MapMode::Pixels, {5, 5}, {0, 0}, {3, 3}, {7, 7}}, {10, 20}, {5, 15}},
        {"zoom 2", {MapMode::Anisotropic, {0, 0}, {0, 0}, {100, 50}, {200, 100}}, {10, 20}, {20, 40}},
        {"zoom 2 scrolled", {MapMode::Anisotropic, {0, 0}, {-30, 0}, {100, 50}, {200, 100}}, {10, 20}, {-10, 40}},
        {"zoom 1/3 rounds", {MapMode::Anisotropic, {0, 0}, {0, 0}, {300, 300}, {100, 100}}, {5, -5}, {2, -2}},
        {"isotropic keeps units square", {MapMode::Isotropic, {0, 0}, {0, 0}, {100, 100}, {400, 200}}, {10, 10}, {20, 20}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        setMapping(c, r.mapping);
        EXPECT_EQ(toDevice(c, r.logical), r.device);
    }
    setMapping(c, {MapMode::Anisotropic, {0, 0}, {-30, 0}, {100, 50}, {200, 100}});
    EXPECT_EQ(toLogical(c, {-10, 40}), (Point{10, 20}));
    fill(c, {10, 10, 0, 0}, {1, 2, 3}); // corners in either order
    ASSERT_EQ(headless::inspect::fills().size(), 1u);
    EXPECT_EQ(headless::inspect::fills()[0].device, (Rect{-30, 0, -10, 20}));
    destroyWindow(w);
    EXPECT_FALSE(windowOfContext(c)) << "the context went with its window";
}

} // namespace
