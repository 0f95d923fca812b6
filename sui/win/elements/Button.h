#pragma once
// Push buttons: a caption (an "&" marks the access key), a KnownButton that sends its command to
// the window, a five-slice skin or the system's look, an optional shield, and the default-button
// rules: the focused button acts as the default, else the one with IsDefaultButton.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/core/SingleChild.h"
#include "sui/win/elements/ElementFont.h"

class ButtonBase : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ButtonBase();
    // The content child goes with the button.
    ~ButtonBase() override;
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int SetTextContent(const WCHAR* text) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void Arrange(const Rect& rect) override { ArrangeContent(rect, false); }
    void OnFontChanged() override;
    void OnTextColorChanged() override { Invalidate(nullptr); }
    // One content child, drawn in place of the caption (7 for a second one).
    int AddChild(Element* child) override;
    Element* GetChild(int index) override { return content_.At(index); }
    int GetChildCount() override { return content_.Count(); }
    Element* RemoveChild(int index) override;
    // The content child answers first.
    Element* HitTest(POINT point) override;
    void OnHostWindowChanged() override;
    WCHAR GetMnemonic() override;
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override;
    // A press ends when the button is hidden, disabled or collapsed.
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;

    // The click state machine: hover, a left-button press with the mouse captured (the pushed
    // look follows the pointer; only a release over the button clicks), the Space key, access keys.
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(POINT screenPoint, Element* source) override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseDoubleClick(MouseButtons button, POINT screenPoint, Element* source) override {
        return OnMouseDown(button, screenPoint, source);
    }
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override;
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnKeyUp(UINT key, ModifierKeys modifiers, Element* source) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnMnemonic() override;

    // The activation, each kind of button its own.
    virtual void Click() {}
    // Draws background and content into the border rectangle.
    virtual void DrawButton(HDC, const Rect&) {}

    // Stores the caption and asks for layout.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int SetTextResource(UINT id);
    int SetWordWrap(bool on) { return SetLayoutFlag(wordWrap_, on); }
    bool GetWordWrap() const { return wordWrap_; }
    int SetHideText(bool on) { return SetLayoutFlag(hideText_, on); }
    bool GetHideText() const { return hideText_; }
    int SetHideFocusRect(bool on);
    bool GetHideFocusRect() const { return hideFocusRect_; }
    int SetInnerPaddingLeft(Length value) { return SetLayoutLength(innerPadding_[0], value); }
    int SetInnerPaddingTop(Length value) { return SetLayoutLength(innerPadding_[1], value); }
    int SetInnerPaddingRight(Length value) { return SetLayoutLength(innerPadding_[2], value); }
    int SetInnerPaddingBottom(Length value) { return SetLayoutLength(innerPadding_[3], value); }
    Length GetInnerPaddingLeft() const { return innerPadding_[0]; }
    Length GetInnerPaddingTop() const { return innerPadding_[1]; }
    Length GetInnerPaddingRight() const { return innerPadding_[2]; }
    Length GetInnerPaddingBottom() const { return innerPadding_[3]; }
    int SetFocusRectInset(Length value);
    Length GetFocusRectInset() const { return focusRectInset_; }
    int SetPushedTextOffset(Length value);
    Length GetPushedTextOffset() const { return pushedTextOffset_; }

    // Pressed: held by the left mouse button or Space. Pushed look: pressed, by Space or with the
    // pointer over the button. Hot: hovered while the window takes input.
    bool IsPressed() const { return pressedMouseButton_ != 0 || spacePressed_; }
    bool IsPushedLook();
    bool IsHot();

protected:
    HFONT Font(bool underline = false) { return font_.Get(*this, underline); }
    const SuiString& Caption() const { return text_; }
    Element* Content() const { return content_.Get(); }
    // The inner paddings in pixels {left, top, right, bottom}.
    Rect InnerPadding() const;
    // The caption's (or the content child's) size, inner paddings, shield and a least size
    // included, as the desired size.
    void MeasureContent(Size available, bool withShield, const Size* minimum);
    // Places the content child inside the inner paddings (after the shield).
    void ArrangeContent(const Rect& rect, bool withShield);
    // Shield (when asked and there is one), caption and focus rectangle, the content moved by
    // `offset` pixels right and down.
    void DrawContent(HDC dc, int offset, bool withShield, const Rect& rect);
    // The system's push button over the rectangle: the style's "Button" part when styles are on
    // and it draws, else the classic frame (a default one framed in black). True when themed.
    bool DrawSystemPushButton(HDC dc, const Rect& rect, bool pushed, bool hot, bool isDefault);
    // The pushed look's content offset: PushedTextOffset, or 1 for the classic look when it is 0.
    int PushedOffset(bool classicLook) const;
    // Says once per image that its strip is narrower than its slices (the element then draws
    // without it).
    void TraceShortStrip(const WCHAR* imageId, int slices);

private:
    int SetLayoutFlag(bool& field, bool on);
    int SetLayoutLength(Length& field, Length value);

    SuiString text_;
    SuiString shortStripTraced_;
    SingleChild content_;
    ElementFont font_;
    bool wordWrap_ = true;
    bool hideText_ = false;
    bool hideFocusRect_ = false;
    Length innerPadding_[4] = {9, 5, 9, 5};
    Length focusRectInset_ = 3;
    Length pushedTextOffset_ = 0;
    bool hover_ = false;
    int32_t pressedMouseButton_ = 0;
    bool spacePressed_ = false;
};

class Button : public ButtonBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Button();
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override { ArrangeContent(rect, hasShield_); }
    void UpdateInheritedState() override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    int GetAccessibleRole() override { return 43; }  // push button
    // The element's state, default while it is the current default, pressed while pressed.
    int GetAccessibleState() override;

    // Nothing when effectively disabled; the process-wide click hook may take it; a KnownButton
    // sends its command to the window, any other button raises OnButtonClicked.
    void Click() override;
    // The five-slice skin (normal, hot, pushed, disabled, default) drawn as a nine-grid; without
    // one the themed push button, else the classic one.
    void DrawButton(HDC dc, const Rect& rect) override;

    int SetKnownButton(int32_t id) {
        knownButton_ = id;
        return kSuiOk;
    }
    int32_t GetKnownButton() const { return knownButton_; }
    int SetIsDefaultButton(bool on);
    bool GetIsDefaultButton() const { return isDefault_; }
    int SetHideBackground(bool on);
    bool GetHideBackground() const { return hideBackground_; }
    int SetBackgroundImageId(const WCHAR* id);
    const WCHAR* GetBackgroundImageId() const { return backgroundId_.c_str(); }
    int SetTarget(const WCHAR* target) {
        target_ = SuiString(target ? target : u"");
        return kSuiOk;
    }
    const WCHAR* GetTarget() const { return target_.c_str(); }
    int SetHasShield(bool on);
    bool GetHasShield() const { return hasShield_; }
    // Whether this button presently draws and acts as its window's default: the focused button
    // while a button has the focus, else the one with IsDefaultButton; at most one in a tree.
    bool IsCurrentDefault() const { return isCurrentDefault_; }
    // Moves the default mark after a change of focus, state or IsDefaultButton.
    void UpdateDefaultButton();
    void SetCurrentDefault(bool on);

protected:
    // The skin's bitmap, null when hidden, not set or not loadable.
    HBITMAP SkinBitmap(Size* size);

private:
    int32_t knownButton_ = 0;
    bool isDefault_ = false;
    bool isCurrentDefault_ = false;
    bool hideBackground_ = false;
    bool hasShield_ = false;
    SuiString backgroundId_;
    SuiString target_;
    ImageReference background_;
};

// One hook for the whole process that every Button (and HyperLink) click asks first, before the
// button acts: true takes the click. Installing answers the hook it replaces (null removes it);
// the framework's stop removes it.
using ButtonClickHook = bool (*)(Button* button);
ButtonClickHook SetButtonClickHook(ButtonClickHook hook);

// The link-looking button lives in its own header; many callers reach it through this one.
#include "sui/win/elements/HyperLink.h"
