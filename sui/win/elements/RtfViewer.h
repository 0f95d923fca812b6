#pragma once
// A formatted document (RTF, from a resource or a file) in a read-only native rich-edit control
// ("RichEdit20W") with a vertical scroll bar, hosted like every native control (HwndControl: the
// clipping wrapper, focus hand-over, border, visibility and font). The document is streamed in
// whenever RtfFile changes and whenever the element gets a new host window; the element has no size
// of its own beyond its border.
#include "sui/win/elements/HwndControl.h"

class RtfViewer : public HwndControl {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();
    RtfViewer();
    ~RtfViewer() override;

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;
    void OnHostWindowChanged() override;
    DWORD GetNativeStyle() override { return kNativeStyle; }
    // Right to left keeps the text's layout and moves the scroll bar to the left.
    bool UsesLeftScrollBarForRightToLeft() override { return true; }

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
};
