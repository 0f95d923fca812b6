#pragma once
// Rectangles and sizes of the Windows stand-in, with USER's rectangle functions.
//
// Kept from the platform: a rectangle's right and bottom edges lie outside it; a rectangle whose
// right is not above its left (or bottom not below its top) is empty; IntersectRect and
// UnionRect of empty rectangles give an empty (all-zero) rectangle and FALSE; PtInRect counts the
// left and top edges in and the right and bottom edges out.
#include <cstdint>

#include "host/win/types.h"

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct SIZE {
    LONG cx;
    LONG cy;
};
using LPSIZE = SIZE*;
using LPPOINT = POINT*;

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT to, const RECT* from);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* rect, POINT point);
BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT result, const RECT* a, const RECT* b);
// What remains of `a` without `b` when that is a rectangle; otherwise `a` itself.
BOOL SubtractRect(LPRECT result, const RECT* a, const RECT* b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);

namespace hostwin {

// The stand-in's own arithmetic for callers' coordinates, which may reach either end of the int
// range: worked out in 64 bits and cut to int.
constexpr int SaturateInt(int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}
// A coordinate, or each edge of a rectangle, cut to GDI's drawing space (±2^27), which the
// platform's drawing never leaves; sums of a few of them cannot overflow.
constexpr int ClampToGdiSpace(int v) {
    constexpr int kLimit = 1 << 27;
    return v < -kLimit ? -kLimit : v > kLimit ? kLimit : v;
}
constexpr RECT ClampToGdiSpace(const RECT& r) {
    return RECT{ClampToGdiSpace(r.left), ClampToGdiSpace(r.top), ClampToGdiSpace(r.right), ClampToGdiSpace(r.bottom)};
}
// A rectangle cut to GDI's drawing space, then moved by (dx, dy): where a logical rectangle lands
// on the device, whichever end of the int range its edges or the offset reach.
constexpr RECT OffsetInGdiSpace(const RECT& r, int dx, int dy) {
    const RECT c = ClampToGdiSpace(r);
    return RECT{SaturateInt(int64_t{c.left} + dx), SaturateInt(int64_t{c.top} + dy), SaturateInt(int64_t{c.right} + dx),
                SaturateInt(int64_t{c.bottom} + dy)};
}

}  // namespace hostwin
