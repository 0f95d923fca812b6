#pragma once
// How drop-down and list-box items without content of their own measure and paint: the icon at
// the start side, then IconTextPadding, then the text on one line, both centred vertically.
#include "sui/win/core/ItemElements.h"

void MeasureListItem(ItemElement& item, Size available);
// Flags bit 1: drawn highlighted (the text in HighlightedTextColor).
void PaintListItem(ItemElement& item, HDC dc, const Rect* clip, int flags);
// A font line's height and the average character width of the element's font (for empty lists).
Size ListFontMetrics(Element& element);
