#pragma once
// The view of coloured blocks and lines: it fills its bounds with its colour, then draws as SNView
// (the helper's background and border on top). A new view takes the colour at the class's palette
// index and advances the index, so consecutive blocks differ: red, green, blue, orange, purple,
// yellow, brown, black, dark grey, then red again. The index starts at 0 when the framework starts.
#include "host/mac/NSColor.h"
#include "sui/mac/lib/util/SUIRef.h"
#include "sui/mac/lib/views/SNView.h"

class ColoredBlockView : public SNView {
public:
    // [[ColoredBlockView alloc] initWithFrame:]: one reference, the caller's.
    explicit ColoredBlockView(NSRect frame);
    void setColor(const NSColor* color) { color_ = const_cast<NSColor*>(color); }
    const NSColor* color() const { return color_.get(); }
    void drawRect(NSRect rect) override;

    // Back to the palette's first colour (the framework's start).
    static void resetPaletteIndex();

protected:
    ~ColoredBlockView() override = default;

private:
    SUIRef<NSColor> color_;
};
