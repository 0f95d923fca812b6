// USER's rectangle functions.
#include "host/win/geometry.h"

#include <algorithm>

namespace {
// Zero or negative width or height: {5,0,5,10} is empty.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
// It answers FALSE so that callers can return it directly after zeroing.
BOOL Zero(LPRECT rect) {
    *rect = RECT{0, 0, 0, 0};
    return FALSE;
}
}  // namespace

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT to, const RECT* from) {
    if (!to || !from) return FALSE;
    *to = *from;
    return TRUE;
}

// A null rectangle counts as empty.
BOOL IsRectEmpty(const RECT* rect) { return !rect || Empty(*rect); }

BOOL EqualRect(const RECT* a, const RECT* b) {
    if (!a || !b) return FALSE;
    return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// {0,0,10,10} holds (9,9) but not (10,5).
BOOL PtInRect(const RECT* rect, POINT point) {
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    // {0,0,10,10} and {5,5,20,20} give {5,5,10,10}. Any empty input or empty overlap zeroes the
    // result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
    if (Empty(*a) || Empty(*b) || Empty(r)) return Zero(result);
    *result = r;
    return TRUE;
}

BOOL UnionRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    // An empty rectangle adds nothing to the union; the result is zeroed only when both are empty.
    if (Empty(*a) && Empty(*b)) return Zero(result);
    if (Empty(*a)) {
        *result = *b;
    } else if (Empty(*b)) {
        *result = *a;
    } else {
        *result = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                       std::max(a->bottom, b->bottom)};
    }
    return TRUE;
}

BOOL SubtractRect(LPRECT result, const RECT* a, const RECT* b) {
    if (!result || !a || !b) return FALSE;
    RECT r = *a;
    RECT cut;
    // The cut is filled only for a non-empty overlap; otherwise r stays a.
    if (IntersectRect(&cut, a, b)) {
        // Only a cut through the whole width or height leaves a rectangle.
        if (cut.left == a->left && cut.right == a->right) {
            if (cut.top == a->top) r.top = cut.bottom;
            else if (cut.bottom == a->bottom) r.bottom = cut.top;
        } else if (cut.top == a->top && cut.bottom == a->bottom) {
            if (cut.left == a->left) r.left = cut.right;
            else if (cut.right == a->right) r.right = cut.left;
        }
    }
    // When b covers a, r.top becomes a.bottom, so r is empty and the result is zeroed with FALSE.
    if (Empty(r)) return Zero(result);
    *result = r;
    return TRUE;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// A negative dx or dy shrinks the rectangle.
BOOL InflateRect(LPRECT rect, int dx, int dy) {
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}
