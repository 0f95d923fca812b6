/*
 * A scrollable list element with one selection, holding only ListBoxItem children inside a
 * one-pixel frame beside a vertical scroll bar. The items live in an ItemList that also keeps the
 * selected index. Every selection change goes through SelectIndex, which repaints the old item,
 * scrolls the new one into view, raises the selection-changed event and notifies accessibility.
 * Measure fixes one common row size, itemSize_, from the largest item; Arrange stacks the
 * uncollapsed items at that height in unscrolled coordinates and sizes the scroll bar. Paint, hit
 * testing and mouse input then shift by the scroll position, and mouse, wheel, key and character
 * input all end in SelectIndex or the scroll bar.
 */
#include "sui/win/elements/ListBox.h"

#include <algorithm>
#include <climits>
#include <new>

#include "host/win/gdi.h"
#include "host/win/gdi.regions.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/Theme.h"
#include "sui/win/elements/ItemDrawing.h"

SUI_DEFINE_ELEMENT_TYPE(ListBox, Element, u"ListBox")

namespace {

// Names not in this table fall through to Element's properties.
const PropertyTable<ListBox>& ListBoxProperties() {
    using L = ListBox;
    static const PropertyRow<ListBox> rows[] = {
        Property<PositiveIntValue, L, &L::SetMinItemsVisible, &L::GetMinItemsVisible>(u"MinItemsVisible"),
        Property<PositiveIntValue, L, &L::SetMaxItemsVisible, &L::GetMaxItemsVisible>(u"MaxItemsVisible"),
        Property<ColorValue, L, &L::SetBorderColor, &L::GetBorderColor>(u"BorderColor"),
        Property<ColorValue, L, &L::SetDisabledBorderColor, &L::GetDisabledBorderColor>(u"DisabledBorderColor"),
        Property<ColorValue, L, &L::SetBackgroundColor, &L::GetBackgroundColor>(u"BackgroundColor"),
        Property<ColorValue, L, &L::SetHighlightedBackgroundColor, &L::GetHighlightedBackgroundColor>(u"HighlightedBackgroundColor"),
        Property<ColorValue, L, &L::SetDisabledHighlightedBackgroundColor, &L::GetDisabledHighlightedBackgroundColor>(
            u"DisabledHighlightedBackgroundColor"),
        Property<ColorValue, L, &L::SetItemSeparatorColor, &L::GetItemSeparatorColor>(u"ItemSeparatorColor"),
        Property<TextValue, L, &L::SetHighlightedBackgroundImageId, &L::GetHighlightedBackgroundImageId>(u"HighlightedBackgroundImageId"),
    };
    static const PropertyTable<ListBox> table(rows);
    return table;
}

}  // namespace

ListBox::ListBox() : scrollBar_(this, false) {
    SetIsTabStop(true);
    ParseColorValue(u"ThemeEditActiveBorder", borderColor_);
    ParseColorValue(u"ThemeEditInactiveBorder", disabledBorderColor_);
    ParseColorValue(u"SysWindow", backgroundColor_);
    ParseColorValue(u"SysHighlight", highlightColor_);
    // A transparent disabled highlight means Paint uses the normal highlight colour for disabled
    // lists too.
    ParseColorValue(u"Transparent", disabledHighlightColor_);
    ParseColorValue(u"Transparent", separatorColor_);
}

ListBox::~ListBox() {
    // The items are deleted while the list box and its scroll bar still exist; ItemList's own
    // destructor then finds the list empty.
    items_.DeleteAll();
}

Element* ListBox::Create() { return new (std::nothrow) ListBox; }

int ListBox::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ListBoxProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int ListBox::EnumeratePropertyNames(NameList& names) {
    ListBoxProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool ListBox::GetProperty(const WCHAR* name, SuiString& value) {
    return ListBoxProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

// Zero and negative values are rejected, an unchanged value does nothing, and a change requests a
// new layout.
int ListBox::SetLayoutInt(int32_t& field, int32_t value) {
    if (value <= 0) return kSuiInvalidValue;
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int ListBox::SetPaintColor(Color& field, Color value) {
    if (ColorsEqual(field, value)) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

// Transparent colours are refused here; other colours go through the usual compare-and-repaint.
int ListBox::SetOpaqueColor(Color& field, Color value) {
    if (value.IsTransparent()) return kSuiInvalidValue;
    return SetPaintColor(field, value);
}

int ListBox::SetHighlightedBackgroundImageId(const WCHAR* id) {
    // A null id is treated as the empty id, so clearing with null or with an empty string is the
    // same.
    if (highlightImageId_.Equals(id ? id : u"")) return kSuiOk;
    if (!highlightImageId_.Assign(id ? id : u"") || !highlightImage_.Set(highlightImageId_.c_str())) return kSuiOutOfMemory;
    InvalidateLayout();
    return kSuiOk;
}

BitmapRef* ListBox::HighlightImage() {
    // Without an id, or when the bitmap resolves without a handle, the result is null, and callers
    // fall back to colour fills.
    if (highlightImageId_.IsEmpty()) return nullptr;
    BitmapRef* bitmap = highlightImage_.Resolve(this);
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

// ---- Items and selection -----------------------------------------------------------------------

Element* ListBox::GetChild(int index) { return items_.At(index); }

// The cast holds because AddChild admits only ListBoxItem children.
ListBoxItem* ListBox::GetSelectedItem() const { return static_cast<ListBoxItem*>(items_.GetSelected()); }

int ListBox::AddChild(Element* child) {
    static int code = 0;
    // A null child is accepted and does nothing.
    if (!child) return kSuiOk;
    auto* item = child->As<ListBoxItem>();
    if (!item) return RegisteredSuiResultMessage(code, u"'ListBox' elements can only have 'ListBoxItem' children.");
    return InsertItemAt(item, GetChildCount()) ? kSuiOk : kSuiOutOfMemory;
}

bool ListBox::InsertItemAt(ListBoxItem* item, int index) {
    if (!item) return true;
    if (!items_.Insert(*this, item, index)) return false;
    // A collapsed item takes no room, so inserting it does not request a layout.
    if (!item->GetCollapsed()) InvalidateLayout();
    return true;
}

bool ListBox::InsertSorted(ListBoxItem* item, int (*compare)(ListBoxItem*, ListBoxItem*)) {
    int index = GetChildCount();
    for (int i = 0; i < GetChildCount(); ++i)
        if (compare(static_cast<ListBoxItem*>(items_.At(i)), item) > 0) {
            index = i;
            break;
        }
    return InsertItemAt(item, index);
}

Element* ListBox::RemoveItem(int index) {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    // The selection is cleared while the item is still in the list, so the change event sees the
    // old state consistently.
    if (index == GetSelectedIndex()) SelectIndex(-1);
    Element* item = items_.Detach(index);
    InvalidateLayout();
    Invalidate(nullptr);
    return item;
}

void ListBox::SetSelectedItem(ListBoxItem* item) {
    // An item of another list changes nothing; a null item clears the selection.
    if (std::optional<int> index = items_.SelectionIndexOf(item)) SelectIndex(*index);
}

void ListBox::SelectIndex(int index) {
    const int count = GetChildCount();
    // Out of range, only -1 goes on, and only when something is selected; for example, index 7 in
    // a list of 5 items is ignored.
    if (index < 0 || index >= count) {
        if (index != -1 || GetSelectedIndex() == -1) return;
    } else if (index == GetSelectedIndex() || !items_.IsSelectable(index)) {
        return;
    }
    // The old item is repainted before the index changes so its highlight is cleared.
    if (ListBoxItem* old = GetSelectedItem()) old->Invalidate(nullptr);
    items_.SetSelectedIndex(index);
    ListBoxItem* selected = GetSelectedItem();
    if (selected) ScrollIntoView(selected);
    RaiseListBoxSelectionChanged(this);
    NotifyAccessibleValueChange();
    if (selected) selected->Invalidate(nullptr);
    Invalidate(nullptr);
}

void ListBox::OnItemStateChanged(ListBoxItem* item) {
    // A selected item that becomes hidden or unselectable drops the selection, with the usual
    // event.
    if (item && item == GetSelectedItem() && (!item->GetVisible() || !item->IsSelectable(false))) SelectIndex(-1);
}

void ListBox::ScrollIntoView(Element* item) {
    const Rect b = item->GetBounds(), a = RowsArea();
    const int32_t p = scrollBar_.GetPosition();
    // An item taller than the rows area, or above it, is aligned to the top; one below it is
    // aligned to the bottom. Example: area 1 to 101, item 120 to 140 at position 0 gives position
    // 39.
    if (b.Height() >= a.Height() || SubtractPixels(b.top, p) < a.top)
        scrollBar_.SetPosition(SubtractPixels(b.top, a.top));
    else if (SubtractPixels(b.bottom, p) > a.bottom)
        scrollBar_.SetPosition(SubtractPixels(b.bottom, a.bottom));
}

void ListBox::MoveSelection(int steps) {
    // From nothing valid selected the first step lands on the first selectable item.
    int current = GetSelectedIndex();
    // With no valid selection, landing on the first selectable item uses up one step; for example,
    // steps 3 lands there and then moves 2 more.
    if (current < 0 || current >= GetChildCount()) {
        current = items_.FindSelectable(0, 1);
        if (current < 0) return;
        steps += steps > 0 ? -1 : 1;
        if (steps == 0) {
            SelectIndex(current);
            return;
        }
    }
    const int direction = steps > 0 ? 1 : -1;
    // Moving stops at the last selectable item in that direction; for example, Page Down of 5 with
    // only 2 selectable items below lands on the last of them.
    for (int n = steps * direction; n > 0; --n) {
        const int next = items_.FindSelectable(current + direction, direction);
        if (next < 0) break;
        current = next;
    }
    SelectIndex(current);
}

// ---- Layout and painting -----------------------------------------------------------------------

Rect ListBox::RowsArea() const {
    Rect area = GetBorderRect();
    // The rows area excludes the one-pixel frame on each side.
    area.Deflate(1, 1, 1, 1);
    area.Normalize();
    if (scrollBar_.IsShown()) {
        const Rect bar = scrollBar_.GetRect();
        // The scroll bar is on the left in right-to-left, and the area shrinks on that side
        // without passing its opposite edge.
        if (IsRightToLeft())
            area.left = std::min(area.right, bar.right);
        else
            area.right = std::max(area.left, bar.left);
    }
    return area;
}

void ListBox::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size item;
    int64_t count = 0;
    for (ItemElement* each : items_) {
        // Every item is measured, collapsed ones included, but only uncollapsed items count toward
        // the row size and the row count.
        each->Measure(available);
        if (each->GetCollapsed()) continue;
        ++count;
        item.width = std::max(item.width, each->GetDesiredSize().width);
        item.height = std::max(item.height, each->GetDesiredSize().height);
    }
    const Size font = ListFontMetrics(*this);
    // An empty list is 8 average characters wide plus 4; for example, a 7-pixel average width
    // gives 60.
    if (item.width == 0 && item.height == 0) item.width = 8 * font.width + 4;
    // Items that measure no height take the empty list's line height, so the rows divide the room.
    if (item.height == 0) item.height = font.height + 4;
    if (BitmapRef* image = HighlightImage()) {
        item.width = std::max(item.width, image->GetSize().width);
        item.height = std::max(item.height, image->GetSize().height);
    }
    itemSize_ = item;
    // The requested row count stays within MinItemsVisible and MaxItemsVisible; for example, 2
    // items with a minimum of 4 ask for 4 rows.
    count = std::min<int64_t>(std::max<int64_t>(count, minItems_), maxItems_);
    const Size room = ConstrainAvailableSize(available);
    const int64_t roomHeight = std::max(0, std::min(room.height, LengthToPixels(GetMaxHeight())));
    // Example: 20-pixel rows in 110 pixels of room fit 5 rows, then the smaller of that and the
    // count is taken, with never fewer than 1.
    const int64_t rows = std::max<int64_t>(1, std::min<int64_t>(count, roomHeight / item.height));
    // The scroll bar width and the 2 frame pixels are always reserved, whether or not the bar will
    // show.
    const int64_t width = int64_t{item.width} + GetSystemMetrics(SM_CXVSCROLL) + 2;
    const int64_t height = rows * item.height + 2;
    SetDesiredSize(ConstrainDesiredSize(Size{SaturatePixels(width), SaturatePixels(height)}));
}

void ListBox::Arrange(const Rect& rect) {
    SetBounds(rect);
    Rect area = GetBorderRect();
    area.Deflate(1, 1, 1, 1);
    area.Normalize();
    int64_t shown = 0;
    for (ItemElement* item : items_) shown += item->GetCollapsed() ? 0 : 1;
    const int64_t total = shown * itemSize_.height;
    // The scroll bar is used only when the stacked rows are taller than the area.
    const bool overflow = area.Height() < total;
    const int32_t barWidth = GetSystemMetrics(SM_CXVSCROLL);
    // The bar takes the right edge of the area but never starts left of the area's left edge.
    const int32_t barLeft = std::max(area.left, SubtractPixels(area.right, barWidth));
    Rect bar{barLeft, area.top, area.right, area.bottom};
    const bool rtl = IsRightToLeft();
    auto mirror = [&](Rect r) { return rtl ? MirroredWithin(r, area) : r; };
    bar = mirror(bar);
    // Rows end at the bar only when it is in use; they are never narrower than the common item
    // width.
    Rect span{area.left, 0, overflow ? barLeft : area.right, 0};
    span.right = std::max(span.right, AddPixels(span.left, itemSize_.width));
    int64_t top = area.top;
    for (ItemElement* item : items_) {
        // Collapsed items get a zero-height row at the current top and take no room.
        const int64_t height = item->GetCollapsed() ? 0 : itemSize_.height;
        const auto rowTop = SaturatePixels(top);
        const auto rowBottom = SaturatePixels(top + height);
        // Row rectangles are unscrolled; Paint, HitTest and ScrollIntoView add or subtract the
        // scroll position.
        item->Arrange(mirror(Rect{span.left, rowTop, span.right, rowBottom}));
        top += height;
    }
    scrollBar_.SetRect(bar);
    scrollBar_.SetLineSize(itemSize_.height);
    const auto totalPixels = SaturatePixels(total);
    // When the rows fit, both arguments are the rows' total height.
    scrollBar_.SetRangeTotal(overflow ? area.Height() : totalPixels, totalPixels);
}

void ListBox::Invalidate(const Rect* rect) {
    if (!rect) {
        Element::Invalidate(nullptr);
        return;
    }
    const Rect& bounds = GetBounds();
    // Invalidation is cut to the list's bounds, and an empty intersection invalidates nothing.
    Rect cut{std::max(rect->left, bounds.left), std::max(rect->top, bounds.top), std::min(rect->right, bounds.right),
             std::min(rect->bottom, bounds.bottom)};
    if (!cut.IsEmpty()) Element::Invalidate(&cut);
}

void ListBox::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Intersects(clip)) return;
    const Rect border = GetBorderRect();
    const bool disabled = IsEffectivelyDisabled();
    FillSolidRect(dc, border, backgroundColor_);
    DrawFrameRect(dc, border, disabled ? disabledBorderColor_ : borderColor_);
    scrollBar_.Paint(dc);
    const Rect rows = RowsArea();
    if (rows.IsEmpty()) return;
    const int32_t position = scrollBar_.GetPosition();
    // Saving the DC lets RestoreDC undo both the clip and the viewport shift after the rows are
    // drawn.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rows.left, rows.top, rows.right, rows.bottom);
    // The viewport moves up by the scroll position so items draw at their unscrolled bounds; the
    // clip moves down by the same amount into those coordinates, so a clip top of 10 at position
    // 40 becomes 50.
    OffsetViewportOrgEx(dc, 0, -position, nullptr);
    Rect shifted = clip ? *clip : rows;
    shifted.OffsetY(position);
    const bool focused = IsFocused() && ShouldShowFocusRects(GetHostHwnd());
    for (int i = 0; i < items_.Count(); ++i) {
        ItemElement* item = items_.At(i);
        Rect row = item->GetBounds();
        if (!row.Intersects(shifted)) continue;
        const bool selected = i == GetSelectedIndex();
        if (selected) {
            // Highlight priority: the image, then the disabled colour when the list is disabled
            // and that colour is not transparent, then the normal highlight colour.
            if (BitmapRef* image = HighlightImage())
                image->Draw(dc, row, kStretchNineGrid, kStretchNineGrid, 255);
            else if (disabled && !disabledHighlightColor_.IsTransparent())
                FillSolidRect(dc, row, disabledHighlightColor_);
            else
                FillSolidRect(dc, row, highlightColor_);
        }
        if (!item->GetCollapsed()) {
            item->Paint(dc, &row, selected ? 1 : 0);
            // The separator uses the row's last pixel line.
            DrawHorizontalLine(dc, row.left, SubtractPixels(row.bottom, 1), row.Width(), separatorColor_);
        }
        if (selected && focused) DrawFocusRectangle(dc, row);
    }
    RestoreDC(dc, saved);
}

Element* ListBox::HitTest(POINT point) {
    if (!Element::HitTest(point)) return nullptr;
    // Only points on the rows area test items, after shifting by the scroll position; the frame
    // and the scroll bar hit the list itself.
    if (RowsArea().Contains(point)) {
        const POINT inner{point.x, AddPixels(point.y, scrollBar_.GetPosition())};
        for (ItemElement* item : items_)
            if (Element* hit = item->HitTest(inner)) return hit;
    }
    return this;
}

void ListBox::GetAccessibleValue(SuiString& value) {
    // If copying the selected text fails, the value is left empty.
    if (!value.Assign(items_.GetSelectedText())) value.Empty();
}

// ---- State -------------------------------------------------------------------------------------

void ListBox::UpdateEffectiveVisibility(bool visible) {
    Element::UpdateEffectiveVisibility(visible);
    // The scroll bar follows the list's effective visible, disabled and collapsed states in each
    // of these three updates.
    scrollBar_.SetVisible(IsEffectivelyVisible());
}

void ListBox::UpdateEffectiveDisabled(bool disabled) {
    Element::UpdateEffectiveDisabled(disabled);
    scrollBar_.SetDisabled(IsEffectivelyDisabled());
}

void ListBox::UpdateEffectiveCollapsed(bool collapsed) {
    Element::UpdateEffectiveCollapsed(collapsed);
    scrollBar_.SetCollapsed(IsEffectivelyCollapsed());
}

void ListBox::OnHostWindowChanged() {
    // Items are given the list's new host window so they measure and paint against it.
    items_.SetHostWindow(GetHostHwnd());
}

void ListBox::OnFontChanged() {
    Element::OnFontChanged();
    // The cached font is dropped and a new layout requested so rows are measured in the new font.
    font_.Reset();
    InvalidateLayout();
}

void ListBox::OnScroll(ScrollBarEngine*) {
    // Scrolling moves native windows inside the items, repaints the whole list and refreshes the
    // cursor for the content now under it.
    RepositionNativeWindows();
    Invalidate(nullptr);
    RequestCursorUpdate();
}

// ---- Input -------------------------------------------------------------------------------------

int ListBox::ItemAtScreenPoint(POINT screenPoint) {
    for (int i = 0; i < items_.Count(); ++i) {
        ItemElement* item = items_.At(i);
        if (item->GetCollapsed()) continue;
        // The item's origin passes through the list, so a scrolled row is found where it shows.
        POINT origin{0, 0};
        // The item's origin passes through the list's scroll, so the bounds are compared in screen
        // coordinates.
        item->ClientToScreen(origin);
        Rect row = item->GetBounds();
        row.Offset(origin.x, origin.y);
        if (row.Contains(screenPoint)) return i;
    }
    return -1;
}

bool ListBox::IsOnShownRows(POINT screenPoint) {
    POINT origin{0, 0};
    ClientToScreen(origin);
    // The screen point is made relative to the list before testing it against the rows area.
    return RowsArea().Contains(POINT{SubtractPixels(screenPoint.x, origin.x), SubtractPixels(screenPoint.y, origin.y)});
}

bool ListBox::OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) {
    if (IsEffectivelyDisabled()) return Element::OnMouseDown(button, screenPoint, source);
    // The scroll bar gets the press first; a press it takes is not also a selection.
    if (scrollBar_.MouseDown(button, screenPoint)) return false;
    // Any button mask other than exactly 1 goes to Element's handling.
    if (button.mask != 1) return Element::OnMouseDown(button, screenPoint, source);
    SetFocus();
    // Only a point on the visible rows counts: rows scrolled away lie outside them.
    if (IsOnShownRows(screenPoint)) {
        const int index = ItemAtScreenPoint(screenPoint);
        if (index >= 0) SelectIndex(index);
    }
    return false;
}

bool ListBox::OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) {
    if (IsEffectivelyDisabled()) return Element::OnMouseDoubleClick(button, screenPoint, source);
    if (scrollBar_.MouseDown(button, screenPoint)) return false;
    if (button.mask != 1) return Element::OnMouseDoubleClick(button, screenPoint, source);
    SetFocus();
    // The first click has already selected the row, so a double click on a row activates the
    // selection.
    if (IsOnShownRows(screenPoint) && ItemAtScreenPoint(screenPoint) >= 0 && GetSelectedItem())
        RaiseListBoxItemActivated(this);
    return false;
}

bool ListBox::OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) {
    // The scroll bar gets the release first even when the list is disabled, which ends a drag it
    // started.
    if (scrollBar_.MouseUp(button, screenPoint)) return false;
    return Element::OnMouseUp(button, screenPoint, source);
}

bool ListBox::OnMouseWheel(int delta, POINT screenPoint, Element* source) {
    if (!scrollBar_.IsScrollable()) return Element::OnMouseWheel(delta, screenPoint, source);
    // Whole notches of 120 only, with a positive delta scrolling up; for example, -240 with
    // 20-pixel lines scrolls down by 40, while a delta of 60 scrolls nothing.
    scrollBar_.ScrollBy(MultiplyPixels(-(delta / 120), scrollBar_.GetLineSize()));
    return false;
}

bool ListBox::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    const int32_t rowHeight = std::max(1, itemSize_.height);
    // A page is one row less than the rows that fit, and at least 1; for example, a 100-pixel area
    // with 20-pixel rows moves 4.
    const int pageRows = std::max(1, RowsArea().Height() / rowHeight - 1);
    switch (key) {
    case VK_RETURN:
        if (!GetSelectedItem()) return Element::OnKeyDown(key, modifiers, source);
        RaiseListBoxItemActivated(this);
        return false;
    case VK_END:
    case VK_HOME:
        if (const int end = items_.FindEnd(key == VK_END); end >= 0) SelectIndex(end);
        return false;
    case VK_LEFT:
    // Left and Right move like Up and Down.
    case VK_UP: MoveSelection(-1); return false;
    case VK_RIGHT:
    case VK_DOWN: MoveSelection(1); return false;
    case VK_PRIOR: MoveSelection(-pageRows); return false;
    case VK_NEXT: MoveSelection(pageRows); return false;
    default: return Element::OnKeyDown(key, modifiers, source);
    }
}

bool ListBox::OnChar(WCHAR c, Element* source) {
    // Control characters below space, and any character typed into an empty list, go to Element's
    // handling.
    if (GetChildCount() == 0 || c < 0x20) return Element::OnChar(c, source);
    if (const int found = items_.FindByFirstLetter(c); found >= 0) SelectIndex(found);
    return false;
}
