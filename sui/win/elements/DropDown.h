#pragma once
// The framework's own combo box: a box showing the selected DropDownItem with an arrow button,
// and a pop-up list in a top-most tool window that is shown without activation (the window that
// holds the drop-down stays the active one). The pop-up opens below the box, or above it when the
// work area of the box's monitor has no room, sliding open when the system animates menus; one
// that fits neither way sits at the top of the work area. Arrows, Home/End and type-ahead change
// the selection at once (disabled, hidden and collapsed items are skipped), Alt+Up/Down and F4
// open and close it, Enter commits the highlighted item and Escape closes without a change. Every
// change of the selection raises OnDropDownSelectionChanged.
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/ItemElements.h"
#include "sui/win/core/WindowBase.h"
#include "sui/win/elements/ItemList.h"

class DropDownPopupWindow;

class DropDown : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    DropDown();
    ~DropDown() override;
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void Invalidate(const Rect* rect) override;
    Element* HitTest(POINT point) override;
    Rect GetContentRect() override;
    int AddChild(Element* child) override;
    Element* GetChild(int index) override;
    int GetChildCount() override { return items_.Count(); }
    Element* RemoveChild(int index) override { return RemoveItem(index); }
    bool WantsEnterKey(ModifierKeys) override { return IsListOpen(); }
    bool WantsEscapeKey(ModifierKeys) override { return IsListOpen(); }
    bool IsAccessibleObject() override { return true; }
    // Named by the static text that comes before it among its siblings (its label), as the
    // system names a combo box that has no name of its own.
    void GetAccessibleName(SuiString& name) override;
    void GetAccessibleValue(SuiString& value) override;
    int GetAccessibleRole() override { return 46; }  // combo box
    int GetAccessibleState() override;
    void OnHostWindowChanged() override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(POINT screenPoint, Element* source) override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) override {
        return OnMouseDown(button, screenPoint, source);
    }
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override;
    void OnGotFocus() override { Invalidate(nullptr); }
    void OnLostFocus() override;
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnSysKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnChar(WCHAR c, Element* source) override;

    // Items. AddItem closes the pop-up; false when the list cannot grow.
    bool AddItem(DropDownItem* item);
    // Detaches the item (not deleted); null for a bad index. Removing the selected item clears the
    // selection (raising the event); removing one before it keeps the same item selected.
    Element* RemoveItem(int index);
    int IndexOfItem(Element* item) const { return items_.IndexOf(item); }
    DropDownItem* GetSelectedItem() const;
    void SetSelectedItem(DropDownItem* item);
    void SelectIndex(int index);
    void ClearSelection() { SelectIndex(-1); }
    int GetSelectedIndex() const { return items_.GetSelectedIndex(); }
    int GetHighlightIndex() const { return highlightIndex_; }
    // The index the keys move from: the pop-up's highlight while there is one, else the selection.
    int CurrentIndex() const { return highlightIndex_ >= 0 ? highlightIndex_ : GetSelectedIndex(); }
    bool IsListOpen() const { return popup_ != nullptr; }
    DropDownPopupWindow* GetPopup() const { return popup_; }
    bool PopupCoversBox() const { return popupCoversBox_; }
    void OpenList();
    void CloseList();
    // Highlights the item under a screen point on the pop-up; true when the point is on it.
    bool TrackPoint(POINT screenPoint);
    void OnItemStateChanged(DropDownItem* item);
    void OnItemLookChanged(DropDownItem* item);
    Size GetMaxItemSize() const { return maxItemSize_; }
    BitmapRef* HighlightImage();

    int SetBorderColor(Color c);
    Color GetBorderColor() const { return borderColor_; }
    int SetBackgroundColor(Color c) { return SetPaintColor(backgroundColor_, c); }
    Color GetBackgroundColor() const { return backgroundColor_; }
    int SetHighlightedBackgroundColor(Color c) { return SetPaintColor(highlightColor_, c); }
    Color GetHighlightedBackgroundColor() const { return highlightColor_; }
    int SetHighlightedBackgroundImageId(const WCHAR* id) { return SetImage(images_[0], id); }
    const WCHAR* GetHighlightedBackgroundImageId() const { return images_[0].GetText(); }
    int SetDropDownImageId(const WCHAR* id) { return SetImage(images_[1], id); }
    const WCHAR* GetDropDownImageId() const { return images_[1].GetText(); }
    int SetDropDownArrowImageId(const WCHAR* id) { return SetImage(images_[2], id); }
    const WCHAR* GetDropDownArrowImageId() const { return images_[2].GetText(); }
    int SetInnerPaddingLeft(Length v) { return SetLayoutLength(padding_[0], v); }
    Length GetInnerPaddingLeft() const { return padding_[0]; }
    int SetInnerPaddingTop(Length v) { return SetLayoutLength(padding_[1], v); }
    Length GetInnerPaddingTop() const { return padding_[1]; }
    int SetInnerPaddingRight(Length v) { return SetLayoutLength(padding_[2], v); }
    Length GetInnerPaddingRight() const { return padding_[2]; }
    int SetInnerPaddingBottom(Length v) { return SetLayoutLength(padding_[3], v); }
    Length GetInnerPaddingBottom() const { return padding_[3]; }

private:
    int SetPaintColor(Color& field, Color value);
    int SetLayoutLength(Length& field, Length value);
    int SetImage(ImageReference& image, const WCHAR* id);
    BitmapRef* Bitmap(int index);
    Size ArrowSize();
    Rect ArrowRect();
    Rect TextRect();
    void SelectNeighbour(int step);
    void ShowPopup();
    void CommitAndClose();

    Size maxItemSize_;
    Color borderColor_, backgroundColor_, highlightColor_;
    ImageReference images_[3];  // highlighted background, box, arrow
    Length padding_[4] = {4, 4, 4, 4};
    ItemList items_{true};
    int highlightIndex_ = -1;
    bool hot_ = false;
    bool pressed_ = false;
    bool popupCoversBox_ = false;
    bool closing_ = false;
    DropDownPopupWindow* popup_ = nullptr;
};

// The pop-up's window: a VerticalPanel of one row per shown item.
class DropDownPopupWindow : public WindowBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit DropDownPopupWindow(DropDown* owner);
    ~DropDownPopupWindow() override;
    // Makes the window and its rows; false when the window cannot be made.
    bool Build();
    void UpdateLayout() override { ArrangeContent(); }
    DropDown* GetOwner() const { return owner_; }
    POINT lastPoint{0, 0};

private:
    DropDown* owner_;
};

// One row of the pop-up: paints its drop-down's item there, highlighted when it is current.
class DropDownPopupItem : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    DropDownPopupItem(DropDown* owner, int index) : owner_(owner), index_(index) {}
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    int GetIndex() const { return index_; }

private:
    DropDown* owner_;
    int index_;
};

// The pop-up's window class, registered on first use and unregistered at shutdown.
ATOM DropDownPopupWindowClass();
