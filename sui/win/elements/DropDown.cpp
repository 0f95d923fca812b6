/*
 * A drop-down element that holds DropDownItem children, draws the selected one in a box with an
 * arrow, and opens a DropDownPopupWindow on a left click, F4 or Alt with Up or Down. The pop-up is
 * a top-level window holding a VerticalPanel of DropDownPopupItem rows, one per visible item, and
 * each row paints the owner's item moved onto itself. While the list is open the drop-down holds
 * the mouse capture. TrackPoint turns pointer positions over the pop-up into highlightIndex_, and
 * a release, Enter or loss of focus commits that index through SelectIndex. Escape, capture loss
 * and changes of host window, visibility, enabling, collapsing or direction close the list through
 * CloseList, which the closing_ flag keeps from running twice at once.
 */
#include "sui/win/elements/DropDown.h"

#include <algorithm>
#include <climits>
#include <new>

#include "host/win/gdi.draw.h"
#include "host/win/gdi.h"
#include "host/win/gdi.regions.h"
#include "host/win/time.h"
#include "host/win/user.input.h"
#include "host/win/user.metrics.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiResult.h"
#include "sui/win/core/Drawing.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/OsVersion.h"
#include "sui/win/core/Theme.h"
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/ItemDrawing.h"
#include "sui/win/elements/ScrollBarEngine.h"
#include "sui/win/elements/StackPanels.h"

SUI_DEFINE_ELEMENT_TYPE(DropDown, Element, u"DropDown")
SUI_DEFINE_ELEMENT_TYPE(DropDownPopupWindow, WindowBase, u"DropDownPopupWindow")
SUI_DEFINE_ELEMENT_TYPE(DropDownPopupItem, Element, u"DropDownPopupItem")

namespace {

constexpr int kBoxFrames = 4;    // normal, hot, pressed, disabled
constexpr int kArrowFrames = 8;  // normal, hot, pressed, disabled; each left to right, then mirrored
// Each step sleeps 10 ms, so the slide open takes at least 100 ms.
constexpr int kAnimationSteps = 10;

// The rows and the table are built on the first call and shared by every drop-down. A name not in
// the table falls through to Element by way of the lambdas in SetProperty and GetProperty.
const PropertyTable<DropDown>& DropDownProperties() {
    using D = DropDown;
    static const PropertyRow<DropDown> rows[] = {
        Property<ColorValue, D, &D::SetBorderColor, &D::GetBorderColor>(u"BorderColor"),
        Property<ColorValue, D, &D::SetBackgroundColor, &D::GetBackgroundColor>(u"BackgroundColor"),
        Property<ColorValue, D, &D::SetHighlightedBackgroundColor, &D::GetHighlightedBackgroundColor>(u"HighlightedBackgroundColor"),
        Property<TextValue, D, &D::SetHighlightedBackgroundImageId, &D::GetHighlightedBackgroundImageId>(u"HighlightedBackgroundImageId"),
        Property<TextValue, D, &D::SetDropDownImageId, &D::GetDropDownImageId>(u"DropDownImageId"),
        Property<TextValue, D, &D::SetDropDownArrowImageId, &D::GetDropDownArrowImageId>(u"DropDownArrowImageId"),
        Property<LengthValue, D, &D::SetInnerPaddingLeft, &D::GetInnerPaddingLeft>(u"InnerPaddingLeft"),
        Property<LengthValue, D, &D::SetInnerPaddingTop, &D::GetInnerPaddingTop>(u"InnerPaddingTop"),
        Property<LengthValue, D, &D::SetInnerPaddingRight, &D::GetInnerPaddingRight>(u"InnerPaddingRight"),
        Property<LengthValue, D, &D::SetInnerPaddingBottom, &D::GetInnerPaddingBottom>(u"InnerPaddingBottom"),
    };
    static const PropertyTable<DropDown> table(rows);
    return table;
}

// Zero while the pop-up class is unregistered. The class is shared by all drop-downs.
ATOM g_popupClass = 0;

// Puts the slot back to zero, so a later DropDownPopupWindowClass call registers the class again.
void UnregisterPopupClass(void* slot) {
    auto* atom = static_cast<ATOM*>(slot);
    if (*atom) UnregisterClassAtom(*atom);
    *atom = 0;
}

// WM_CREATE binds the window to its object before anything else. After that, a message goes to the
// bound WindowBase only while that object still names this handle, and anything it leaves
// unhandled, or that arrives once the destructor has cleared the binding, goes to DefWindowProcW.
LRESULT CALLBACK DropDownPopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        BindCreatedWindow(hwnd, lParam);
        return 0;
    }
    auto* element = static_cast<Element*>(GetObjectFromHwnd(hwnd));
    WindowBase* window = element ? element->As<WindowBase>() : nullptr;
    if (window && window->GetHwnd() == hwnd) {
        bool handled = false;
        const LRESULT result = window->HandleMessage(message, wParam, lParam, handled);
        if (handled) return result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

// Registers on the first call. A failed registration leaves zero, so the next call tries again,
// and the shutdown callback is added only after a success.
ATOM DropDownPopupWindowClass() {
    if (!g_popupClass) {
        g_popupClass = RegisterUiWindowClass(u"__Sui_WndClass_DropDownPopupWndClass", &DropDownPopupProc, CS_PARENTDC);
        if (g_popupClass) SuiAddShutdownCallback(&UnregisterPopupClass, &g_popupClass);
    }
    return g_popupClass;
}

// ---- DropDown: properties ----------------------------------------------------------------------

DropDown::DropDown() {
    // The default colours come from named colour values, which the same setters later replace.
    SetIsTabStop(true);
    ParseColorValue(u"ThemeDropDownActiveBorder", borderColor_);
    ParseColorValue(u"SysWindow", backgroundColor_);
    ParseColorValue(u"SysHighlight", highlightColor_);
}

DropDown::~DropDown() {
    // Set first, so any CloseList reached while the pop-up and the items are deleted returns at
    // once.
    closing_ = true;
    delete popup_;
    popup_ = nullptr;
    items_.DeleteAll();
}

Element* DropDown::Create() { return new (std::nothrow) DropDown; }

int DropDown::SetProperty(const WCHAR* name, const WCHAR* value) {
    return DropDownProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int DropDown::EnumeratePropertyNames(NameList& names) {
    DropDownProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool DropDown::GetProperty(const WCHAR* name, SuiString& value) {
    return DropDownProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int DropDown::SetBorderColor(Color c) {
    // A transparent border is refused. An equal colour returns kSuiOk without a repaint.
    if (c.IsTransparent()) return kSuiInvalidValue;
    return SetPaintColor(borderColor_, c);
}

int DropDown::SetPaintColor(Color& field, Color value) {
    if (ColorsEqual(field, value)) return kSuiOk;
    field = value;
    Invalidate(nullptr);
    return kSuiOk;
}

int DropDown::SetLayoutLength(Length& field, Length value) {
    if (field == value) return kSuiOk;
    field = value;
    InvalidateLayout();
    return kSuiOk;
}

int DropDown::SetImage(ImageReference& image, const WCHAR* id) {
    // A null id counts as empty text. Unchanged text returns before any layout pass.
    if (SuiString(image.GetText()).Equals(id ? id : u"")) return kSuiOk;
    if (!image.Set(id ? id : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    return kSuiOk;
}

BitmapRef* DropDown::Bitmap(int index) {
    // images_ holds the highlight image at 0, the box at 1 and the arrow at 2. Empty text means no
    // image without resolving it. A resolved bitmap with no handle also counts as none, so
    // painting falls back to the theme or to plain drawing.
    if (!*images_[index].GetText()) return nullptr;
    BitmapRef* bitmap = images_[index].Resolve(this);
    return bitmap && bitmap->GetHandle() ? bitmap : nullptr;
}

BitmapRef* DropDown::HighlightImage() { return Bitmap(0); }

// ---- Items and selection -----------------------------------------------------------------------

Element* DropDown::GetChild(int index) { return items_.At(index); }

DropDownItem* DropDown::GetSelectedItem() const { return static_cast<DropDownItem*>(items_.GetSelected()); }

int DropDown::AddChild(Element* child) {
    static int code = 0;
    if (!child) return kSuiOk;
    auto* item = child->As<DropDownItem>();
    // A null child is accepted and does nothing. Any child that is not a DropDownItem is refused
    // with a registered message result.
    if (!item) return RegisteredSuiResultMessage(code, u"'DropDown' elements can only have 'DropDownItem' children.");
    return AddItem(item) ? kSuiOk : kSuiOutOfMemory;
}

bool DropDown::AddItem(DropDownItem* item) {
    if (!item) return true;
    // The open pop-up was built from the item list as it was before this call, so it is closed
    // before the list changes. Layout is invalidated only when the new item can take space.
    CloseList();
    if (!items_.Insert(*this, item, items_.Count())) return false;
    if (item->GetVisible() && !item->GetCollapsed()) InvalidateLayout();
    return true;
}

Element* DropDown::RemoveItem(int index) {
    // An index out of range returns null and changes nothing. The selection is cleared before the
    // item is detached, so it never names a removed item, and the detached element goes back to
    // the caller.
    if (index < 0 || index >= GetChildCount()) return nullptr;
    CloseList();
    if (index == GetSelectedIndex()) SelectIndex(-1);
    Element* item = items_.Detach(index);
    InvalidateLayout();
    Invalidate(nullptr);
    return item;
}

void DropDown::SetSelectedItem(DropDownItem* item) {
    if (std::optional<int> index = items_.SelectionIndexOf(item)) SelectIndex(*index);
}

void DropDown::SelectIndex(int index) {
    // Every call clears the highlight. -1 clears the selection only when there was one, other
    // out-of-range indexes change nothing, and an in-range index must differ from the selection
    // and be selectable. Example: with item 2 selected and row 4 highlighted, SelectIndex(2)
    // raises no event but still repaints, because a highlight was cleared.
    const int previousHighlight = highlightIndex_;
    highlightIndex_ = -1;
    bool changed = false;
    if (index < 0 || index >= GetChildCount()) {
        if (index == -1 && GetSelectedIndex() != -1) {
            items_.SetSelectedIndex(-1);
            changed = true;
        }
    } else if (index != GetSelectedIndex() && items_.IsSelectable(index)) {
        items_.SetSelectedIndex(index);
        changed = true;
    }
    if (changed) {
        RaiseDropDownSelectionChanged(this);
        NotifyAccessibleValueChange();
    }
    if (changed || previousHighlight >= 0) Invalidate(nullptr);
}

void DropDown::SelectNeighbour(int step) {
    const int current = CurrentIndex();
    // With no current index the search starts at the first item going forward. Otherwise it starts
    // one step away in the step's direction, and a negative result leaves the selection as it was.
    const int target = current < 0 ? items_.FindSelectable(0, 1) : items_.FindSelectable(current + step, step);
    if (target >= 0) SelectIndex(target);
}

void DropDown::OnItemStateChanged(DropDownItem* item) {
    // A selected item that stops being selectable takes the selection down with it.
    if (item && item == GetSelectedItem() && !item->IsSelectable(true)) SelectIndex(-1);
}

void DropDown::OnItemLookChanged(DropDownItem* item) {
    if (item && item == GetSelectedItem()) CloseList();
}

// ---- Layout and painting -----------------------------------------------------------------------

Size DropDown::ArrowSize() {
    // With an arrow image, one of its eight frames gives the size. Otherwise a default from
    // lengths is used, replaced by the theme's part size when themes are active. On Vista or later
    // that is part 7 in right-to-left and 6 otherwise, at least 20 × 21. Before that it is part 1
    // plus 1 × 2.
    if (BitmapRef* arrow = Bitmap(2)) {
        const Size size = arrow->GetSize();
        return Size{size.width / kArrowFrames, size.height};
    }
    Size size{LengthToPixels(17) + 2, LengthToPixels(9) + 4};
    ThemeHandle theme;
    if (AreThemesActive() && theme.Open(GetHostHwnd(), u"COMBOBOX")) {
        MeasuringDc dc(GetHostHwnd());
        SIZE part{};
        const int partId = IsVistaOrLater() ? (IsRightToLeft() ? 7 : 6) : 1;
        if (SUCCEEDED(theme.GetPartSize(dc.Get(), partId, 1, nullptr, TS_TRUE, &part))) {
            size = IsVistaOrLater() ? Size{std::max<int32_t>(part.cx, 20), std::max<int32_t>(part.cy, 21)}
                                    : Size{part.cx + 1, part.cy + 2};
        }
    }
    return size;
}

Rect DropDown::ArrowRect() {
    const Rect border = GetBorderRect();
    // The arrow never grows wider than the box. A very narrow box is then all arrow, and the text
    // and content rectangles shrink to nothing.
    const int32_t width = std::min(ArrowSize().width, border.Width());
    Rect arrow{border.right - width, border.top, border.right, border.bottom};
    return IsRightToLeft() ? MirroredWithin(arrow, border) : arrow;
}

Rect DropDown::TextRect() {
    const Rect border = GetBorderRect();
    Rect text{border.left, border.top, border.right - std::min(ArrowSize().width, border.Width()), border.bottom};
    text.Deflate(LengthToPixels(padding_[0]), LengthToPixels(padding_[1]), LengthToPixels(padding_[2]), LengthToPixels(padding_[3]));
    // Normalize follows the deflate because padding wider than the space would leave left beyond
    // right.
    text.Normalize();
    return IsRightToLeft() ? MirroredWithin(text, border) : text;
}

Rect DropDown::GetContentRect() {
    const Rect border = GetBorderRect();
    Rect content{border.left, border.top, border.right - std::min(ArrowSize().width, border.Width()), border.bottom};
    // The content sits 2 pixels further in on each side and 1 pixel further in at the top and
    // bottom than the text rectangle, the margin that Measure adds back as 4 and 2.
    content.Deflate(AddPixels(LengthToPixels(padding_[0]), 2), AddPixels(LengthToPixels(padding_[1]), 1),
                    AddPixels(LengthToPixels(padding_[2]), 2), AddPixels(LengthToPixels(padding_[3]), 1));
    content.Normalize();
    return IsRightToLeft() ? MirroredWithin(content, border) : content;
}

void DropDown::Measure(Size available) {
    if (MeasureCollapsed()) return;
    Size largest;
    // Every item is measured, hidden ones too, but only visible and uncollapsed items count toward
    // the largest size. With none counted, the size becomes eight average characters by one line.
    for (ItemElement* item : items_) {
        item->Measure(available);
        if (!item->GetVisible() || item->GetCollapsed()) continue;
        largest.width = std::max(largest.width, item->GetDesiredSize().width);
        largest.height = std::max(largest.height, item->GetDesiredSize().height);
    }
    if (largest.width == 0 && largest.height == 0) {
        const Size font = ListFontMetrics(*this);
        largest = Size{8 * font.width, font.height};
    }
    if (BitmapRef* image = HighlightImage()) {
        largest.width = std::max(largest.width, image->GetSize().width);
        largest.height = std::max(largest.height, image->GetSize().height);
    }
    maxItemSize_ = largest;
    const Size arrow = ArrowSize();
    // Example: a largest item of 60 × 16, no padding and an arrow of 20 × 21 give a width of 60 +
    // 4 + 20 = 84 and a height of 18, raised to 21 by the arrow. The sums are 64-bit and saturate,
    // so large paddings cannot wrap.
    int64_t width = int64_t{largest.width} + 4 + LengthToPixels(padding_[0]) + LengthToPixels(padding_[2]) + arrow.width;
    int64_t height = int64_t{largest.height} + 2 + LengthToPixels(padding_[1]) + LengthToPixels(padding_[3]);
    height = std::max<int64_t>(height, arrow.height);
    if (BitmapRef* box = Bitmap(1)) {
        width = std::max<int64_t>(width, box->GetSize().width / kBoxFrames);
        height = std::max<int64_t>(height, box->GetSize().height);
    }
    SetDesiredSize(ConstrainDesiredSize(Size{SaturatePixels(width), SaturatePixels(height)}));
}

void DropDown::Arrange(const Rect& rect) {
    SetBounds(rect);
    const Rect content = GetContentRect();
    // All items are placed at the same spot, maxItemSize_ wide, each centred on the tallest
    // height. Example: content top 10, tallest 20 and an item 14 high give a top of 13. In
    // right-to-left the place is aligned to the right edge instead.
    for (ItemElement* item : items_) {
        const Size desired = item->GetDesiredSize();
        const int32_t top = AddPixels(content.top, SubtractPixels(maxItemSize_.height, desired.height) / 2);
        Rect place{content.left, top, AddPixels(content.left, maxItemSize_.width), AddPixels(top, desired.height)};
        if (IsRightToLeft()) place = Rect{SubtractPixels(content.right, maxItemSize_.width), top, content.right, place.bottom};
        item->Arrange(place);
    }
}

void DropDown::Invalidate(const Rect* rect) {
    Element::Invalidate(rect);
    // The open pop-up is repainted as well, so selection and highlight changes show in both.
    if (popup_) popup_->Invalidate(nullptr);
}

Element* DropDown::HitTest(POINT point) {
    Element* hit = Element::HitTest(point);
    if (!hit) return nullptr;
    // Over the content rectangle, an element inside the selected item wins, so that item's own
    // parts get the mouse. Elsewhere the drop-down itself is the target.
    if (GetContentRect().Contains(point))
        if (DropDownItem* item = GetSelectedItem())
            if (Element* inner = item->HitTest(point)) return inner;
    return hit;
}

void DropDown::Paint(HDC dc, const Rect* clip, int) {
    if (!IsEffectivelyVisible() || IsEffectivelyCollapsed() || !GetBounds().Intersects(clip)) return;
    const Rect border = GetBorderRect();
    const bool disabled = IsEffectivelyDisabled();
    // The state, 1 to 4, is both the theme state and the image frame. Example: pressed with a box
    // image 400 wide gives frames 100 wide and draws source x 200 to 300.
    const int state = disabled ? 4 : pressed_ ? 3 : hot_ ? 2 : 1;
    BitmapRef* boxImage = Bitmap(1);
    BitmapRef* arrowImage = Bitmap(2);
    ThemeHandle theme;
    // The theme is opened only when the two images are not both present.
    const bool themed = !(boxImage && arrowImage) && AreThemesActive() && theme.Open(GetHostHwnd(), u"COMBOBOX");
    RECT box = ToRECT(border);
    if (boxImage) {
        const Size size = boxImage->GetSize();
        const int frameWidth = size.width / kBoxFrames;
        boxImage->DrawPart(dc, border, Rect{(state - 1) * frameWidth, 0, state * frameWidth, size.height}, kStretchNineGrid,
                           kStretchNineGrid, 255);
    } else if (!themed || FAILED(theme.DrawBackground(dc, 4, state, &box, nullptr))) {
        FillSolidRect(dc, border, backgroundColor_);
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
    }
    const Rect arrow = ArrowRect();
    if (arrowImage) {
        const Size size = arrowImage->GetSize();
        const int frameWidth = size.width / kArrowFrames;
        // Two frames per state, normal direction then mirrored. Example: pressed in right-to-left
        // gives frame (3 - 1) × 2 + 1 = 5.
        const int frame = (state - 1) * 2 + (IsRightToLeft() ? 1 : 0);
        arrowImage->DrawPart(dc, arrow, Rect{frame * frameWidth, 0, (frame + 1) * frameWidth, size.height}, kStretchCenter,
                             kStretchCenter, 255);
    } else {
        bool drawn = false;
        if (themed) {
            Rect part = arrow;
            if (!IsVistaOrLater()) part.Deflate(0, 1, 1, 1);
            RECT partRect = ToRECT(part);
            const int partId = IsVistaOrLater() ? (IsRightToLeft() ? 7 : 6) : 1;
            drawn = SUCCEEDED(theme.DrawBackground(dc, partId, state, &partRect, nullptr));
        }
        // The classic arrow is drawn 2 pixels inside the top, right and bottom of its area.
        if (!drawn) {
            Rect part = arrow;
            part.Deflate(0, 2, 2, 2);
            part.Normalize();
            RECT partRect = ToRECT(part);
            DrawFrameControl(dc, &partRect, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (disabled ? DFCS_INACTIVE : pressed_ ? DFCS_PUSHED : 0));
        }
    }
    const Rect text = TextRect();
    // The focused look shows only while the list is closed. The highlight fill is used only
    // without images and when unthemed or before Vista, and the selected item is then painted with
    // flag 1, clipped to the content by the saved DC.
    const bool focused = IsFocused() && !popup_;
    bool highlighted = false;
    if (focused && !boxImage && !arrowImage && (!themed || !IsVistaOrLater())) {
        FillSolidRect(dc, text, highlightColor_);
        highlighted = true;
    }
    if (DropDownItem* item = GetSelectedItem()) {
        const Rect content = GetContentRect();
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, content.left, content.top, content.right, content.bottom);
        item->Paint(dc, &content, highlighted ? 1 : 0);
        RestoreDC(dc, saved);
    }
    if (focused && ShouldShowFocusRects(GetHostHwnd())) DrawFocusRectangle(dc, text);
}

void DropDown::GetAccessibleName(SuiString& name) {
    name.Empty();
    Element* parent = GetParent();
    if (!parent) return;
    // The name comes from the nearest earlier sibling with role 41 only. Without such a sibling it
    // stays empty.
    for (int i = parent->IndexOfChild(this) - 1; i >= 0; --i) {
        Element* sibling = parent->GetChild(i);
        if (!sibling || !sibling->IsAccessibleObject() || sibling->GetAccessibleRole() != 41) continue;  // static text
        SuiString label;
        sibling->GetAccessibleName(label);
        // A label's access-key marks are not part of the name.
        for (const WCHAR* text = label.c_str(); *text; ++text) {
            // An ampersand is dropped and the character after it kept, so "&Size" becomes "Size"
            // and "A&&B" becomes "A&B". A trailing lone ampersand stays.
            if (*text == u'&' && text[1]) ++text;
            name.Append(text, 1);
        }
        return;
    }
}

void DropDown::GetAccessibleValue(SuiString& value) {
    // If the text cannot be assigned, the value is left empty.
    if (!value.Assign(items_.GetSelectedText())) value.Empty();
}

int DropDown::GetAccessibleState() {
    int state = Element::GetAccessibleState();
    if (pressed_) state |= 0x8;  // pressed
    return state;
}

// ---- State -------------------------------------------------------------------------------------

void DropDown::OnHostWindowChanged() {
    // Each of these state changes closes the list first, because the pop-up's owner window, size,
    // position and direction were taken from the state that is changing.
    CloseList();
    items_.SetHostWindow(GetHostHwnd());
}

void DropDown::UpdateEffectiveVisibility(bool visible) {
    CloseList();
    Element::UpdateEffectiveVisibility(visible);
}

void DropDown::UpdateEffectiveDisabled(bool disabled) {
    CloseList();
    Element::UpdateEffectiveDisabled(disabled);
}

void DropDown::UpdateEffectiveCollapsed(bool collapsed) {
    CloseList();
    Element::UpdateEffectiveCollapsed(collapsed);
}

void DropDown::UpdateEffectiveRightToLeft(bool rightToLeft) {
    CloseList();
    Element::UpdateEffectiveRightToLeft(rightToLeft);
}

// ---- Opening and closing -----------------------------------------------------------------------

void DropDown::OpenList() {
    if (popup_) return;
    int shown = 0;
    // Only visible and uncollapsed items get rows. With none, or without a host window, CloseList
    // still runs so that any capture left over is released.
    for (ItemElement* item : items_) shown += item->GetVisible() && !item->GetCollapsed() ? 1 : 0;
    if (shown == 0 || !GetHostHwnd()) {
        CloseList();
        return;
    }
    auto* popup = new (std::nothrow) DropDownPopupWindow(this);
    if (!popup) return;
    if (!popup->Build()) {
        // Without its window the drop-down keeps working closed.
        delete popup;
        return;
    }
    popup_ = popup;
    // Capture is taken before showing, so moves and the release outside the pop-up still reach the
    // drop-down.
    SetCapture();
    ShowPopup();
}

void DropDown::CloseList() {
    if (closing_) return;
    closing_ = true;
    // popup_ is cleared before the delete, so anything reached during the deletion sees the list
    // closed. Capture is released even when no pop-up was open.
    if (popup_) {
        highlightIndex_ = -1;
        DropDownPopupWindow* popup = popup_;
        popup_ = nullptr;
        delete popup;
        popupCoversBox_ = false;
        Invalidate(nullptr);
    }
    if (HasCapture()) ReleaseCapture();
    closing_ = false;
}

void DropDown::CommitAndClose() {
    // Commits the highlight, or the selection when nothing is highlighted, then closes.
    // SelectIndex clears the highlight before CloseList runs.
    const int current = CurrentIndex();
    SelectIndex(current);
    CloseList();
}

void DropDown::ShowPopup() {
    HWND window = popup_->GetHwnd();
    RECT primary{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
    // The pop-up is measured against the primary work area but placed within the work area of the
    // monitor nearest the box.
    popup_->Measure(Size{primary.right - primary.left, primary.bottom - primary.top});
    const Size size = popup_->GetDesiredSize();
    const int32_t w = size.width, h = size.height;
    const Rect box = GetScreenBorderRect();
    // The work area of the monitor that holds the drop-down.
    RECT boxRect = ToRECT(box);
    RECT work = primary;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (HMONITOR handle = MonitorFromRect(&boxRect, MONITOR_DEFAULTTONEAREST); handle && GetMonitorInfoW(handle, &monitor))
        work = monitor.rcWork;
    BOOL animate = TRUE;
    // Earlier systems always slide. Later ones slide only when menu animation is on.
    if (IsWin2000OrLater()) {
        animate = FALSE;
        SystemParametersInfoW(SPI_GETMENUANIMATION, 0, &animate, 0);
    }
    const int32_t x = IsRightToLeft() ? box.right - w : box.left;
    int32_t y = box.bottom;
    bool above = false;
    // Example: a box whose bottom is at 700, a pop-up 200 high and a work area ending at 768 give
    // 900 > 768, so the pop-up goes above the box. If it does not fit there either, it is pinned
    // to the top without sliding and may then cover the box.
    if (work.bottom < int64_t{y} + h) {
        y = box.top - h;
        above = true;
        if (y < work.top) {
            y = work.top;
            animate = FALSE;
        }
    }
    // OnMouseUp reads this flag so that the release of the opening click cannot commit when the
    // pop-up lies under the pointer.
    popupCoversBox_ = Rect{x, y, x + w, y + h}.Intersects(box);
    SetWindowPos(window, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    popup_->ArrangeContent();
    if (animate && h > 0 && w > 0) {
        // Slide open: the rows below the box grow from its edge downwards (above it, upwards from
        // the box), drawn from one picture of the content.
        HDC screen = GetDC(nullptr);
        MemoryDC memory;
        if (screen && memory.Create()) {
            GdiObjectHolder bitmap(CreateCompatibleBitmap(screen, w, h));
            if (bitmap.Get()) {
                SelectObjectScope select(memory.Get(), bitmap.Get());
                popup_->Paint(memory.Get(), nullptr, 0);
                // The content is painted once into memory. Below the box each step shows the
                // picture's bottom rows, so it appears to slide down; above the box the window top
                // moves up and the top rows are shown. Example: h 200 at step 3 shows 60 rows.
                // popup_ is checked after every sleep, and once it is null the slide stops and the
                // function returns.
                for (int step = 1; step <= kAnimationSteps; ++step) {
                    Sleep(10);
                    if (!popup_) break;
                    const int32_t shown = ScrollMulDiv(h, step, kAnimationSteps);
                    const int32_t top = above ? y + h - shown : y;
                    SetWindowPos(window, HWND_TOPMOST, x, top, w, shown, SWP_NOACTIVATE | SWP_SHOWWINDOW);
                    if (HDC dc = GetDC(window)) {
                        BitBlt(dc, 0, 0, w, shown, memory.Get(), 0, above ? 0 : h - shown, SRCCOPY);
                        ReleaseDC(window, dc);
                    }
                    // Validating keeps the pop-up's own painting from drawing over the copied rows
                    // during the slide.
                    ValidateRect(window, nullptr);
                }
            }
        }
        if (screen) ReleaseDC(nullptr, screen);
        if (!popup_) return;
        // After the slide the full rectangle is set again, then the window is shown without
        // activation and repainted for real.
        SetWindowPos(window, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    }
    ShowWindow(window, SW_SHOWNA);
    popup_->Invalidate(nullptr);
}

bool DropDown::TrackPoint(POINT screenPoint) {
    // Returns whether the point is over the pop-up window. A repeated point returns before any hit
    // test. Otherwise the first DropDownPopupItem above the hit element sets the highlight, when
    // its item is selectable and differs from the current highlight.
    if (!popup_) return false;
    HWND window = popup_->GetHwnd();
    const bool inside = window && WindowFromPoint(screenPoint) == window;
    if (screenPoint == popup_->lastPoint) return inside;
    popup_->lastPoint = screenPoint;
    if (!inside) return false;
    POINT client = screenPoint;
    ScreenToClient(window, &client);
    for (Element* e = popup_->HitTestContent(client); e; e = e->GetParent()) {
        if (auto* row = e->As<DropDownPopupItem>()) {
            const int index = row->GetIndex();
            if (items_.IsSelectable(index) && index != highlightIndex_) {
                highlightIndex_ = index;
                popup_->Invalidate(nullptr);
            }
            break;
        }
    }
    return true;
}

// ---- Input -------------------------------------------------------------------------------------

void DropDown::OnMouseEnter() {
    if (IsEffectivelyDisabled()) return;
    hot_ = true;
    Invalidate(nullptr);
}

void DropDown::OnMouseLeave() {
    hot_ = false;
    Invalidate(nullptr);
}

void DropDown::OnMouseMove(POINT screenPoint, Element*) {
    if (popup_) TrackPoint(screenPoint);
}

bool DropDown::OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) {
    // Only the left button of an enabled drop-down is handled here, and returning false stops the
    // event. With the list open, a click outside it closes the list, and a click inside clears
    // popupCoversBox_ so the next release commits.
    if (IsEffectivelyDisabled() || button.mask != 1) return Element::OnMouseDown(button, screenPoint, source);
    SetFocus();
    if (popup_) {
        popupCoversBox_ = false;
        if (!TrackPoint(screenPoint)) CloseList();
        return false;
    }
    pressed_ = true;
    Invalidate(nullptr);
    // The pressed look is painted at once, because opening can block while the pop-up slides.
    if (HWND window = GetHostHwnd()) UpdateWindow(window);
    OpenList();
    return false;
}

bool DropDown::OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) {
    if (IsEffectivelyDisabled() || button.mask != 1) return Element::OnMouseUp(button, screenPoint, source);
    if (pressed_) {
        pressed_ = false;
        Invalidate(nullptr);
    }
    // Commits only a release over the pop-up. When the pop-up covers the box, the release that
    // ends the opening click is ignored.
    if (popup_ && !popupCoversBox_ && TrackPoint(screenPoint)) CommitAndClose();
    return false;
}

void DropDown::OnCaptureLost() {
    // Losing capture ends the press and closes the list without committing.
    pressed_ = false;
    CloseList();
    Invalidate(nullptr);
}

void DropDown::OnLostFocus() {
    // Losing focus commits the highlighted row instead of dropping it.
    if (popup_) CommitAndClose();
    Invalidate(nullptr);
}

bool DropDown::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    switch (key) {
    // Enter and Escape act only while the list is open. Otherwise they go on up the tree.
    case VK_RETURN:
        if (!popup_) return Element::OnKeyDown(key, modifiers, source);
        CommitAndClose();
        return false;
    case VK_ESCAPE:
        if (!popup_) return Element::OnKeyDown(key, modifiers, source);
        CloseList();
        return false;
    case VK_F4:
        if (popup_)
            CloseList();
        else
            OpenList();
        return false;
    case VK_END:
    case VK_HOME:
        // Home and End select the first or last selectable item at once, even while the list is
        // closed.
        if (const int end = items_.FindEnd(key == VK_END); end >= 0) SelectIndex(end);
        return false;
    case VK_LEFT:
    // Arrow keys change the selection directly, open or closed, with Left working as Up and Right
    // as Down.
    case VK_UP: SelectNeighbour(-1); return false;
    case VK_RIGHT:
    case VK_DOWN: SelectNeighbour(1); return false;
    default: return Element::OnKeyDown(key, modifiers, source);
    }
}

bool DropDown::OnSysKeyDown(UINT key, ModifierKeys, Element*) {
    if (key == VK_UP || key == VK_DOWN) {
        if (popup_)
            CloseList();
        else
            OpenList();
    }
    // System keys go no further up the tree.
    return false;
}

bool DropDown::OnChar(WCHAR c, Element* source) {
    // Control characters below 0x20, and any key on an empty list, go to Element. Other characters
    // select the item that FindByFirstLetter returns.
    if (GetChildCount() == 0 || c < 0x20) return Element::OnChar(c, source);
    if (const int found = items_.FindByFirstLetter(c); found >= 0) SelectIndex(found);
    return false;
}

// ---- The pop-up --------------------------------------------------------------------------------

DropDownPopupWindow::DropDownPopupWindow(DropDown* owner) : owner_(owner) {}

DropDownPopupWindow::~DropDownPopupWindow() {
    // The window is unbound before it is destroyed, so late messages reach DefWindowProcW instead
    // of this object.
    if (HWND hwnd = GetHwnd()) {
        SetObjectForHwnd(hwnd, nullptr);
        SetOwningElement(hwnd, nullptr);
    }
    SetHostWindow(nullptr);
    Handle().Destroy();
}

bool DropDownPopupWindow::Build() {
    const ATOM atom = DropDownPopupWindowClass();
    if (!atom) return false;
    // On Win9x the window is made without WS_EX_TOPMOST. ShowPopup still places it topmost by
    // SetWindowPos.
    const DWORD exStyle = IsWin9x() ? WS_EX_TOOLWINDOW : (WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
    // The drop-down's host window owns the pop-up. A failure after the window exists leaves it to
    // this object's destructor.
    if (!Handle().Create(atom, u"", owner_->GetHostHwnd(), nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, exStyle,
                         static_cast<Element*>(this)))
        return false;
    SetHostWindow(GetHwnd());
    auto* list = new (std::nothrow) VerticalPanel;
    if (!list) return false;
    list->SetBackgroundColor(owner_->GetBackgroundColor());
    list->SetBorderColor(owner_->GetBorderColor());
    list->SetInnerPaddingLeft(1);
    list->SetInnerPaddingTop(1);
    list->SetInnerPaddingRight(1);
    list->SetInnerPaddingBottom(1);
    list->SetLayoutDirection(owner_->IsRightToLeft() ? 2 : 1);
    // The list takes the owner's colours and a 1-pixel inner padding, and is never narrower than
    // the box.
    list->SetMinWidth(owner_->GetBorderRect().Width());
    if (AddChild(list) != kSuiOk) {
        delete list;
        return false;
    }
    // Each row keeps its item's index in the owner, which TrackPoint and painting use. A row that
    // cannot be made or added is skipped and the list is shorter. Only failing to add the panel
    // fails Build.
    for (int i = 0; i < owner_->GetChildCount(); ++i) {
        Element* item = owner_->GetChild(i);
        if (!item->GetVisible() || item->GetCollapsed()) continue;
        auto* row = new (std::nothrow) DropDownPopupItem(owner_, i);
        if (!row) continue;
        row->SetFillHorizontal(true);
        row->SetPaddingLeft(2);
        row->SetPaddingTop(1);
        row->SetPaddingRight(2);
        row->SetPaddingBottom(1);
        if (list->AddChild(row) != kSuiOk) delete row;
    }
    return true;
}

void DropDownPopupItem::Measure(Size) {
    if (MeasureCollapsed()) return;
    // Uses the item's size from the drop-down's last Measure instead of measuring again, and
    // raises it to the highlight image's size.
    Element* item = owner_->GetChild(index_);
    Size size = item ? item->GetDesiredSize() : Size{};
    size = ConstrainDesiredSize(size);
    if (BitmapRef* image = owner_->HighlightImage()) {
        size.width = std::max(size.width, image->GetSize().width);
        size.height = std::max(size.height, image->GetSize().height);
    }
    SetDesiredSize(size);
}

void DropDownPopupItem::Paint(HDC dc, const Rect* clip, int flags) {
    if (!IsEffectivelyVisible() || !GetBounds().Intersects(clip)) return;
    Element* item = owner_->GetChild(index_);
    if (!item) return;
    const Rect row = GetBounds();
    // The tracked highlight decides which row is highlighted. With no highlight, the selected row
    // is.
    const bool highlighted = index_ == owner_->GetHighlightIndex() || (owner_->GetHighlightIndex() < 0 && index_ == owner_->GetSelectedIndex());
    if (highlighted) {
        if (BitmapRef* image = owner_->HighlightImage())
            image->Draw(dc, row, kStretchNineGrid, kStretchNineGrid, 255);
        else
            FillSolidRect(dc, row, owner_->GetHighlightedBackgroundColor());
        if (ShouldShowFocusRects(owner_->GetHostHwnd())) DrawFocusRectangle(dc, row);
    }
    // The item lives in the drop-down's coordinates: move it onto this row.
    const Rect itemBounds = item->GetBounds();
    const Rect border = GetBorderRect();
    // Example: an item at left 30, top 12 and 14 high, and a row border at left 5, top 40 and 20
    // high, give dx = -25 and dy = 40 + 3 - 12 = 31. Bit 1 of the flags is replaced by this row's
    // highlight state.
    const int32_t dx = IsRightToLeft() ? border.right - itemBounds.right : border.left - itemBounds.left;
    const int32_t dy = border.top + (border.Height() - itemBounds.Height()) / 2 - itemBounds.top;
    const int saved = SaveDC(dc);
    OffsetViewportOrgEx(dc, dx, dy, nullptr);
    item->Paint(dc, nullptr, (flags & ~1) | (highlighted ? 1 : 0));
    RestoreDC(dc, saved);
}
