#pragma once
// A formatted document (RTF, from a resource or a file) in a read-only native rich-edit control
// ("RichEdit20W") with a vertical scroll bar. The document is streamed in whenever RtfFile changes
// and whenever the element gets a new host window; the element has no size of its own.
#include "sui/win/core/Element.h"
#include "sui/win/elements/NativeChildWindow.h"

class RtfViewer : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    ~RtfViewer() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void OnHostWindowChanged() override;
    HWND GetHwnd() override { return native_.Get(); }
    void Arrange(const Rect& rect) override;
    void RepositionNativeWindows() override { native_.Follow(*this); }
    void UpdateEffectiveVisibility(bool visible) override;
    void UpdateEffectiveCollapsed(bool collapsed) override;
    void UpdateEffectiveDisabled(bool disabled) override;

    // Stores a different identifier and loads it; 0 in every case.
    int SetRtfFile(const WCHAR* identifier);
    const WCHAR* GetRtfFile() const { return rtfFile_.c_str(); }

    // The native window's styles: read-only, multi-line, scrolling vertically.
    static constexpr DWORD kNativeStyle = 0x00200844;

private:
    // Streams the document into the native control; nothing without one (the next host window
    // loads it).
    void Load();

    SuiString rtfFile_;
    NativeChildWindow native_;
};
