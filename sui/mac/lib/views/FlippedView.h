#pragma once
// A plain view with its origin at the top left: the inspector's scrolling document.
#include "host/mac/NSView.h"

class FlippedView : public NSView {
public:
    explicit FlippedView(NSRect frame) : NSView(frame) {}
    bool isFlipped() const override { return true; }
};
