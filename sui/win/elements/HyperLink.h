#pragma once
// A push button that looks like a link: an underlined label that turns HoverTextColor while the
// pointer is over it (and the window takes input), an optional icon before the label, from a
// strip of four states (normal, hot, pushed, disabled) unless HasIconStates is off, and the hand
// cursor. It acts as a Button (KnownButton, IsDefaultButton, OnButtonClicked, Space, access
// keys) but never has a background or a content child.
#include "sui/win/elements/Button.h"

class HyperLink : public Button {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    HyperLink();
    static Element* Create();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    // Always 6: a link holds no child.
    int AddChild(Element* child) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    int GetAccessibleRole() override { return 30; }  // link
    void DrawButton(HDC dc, const Rect& rect) override { DrawLink(dc, rect, false); }

    int SetHoverTextColor(Color color);
    Color GetHoverTextColor() const { return hoverColor_; }
    // Stores a different id and loads the icon again.
    int SetIconImageId(const WCHAR* id);
    const WCHAR* GetIconImageId() const { return iconId_.c_str(); }
    int SetIconTextPadding(Length value);
    Length GetIconTextPadding() const { return iconTextPadding_; }
    int SetHasIconStates(bool on);
    bool GetHasIconStates() const { return hasIconStates_; }

private:
    // The icon's size (one state of the strip); 0 × 0 without an icon.
    Size IconSize(BitmapRef** bitmap);
    void DrawLink(HDC dc, const Rect& rect, bool highlighted);

    Color hoverColor_ = Color::Rgb(0, 0, 255);
    SuiString iconId_;
    ImageReference icon_;
    Length iconTextPadding_ = 4;
    bool hasIconStates_ = true;
};
