#pragma once
// The base of the elements that host a native control (the Edit family, TreeView): the control
// lives in a ChildHwnd pair made when the element gets a host window, placed over the element's
// border rectangle (inside a one-pixel border in BorderColor unless that is transparent), shown,
// enabled, mirrored and given its font with the element. The framework focuses it through
// GetHwnd; screen readers see the system's standard object of the control, named by the element.
#include "sui/win/core/Element.h"
#include "sui/win/elements/ChildHwnd.h"

class HwndControl;

// The pair of an HwndControl: its notifications and hooked messages go to the element.
class HwndControlHwnd : public ChildHwnd {
public:
    explicit HwndControlHwnd(const WCHAR* className) : ChildHwnd(className) {}
    ~HwndControlHwnd() override { DestroyWindows(); }

    Element* GetElement() override;
    LRESULT OnNativeCommand(UINT code, bool& handled) override;
    LRESULT OnNativeNotify(NMHDR* header, bool& handled) override;
    LRESULT HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    LRESULT WrapperWindowProc(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void ApplyInitialState() override;
    DWORD GetNativeStyle() override;

    HwndControl* element = nullptr;
};

class HwndControl : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit HwndControl(const WCHAR* className);
    ~HwndControl() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void Measure(Size available) override;
    void Arrange(const Rect& rect) override;
    void Paint(HDC dc, const Rect* clip, int flags) override;
    void Invalidate(const Rect* rect) override;
    // The control has no element children; points of its frame are the element's.
    void MapPointFromChild(POINT&) override {}
    void RepositionNativeWindows() override { PositionNativeWindows(); }
    void OnHostWindowChanged() override;
    HWND GetHwnd() override { return hwnd_.GetNativeHwnd(); }
    bool IsAccessibleObject() override { return true; }
    void CreateAccessibleObject(AccessibilityProxy** proxy) override;
    // The text of the nearest static text before it among its siblings, as the system names a
    // control by its label; empty when there is none.
    void GetAccessibleName(SuiString& name) override;
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveDisabled(bool disabled) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveRightToLeft(bool rightToLeft) override;
    void OnFontChanged() override;
    void OnTextColorChanged() override;
    bool OnMouseWheel(int delta, POINT point, Element* source) override;

    // ---- What the hosted classes change ----
    virtual LRESULT OnNativeCommand(UINT code, bool& handled);
    virtual LRESULT OnNativeNotify(NMHDR* header, bool& handled);
    // WM_GETOBJECT for the client object answers the element's accessible object.
    virtual LRESULT HookNativeMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
    virtual void OnNativeWindowCreated() {}
    virtual DWORD GetNativeStyle() { return 0; }
    virtual bool UsesLeftScrollBarForRightToLeft() { return false; }
    virtual void UpdateNativeLayoutDirection();
    // WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC of the control: the background brush, or null to
    // leave the answer to the system.
    virtual HBRUSH OnControlColor(HDC) { return nullptr; }
    virtual void PositionNativeWindows();

    // ---- Text of the control (empty without one) ----
    // False only when no buffer can be had.
    bool GetText(SuiString& text);
    void SetText(const WCHAR* text);
    void SetTextFromStringId(UINT id);

    int SetBorderColor(Color color);
    Color GetBorderColor() const { return borderColor_; }
    bool HasBorder() const { return !borderColor_.IsTransparent(); }
    HWND GetNativeHwnd() const { return hwnd_.GetNativeHwnd(); }
    ChildHwnd& GetChildHwnd() { return hwnd_; }
    // The error of the last failed attempt to make the control (0 when it exists or none was tried).
    DWORD GetCreateError() const { return hwnd_.GetLastCreateError(); }

protected:
    // The rectangle the control covers: the border rectangle inside the border.
    Rect GetNativeArea() const;
    // Paints the background and the border in the colour given.
    void PaintFrame(HDC dc, const Rect* clip, Color frame);

private:
    HwndControlHwnd hwnd_;
    Color borderColor_;
};
