// Where a top-level window goes: its first size from the content, its first position centred in
// the work area or restored from the registry, and its moves when the content's size changes.
#include <algorithm>
#include <cstring>

#include "host/win/registry.h"
#include "host/win/user.position.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Registry.h"
#include "sui/win/core/SystemHelpers.h"
#include "sui/win/core/Window.h"

namespace {

constexpr int32_t kMinCoordinate = -32768;
constexpr int32_t kMaxCoordinate = 32767;

void PutLe32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const uint8_t* in) {
    return uint32_t{in[0]} | uint32_t{in[1]} << 8 | uint32_t{in[2]} << 16 | uint32_t{in[3]} << 24;
}

bool InCoordinateRange(int32_t v) { return v >= kMinCoordinate && v <= kMaxCoordinate; }

// Moves a span [start, end) that lies wholly outside [areaStart, areaEnd), or is wider than it,
// back onto the area.
void FitSpan(int32_t& start, int32_t& end, int32_t areaStart, int32_t areaEnd) {
    int32_t length = end - start;
    if (areaEnd - areaStart < length) {
        start = areaStart;
        end = areaEnd;
    } else if (start >= areaEnd || end <= areaStart) {
        start = areaStart;
        end = areaStart + length;
    }
}

// A window that grew across the area's far edge moves back by the least of the growth, the
// overhang and the room before it; one that shrank while starting before the area moves in by
// the least of the shrinkage and that distance.
int32_t FollowResize(int32_t start, int32_t oldLength, int32_t newLength, int32_t areaStart, int32_t areaEnd) {
    int32_t growth = newLength - oldLength;
    int32_t end = start + newLength;
    if (growth > 0 && end > areaEnd) return -std::min({growth, end - areaEnd, std::max(start - areaStart, 0)});
    if (growth < 0 && start < areaStart) return std::min(-growth, areaStart - start);
    return 0;
}

bool SplitKey(const SuiString& key, HKEY& root, SuiString& path, SuiString& value) {
    return !key.IsEmpty() && ParseRegistryValuePath(key.c_str(), root, path, value) && root;
}

}  // namespace

Window::PositionRecord Window::EncodePosition(const RECT& rect) {
    PositionRecord record{};
    PutLe32(&record[0], kPositionMarker);
    PutLe32(&record[4], static_cast<uint32_t>(rect.left));
    PutLe32(&record[8], static_cast<uint32_t>(rect.top));
    PutLe32(&record[12], static_cast<uint32_t>(rect.right));
    PutLe32(&record[16], static_cast<uint32_t>(rect.bottom));
    return record;
}

bool Window::DecodePosition(const uint8_t* bytes, size_t size, RECT& rect) {
    if (!bytes || size != PositionRecord{}.size() || GetLe32(bytes) != kPositionMarker) return false;
    RECT decoded{static_cast<LONG>(GetLe32(bytes + 4)), static_cast<LONG>(GetLe32(bytes + 8)),
                 static_cast<LONG>(GetLe32(bytes + 12)), static_cast<LONG>(GetLe32(bytes + 16))};
    // The record is outside input: a rectangle the screen cannot hold would make giant or
    // negative windows and overflow the placement arithmetic.
    for (LONG v : {decoded.left, decoded.top, decoded.right, decoded.bottom})
        if (!InCoordinateRange(v)) return false;
    if (decoded.right <= decoded.left || decoded.bottom <= decoded.top) return false;
    rect = decoded;
    return true;
}

void Window::UpdateLayout() {
    HWND hwnd = GetHwnd();
    if (!hwnd) return;
    RECT primary{};
    GetPrimaryWorkArea(&primary);
    Measure(Size{primary.right - primary.left, primary.bottom - primary.top});
    minTrackSize_ = GetDesiredSize();
    Size size = minTrackSize_;
    Rect current = GetWindowRectOnScreen(hwnd);
    if (canResize_) {
        size.width = std::max(size.width, current.Width());
        size.height = std::max(size.height, current.Height());
    }
    RECT area{};
    GetWorkAreaForWindow(hwnd, &area);
    Rect rect;
    if (positioned_) {
        rect = Rect{current.left, current.top, current.left + size.width, current.top + size.height};
        rect.Offset(FollowResize(current.left, current.Width(), size.width, area.left, area.right),
                    FollowResize(current.top, current.Height(), size.height, area.top, area.bottom));
    } else {
        size.width = std::max(size.width, LengthToPixels(preferredWidth_));
        size.height = std::max(size.height, LengthToPixels(preferredHeight_));
        int32_t left = std::max<int32_t>(area.left, area.left + (area.right - area.left - size.width) / 2);
        int32_t top = std::max<int32_t>(area.top, area.top + (area.bottom - area.top - size.height) / 2);
        rect = Rect{left, top, left + size.width, top + size.height};
        RestorePosition(rect);
        AdjustInitialPosition(rect, area);
        rect.right = std::max(rect.right, rect.left + minTrackSize_.width);
        rect.bottom = std::max(rect.bottom, rect.top + minTrackSize_.height);
    }
    Arrange(rect);
    positioned_ = true;
}

bool Window::RestorePosition(Rect& rect) {
    HKEY root = nullptr;
    SuiString path, value;
    if (!SplitKey(positionKey_, root, path, value)) return false;
    RegistryKey key;
    if (!key.Open(root, path.c_str(), KEY_READ, false)) return false;
    uint8_t bytes[24] = {};
    DWORD type = 0, size = sizeof bytes;
    if (RegQueryValueExW(key.GetHandle(), value.c_str(), nullptr, &type, bytes, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return false;
    RECT stored{};
    if (!DecodePosition(bytes, size, stored)) return false;
    Rect placed{stored.left, stored.top, stored.left + rect.Width(), stored.top + rect.Height()};
    if (canResize_) placed = Rect{stored.left, stored.top, stored.right, stored.bottom};
    RECT area{};
    GetWorkAreaForPoint(stored.left, stored.top, &area);
    FitSpan(placed.left, placed.right, area.left, area.right);
    FitSpan(placed.top, placed.bottom, area.top, area.bottom);
    rect = placed;
    return true;
}

void Window::SavePosition() {
    HWND hwnd = GetHwnd();
    HKEY root = nullptr;
    SuiString path, value;
    if (!hwnd || !SplitKey(positionKey_, root, path, value)) return;
    Rect restored = GetRestoredWindowRect(hwnd);
    PositionRecord record = EncodePosition(RECT{restored.left, restored.top, restored.right, restored.bottom});
    WriteRegistryBinary(root, path.c_str(), value.c_str(), record.data(), static_cast<int>(record.size()));
}
