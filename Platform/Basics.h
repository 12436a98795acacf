// Plain geometry, handles and the per-thread last error of the platform layer.
// A Rect excludes its right and bottom edges; a Handle is a slot and a generation, so a
// handle kept after its object was destroyed never names the slot's next occupant.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Point {
    int32_t x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int32_t width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool empty() const { return right <= left || bottom <= top; }
    bool intersects(const Rect& o) const {
        return !empty() && !o.empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect united(const Rect& o) const;
    Rect intersected(const Rect& o) const;
    Rect moved(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

template <class Tag>
struct Handle {
    uint32_t slot = 0; // 0 is no object
    uint32_t generation = 0;
    explicit operator bool() const { return slot != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};

using WindowId = Handle<struct WindowTag>;
using MenuId = Handle<struct MenuTag>;
using AccelId = Handle<struct AccelTag>;
using ContextId = Handle<struct ContextTag>;
using ToolbarId = Handle<struct ToolbarTag>;
using TipId = Handle<struct TipTag>;

enum class ErrorDomain : uint8_t { None, Os, Keys, Clipboard, Print, Dialog, Bus };

struct ErrorCode {
    ErrorDomain domain = ErrorDomain::None;
    int32_t value = 0;
};

void setLastError(ErrorCode code);
ErrorCode lastError();
// The text of an error as the user is shown it.
std::string errorText(ErrorCode code);

} // namespace platform
