#pragma once
// The font an element draws its text with: its inherited font attributes resolved on first use
// and held as a shared font of the font cache, resolved again after they change (Reset).
#include "host/win/gdi.text.h"
#include "sui/win/elements/FontCache.h"

class Element;

class ElementFont {
public:
    ElementFont() = default;
    ElementFont(const ElementFont&) = delete;
    ElementFont& operator=(const ElementFont&) = delete;

    // Null when no font can be made (text then measures and draws in the device context's own).
    // `underline` asks for the underlined face whatever the element's own setting.
    HFONT Get(const Element& element, bool underline = false);
    void Reset();

private:
    FontRef font_;
    bool resolved_ = false;
    bool underline_ = false;
};

// A device context of a window (null: the screen) for measuring, released with the holder.
class MeasuringDc {
public:
    explicit MeasuringDc(HWND window = nullptr);
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    ~MeasuringDc();
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};
