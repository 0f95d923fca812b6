#pragma once
// NSCursor: the system's cursor shapes, as constants the framework hands to its views.
// Kept from the platform: the shared cursors arrowCursor, IBeamCursor, pointingHandCursor,
// crosshairCursor, resizeUpCursor, resizeUpDownCursor, resizeLeftRightCursor,
// operationNotAllowedCursor, closedHandCursor, openHandCursor (each the same object every time);
// set makes a cursor the current one (per machine), currentCursor answers it (the arrow at first).
// Not kept: images, hot spots, cursor rectangles, the cursor stack.
#include "host/mac/types.h"

#include <string>

#include "host/mac/NSObject.h"

class NSCursor : public NSObject {
public:
    static NSCursor* arrowCursor();
    static NSCursor* IBeamCursor();
    static NSCursor* pointingHandCursor();
    static NSCursor* crosshairCursor();
    static NSCursor* resizeUpCursor();
    static NSCursor* resizeUpDownCursor();
    static NSCursor* resizeLeftRightCursor();
    static NSCursor* operationNotAllowedCursor();
    static NSCursor* closedHandCursor();
    static NSCursor* openHandCursor();
    static NSCursor* currentCursor();
    void set() const;

    // The stand-in's name of the shape ("arrowCursor").
    const std::string& Name() const { return name_; }

private:
    explicit NSCursor(std::string name) : name_(std::move(name)) { MakeConstant(); }
    std::string name_;
};
