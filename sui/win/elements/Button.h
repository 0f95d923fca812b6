#pragma once
// Push buttons: a caption (an "&" marks the access key), a KnownButton that sends its command to
// the window, and the default-button rules: the focused button acts as the default, else the one
// with IsDefaultButton. HyperLink is a button drawn as an underlined link with an optional icon.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"
#include "sui/win/elements/ElementFont.h"

class ButtonBase : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    ButtonBase();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    int SetTextContent(const WCHAR* text) override;
    void OnFontChanged() override;
    WCHAR GetMnemonic() override;
    bool IsAccessibleObject() override { return true; }
    void GetAccessibleName(SuiString& name) override;

    // Stores the caption and asks for layout.
    int SetText(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    int SetTextResource(UINT id);

protected:
    HFONT Font(bool underline = false) { return font_.Get(*this, underline); }
    const SuiString& Caption() const { return text_; }

private:
    SuiString text_;
    ElementFont font_;
};

class Button : public ButtonBase {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Button();
    static Element* Create();
    // A hook that may take a click before the button acts on it: true consumes it.
    using ClickHook = bool (*)(Button& button, void* context);

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    bool OnMouseDown(MouseButtons button, POINT screenPoint, Element* source) override;
    bool OnMouseUp(MouseButtons button, POINT screenPoint, Element* source) override;
    void OnCaptureLost() override;
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    bool OnKeyUp(UINT key, ModifierKeys modifiers, Element* source) override;
    void OnGotFocus() override;
    void OnLostFocus() override;
    void OnMnemonic() override;
    int GetAccessibleRole() override { return 43; }  // push button
    // The element's state, default while it acts as the default button, pressed while pushed.
    int GetAccessibleState() override;

    // Nothing when effectively disabled; the hook may take it; a KnownButton sends its command to
    // the window, any other button raises OnButtonClicked.
    void Click();
    void SetClickHook(ClickHook hook, void* context) {
        hook_ = hook;
        hookContext_ = context;
    }

    int SetKnownButton(int32_t id) {
        knownButton_ = id;
        return kSuiOk;
    }
    int32_t GetKnownButton() const { return knownButton_; }
    int SetIsDefaultButton(bool on);
    bool GetIsDefaultButton() const { return isDefault_; }
    // Whether this button presently draws and acts as its window's default: the focused button of
    // the window when a button has the focus there, else the one with IsDefaultButton.
    bool IsCurrentDefault();

protected:
    // Repaints every button of the window: which one carries the default mark may have changed.
    void RepaintButtons();
    bool IsPressedLook() const { return pressed_ && hot_; }

private:
    int32_t knownButton_ = 0;
    bool isDefault_ = false;
    bool pressed_ = false;
    bool hot_ = false;
    bool spaceDown_ = false;
    ClickHook hook_ = nullptr;
    void* hookContext_ = nullptr;
};

class HyperLink : public Button {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    int GetAccessibleRole() override { return 30; }  // link

    int SetTarget(const WCHAR* target) {
        target_ = SuiString(target ? target : u"");
        return kSuiOk;
    }
    const WCHAR* GetTarget() const { return target_.c_str(); }
    // Stores a different id and loads the icon again.
    int SetIconImageId(const WCHAR* id);
    const WCHAR* GetIconImageId() const { return icon_.GetText(); }

private:
    SuiString target_;
    ImageReference icon_;
};
