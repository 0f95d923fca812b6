#pragma once
// The toggling buttons: CheckBox flips Checked, RadioButton becomes Selected and clears the other
// buttons of its group (equal RadioGroupId anywhere in the tree; an empty id is a group too). Both
// draw a mark (an eight-slice image strip, else the style's or the classic mark) before the
// label, or with LooksLikeButton the look of a push button that stays pushed while on. Only the
// user's action raises OnCheckBoxChanged / OnRadioButtonSelected; the properties raise nothing.
#include "sui/win/core/ImageReference.h"
#include "sui/win/elements/Button.h"

// What a check box and a radio button share: the mark, its padding, the two looks.
class ToggleButton : public ButtonBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    void Measure(Size available) override;
    // A content child stands where the label would (after the mark in the normal look).
    void Arrange(const Rect& rect) override;
    void DrawButton(HDC dc, const Rect& rect) override;
    // Pressed while pressed, checked while on.
    int GetAccessibleState() override;

    int SetLooksLikeButton(bool on);
    bool GetLooksLikeButton() const { return looksLikeButton_; }
    int SetMarkImageId(const WCHAR* id);
    const WCHAR* GetMarkImageId() const { return markId_.c_str(); }
    int SetMarkTextPadding(Length value);
    Length GetMarkTextPadding() const { return markTextPadding_; }

protected:
    explicit ToggleButton(int themePart) : themePart_(themePart) {}
    virtual bool IsOn() const = 0;
    // Whether the pushed look moves the content (a selected radio button's does not).
    virtual bool PushedMovesContent() const { return true; }

private:
    // The mark strip's bitmap and size; null without one (or one narrower than its slices).
    BitmapRef* MarkImage(Size* size);
    // The size of one mark: the strip's slice, else the style's part, else 13 × 13.
    Size MarkSize();
    int SliceIndex();
    void DrawMark(HDC dc, const Rect& mark);

    int themePart_;
    bool looksLikeButton_ = false;
    SuiString markId_;
    ImageReference mark_;
    Length markTextPadding_ = 6;
};

class CheckBox : public ToggleButton {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    CheckBox();
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int GetAccessibleRole() override { return 44; }  // check button

    // Flips Checked and tells the ancestors (nothing when disabled).
    void Click() override;
    int SetChecked(bool on);
    bool GetChecked() const { return checked_; }

protected:
    bool IsOn() const override { return checked_; }

private:
    bool checked_ = false;
};

class RadioButton : public ToggleButton {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    RadioButton();
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int GetAccessibleRole() override { return 45; }  // radio button
    void OnHostWindowChanged() override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override;
    // Focus arriving by keyboard selects; a mouse press selects on its release instead.
    void OnGotFocus() override;
    // The arrows move the focus (and so the selection) within the group, wrapping round.
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;

    // Selects it and tells the ancestors, also when it was selected already.
    void Click() override;
    // Selecting clears every other button of the group; Tab stops only at the selected one.
    int SetSelected(bool on);
    bool GetSelected() const { return selected_; }
    int SetRadioGroupId(const WCHAR* id) {
        groupId_ = SuiString(id ? id : u"");
        return kSuiOk;
    }
    const WCHAR* GetRadioGroupId() const { return groupId_.c_str(); }
    bool InGroup(const SuiString& groupId) const { return groupId_.Equals(groupId.c_str()); }

protected:
    bool IsOn() const override { return selected_; }
    bool PushedMovesContent() const override { return !selected_; }

private:
    // The next (or previous) interactive button of the group in document order, wrapping through
    // the root; null when this is the only one.
    RadioButton* Neighbour(bool forward);

    bool selected_ = false;
    bool mousePressing_ = false;
    SuiString groupId_;
};
