#pragma once
// Rectangles and sizes of the Windows stand-in, with USER's rectangle functions.
//
// Kept from the platform: a rectangle's right and bottom edges lie outside it; a rectangle whose
// right is not above its left (or bottom not below its top) is empty; IntersectRect and
// UnionRect of empty rectangles give an empty (all-zero) rectangle and FALSE; PtInRect counts the
// left and top edges in and the right and bottom edges out.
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
