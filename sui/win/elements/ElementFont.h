#pragma once
// The font an element draws its text with, made from the element's inherited font attributes on
// first use and made again after they change.
#include "host/win/gdi.text.h"

class Element;

class ElementFont {
public:
    ElementFont() = default;
    ElementFont(const ElementFont&) = delete;
    ElementFont& operator=(const ElementFont&) = delete;
    ~ElementFont() { Reset(); }

    // Null when no font can be made (text then measures and draws in the device context's own).
    HFONT Get(const Element& element, bool underline = false);
    void Reset();

private:
    HFONT font_ = nullptr;
};

// A screen device context for measuring, released with the holder.
class MeasuringDc {
public:
    MeasuringDc();
    MeasuringDc(const MeasuringDc&) = delete;
    MeasuringDc& operator=(const MeasuringDc&) = delete;
    ~MeasuringDc();
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};
