#pragma once
// The check that a window showing an element tree draws every change: its pixels as its own
// drawing of marked areas left them, against a whole layout of the tree (updateLayoutAll) and a
// whole drawing of the window. A difference names where it lies and the change most likely to
// blame: the element drawn at its first pixel and, among that element and the ancestors it lies
// in, the one whose value changed last, with that property.
// Runs on the main thread. The window is left laid out and drawn whole.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NSWindow;
class SUIElement;

namespace scripted {

struct DrawingDifference {
    int pixels = 0;       // how many pixels differ
    int x = 0, y = 0;     // the first of them (rows from the top), in the window's pixels
    std::string element;  // the element drawn there, as "Text in Button #NextButton"
    std::string change;   // the last change along it: "Button #NextButton: Disabled"
    std::string latest;   // the tree's last change
};

// With `picturePrefix`, a difference's two drawings are written as PREFIX-marked.png and
// PREFIX-whole.png.
std::optional<DrawingDifference> CompareWithWholeDrawing(NSWindow* window, SUIElement* root,
                                                         const std::string& picturePrefix = {});
// The window's pixels as they are now, four bytes each, top row first (empty without any).
std::vector<uint8_t> CopyWindowPixels(NSWindow* window);
// "N pixels differ from a whole layout and drawing, the first at X,Y in ELEMENT; changed last
// there: CHANGE; the window's last change: LATEST".
std::string DescribeDrawingDifference(const DrawingDifference& difference);

}  // namespace scripted
