#pragma once
// The framework's own single-selection list: ListBoxItem rows of one height in a bordered box
// with a framework-drawn vertical scroll bar that shows only while the rows overflow. A click
// selects; the arrows, Home/End and Page Up/Down move the selection (disabled and collapsed items
// are skipped) and type-ahead finds an item by its first letter; a double click or Enter raises
// OnListBoxItemActivated, a selection change OnListBoxSelectionChanged. Clicks on the bar never
// change the selection.
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/elements/ElementFont.h"
#include "sui/win/elements/ItemList.h"
#include "sui/win/elements/ScrollBarEngine.h"

class ListBox : public Element, public IScrollBarHost {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ListBox();
    ~ListBox() override;
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void Invalidate(const Rect* rect) override;
    Element* HitTest(POINT point) override;
    void MapPointFromChild(POINT& point) override { point.y -= scrollBar_.GetPosition(); }
    Rect GetContentRect() override { return RowsArea(); }
    int AddChild(Element* child) override;
    Element* GetChild(int index) override;
    int GetChildCount() override { return items_.Count(); }
    Element* RemoveChild(int index) override { return RemoveItem(index); }
    bool WantsEnterKey(ModifierKeys) override { return GetSelectedItem() != nullptr; }
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleValue(SuiString& value) override;
    int GetAccessibleRole() override { return 33; }  // list
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void OnHostWindowChanged() override;
    void OnFontChanged() override;
    void OnMouseLeave() override { scrollBar_.MouseLeave(); }
    void OnMouseMove(POINT screenPoint, Element*) override { scrollBar_.MouseMove(screenPoint); }
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseWheel(int delta, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override { scrollBar_.CancelPress(); }
    void OnGotFocus() override { Invalidate(nullptr); }
    void OnLostFocus() override { Invalidate(nullptr); }
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnChar(WCHAR c, Element* source) override;

    Element* GetHostElement() override { return this; }
    void OnScroll(ScrollBarEngine* engine) override;

    // Items: inserted at an index (clamped to the end), or before the first item the comparison
    // puts after it. False when the list cannot grow or the item refuses the list.
    bool InsertItemAt(ListBoxItem* item, int index);
    bool InsertSorted(ListBoxItem* item, int (*compare)(ListBoxItem* existing, ListBoxItem* added));
    // Detaches the item (not deleted); null for a bad index. Removing the selected item clears the
    // selection (raising the event); removing one before it keeps the same item selected.
    Element* RemoveItem(int index);
    Element* RemoveItem(ListBoxItem* item) { return RemoveItem(IndexOfItem(item)); }
    int IndexOfItem(Element* item) const { return items_.IndexOf(item); }
    void SelectIndex(int index);
    void ClearSelection() { SelectIndex(-1); }
    int GetSelectedIndex() const { return items_.GetSelectedIndex(); }
    ListBoxItem* GetSelectedItem() const;
    void SetSelectedItem(ListBoxItem* item);
    // The item changed state: a selected one that became hidden, disabled or collapsed is dropped.
    void OnItemStateChanged(ListBoxItem* item);
    ScrollBarEngine& ScrollBar() { return scrollBar_; }
    Size GetItemSize() const { return itemSize_; }
    // The rows' area: the border less one pixel, less the bar while it shows.
    Rect RowsArea() const;

    int SetMinItemsVisible(int32_t value) { return SetLayoutInt(minItems_, value); }
    int32_t GetMinItemsVisible() const { return minItems_; }
    int SetMaxItemsVisible(int32_t value) { return SetLayoutInt(maxItems_, value); }
    int32_t GetMaxItemsVisible() const { return maxItems_; }
    int SetBorderColor(Color c) { return SetOpaqueColor(borderColor_, c); }
    Color GetBorderColor() const { return borderColor_; }
    int SetDisabledBorderColor(Color c) { return SetOpaqueColor(disabledBorderColor_, c); }
    Color GetDisabledBorderColor() const { return disabledBorderColor_; }
    int SetBackgroundColor(Color c) { return SetPaintColor(backgroundColor_, c); }
    Color GetBackgroundColor() const { return backgroundColor_; }
    int SetHighlightedBackgroundColor(Color c) { return SetPaintColor(highlightColor_, c); }
    Color GetHighlightedBackgroundColor() const { return highlightColor_; }
    int SetDisabledHighlightedBackgroundColor(Color c) { return SetPaintColor(disabledHighlightColor_, c); }
    Color GetDisabledHighlightedBackgroundColor() const { return disabledHighlightColor_; }
    int SetItemSeparatorColor(Color c) { return SetPaintColor(separatorColor_, c); }
    Color GetItemSeparatorColor() const { return separatorColor_; }
    int SetHighlightedBackgroundImageId(const WCHAR* id);
    const WCHAR* GetHighlightedBackgroundImageId() const { return highlightImageId_.c_str(); }

private:
    int SetLayoutInt(int32_t& field, int32_t value);
    int SetPaintColor(Color& field, Color value);
    int SetOpaqueColor(Color& field, Color value);
    BitmapRef* HighlightImage();
    void ScrollIntoView(Element* item);
    void MoveSelection(int steps);
    // The item whose row holds the screen point, else -1.
    int ItemAtScreenPoint(POINT screenPoint);
    // Whether the screen point lies on the rows' area (not on the bar or the border).
    bool IsOnShownRows(POINT screenPoint);

    int32_t minItems_ = 1;
    int32_t maxItems_ = 0x7FFFFFFF;
    Color borderColor_, disabledBorderColor_, backgroundColor_, highlightColor_, disabledHighlightColor_, separatorColor_;
    SuiString highlightImageId_;
    ImageReference highlightImage_;
    ElementFont font_;
    Size itemSize_;
    ItemList items_{false};
    ScrollBarEngine scrollBar_;
};
