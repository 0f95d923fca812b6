// A bitmap's opaque part as a region: each row's runs of pixels at or above an alpha threshold
// become one-pixel-high rectangles, collected in a region record that grows 100 rectangles at a
// time and is turned into a region and added to the result every 2,000 rectangles (bounding the
// record for large pictures) and at the end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/win/gdi.regions.h"
#include "sui/win/core/BitmapRef.h"

namespace {

constexpr DWORD kRectanglesPerStep = 100;
constexpr DWORD kRectanglesPerRegion = 2000;

class RegionRecord {
public:
    RegionRecord() { Reset(); }

    bool Add(const RECT& rect) {
        if (count_ == capacity_) {
            capacity_ += kRectanglesPerStep;
            bytes_.resize(sizeof(RGNDATAHEADER) + capacity_ * sizeof(RECT));
        }
        std::memcpy(bytes_.data() + sizeof(RGNDATAHEADER) + count_ * sizeof(RECT), &rect, sizeof rect);
        ++count_;
        bound_.left = std::min(bound_.left, rect.left);
        bound_.top = std::min(bound_.top, rect.top);
        bound_.right = std::max(bound_.right, rect.right);
        bound_.bottom = std::max(bound_.bottom, rect.bottom);
        return count_ < kRectanglesPerRegion;
    }

    // Adds what was collected to `result` (made on the first call); false when a region cannot be had.
    bool MergeInto(HRGN& result) {
        RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count_,
                             static_cast<DWORD>(count_ * sizeof(RECT)), count_ ? bound_ : RECT{}};
        std::memcpy(bytes_.data(), &header, sizeof header);
        HRGN made = ExtCreateRegion(nullptr, static_cast<DWORD>(bytes_.size()), reinterpret_cast<const RGNDATA*>(bytes_.data()));
        Reset();
        if (!made) return false;
        if (!result) {
            result = made;
            return true;
        }
        const bool combined = CombineRgn(result, result, made, RGN_OR) != ERROR;
        DeleteObject(made);
        return combined;
    }

private:
    void Reset() {
        count_ = 0;
        bound_ = RECT{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        if (bytes_.empty()) {
            capacity_ = kRectanglesPerStep;
            bytes_.resize(sizeof(RGNDATAHEADER) + capacity_ * sizeof(RECT));
        }
    }

    std::vector<unsigned char> bytes_;
    DWORD capacity_ = 0;
    DWORD count_ = 0;
    RECT bound_{};
};

}  // namespace

HRGN BitmapRef::CreateRegionFromAlpha(uint8_t threshold) {
    HBITMAP bitmap = GetHandle();
    DIBSECTION section{};
    if (!bitmap || GetObjectW(bitmap, sizeof section, &section) != static_cast<int>(sizeof section)) return nullptr;
    const BITMAP& b = section.dsBm;
    if (b.bmBitsPixel != 32 || !b.bmBits || b.bmWidth <= 0 || b.bmHeight <= 0) return nullptr;
    const bool bottomUp = section.dsBmih.biHeight > 0;
    RegionRecord record;
    HRGN result = nullptr;
    for (LONG y = 0; y < b.bmHeight; ++y) {
        const LONG stored = bottomUp ? b.bmHeight - 1 - y : y;
        const auto* row = static_cast<const uint8_t*>(b.bmBits) + static_cast<size_t>(stored) * static_cast<size_t>(b.bmWidthBytes);
        for (LONG x = 0; x < b.bmWidth;) {
            if (row[x * 4 + 3] < threshold) {
                ++x;
                continue;
            }
            const LONG start = x;
            while (x < b.bmWidth && row[x * 4 + 3] >= threshold) ++x;
            if (!record.Add(RECT{start, y, x, y + 1}) && !record.MergeInto(result)) {
                if (result) DeleteObject(result);
                return nullptr;
            }
        }
    }
    if (!record.MergeInto(result)) {
        if (result) DeleteObject(result);
        return nullptr;
    }
    return result;
}
