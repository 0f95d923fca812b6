/*
 * Compares a window's pixels, as its own drawing of marked areas left them, with its pixels after
 * a whole relayout and redisplay, and names the likely culprit when they differ.
 * CompareWithWholeDrawing captures the marked pixels first, then calls updateLayoutAll and
 * display, captures again, and counts the differing 32-bit pixels while keeping the first one.
 * That pixel becomes a point in window base coordinates, and the element tree is walked for the
 * top-most shown view covering it. Among that element and its ancestors, and across the whole
 * tree, the element with the highest change serial is named along with its last changed property.
 */
#include "tools/scripted-user/WholeDrawingCheck.h"

#include <cstring>
#include <memory>
#include <vector>

#include "host/mac/NSView.h"
#include "host/mac/NSWindow.h"
#include "host/raster/Png.h"
#include "host/raster/Surface.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIReading.h"

namespace scripted {

namespace {

// The window's pixels and their size.
struct DrawnPixels {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
};

// The size comes from the surface, while the bytes come from CopyWindowPixels, which reads the
// surface again; a window without a surface gives zero size and no bytes.
DrawnPixels DrawingCheckPixels(NSWindow* window) {
    const std::shared_ptr<raster::Surface> surface = window->Surface();
    return surface ? DrawnPixels{surface->width(), surface->height(), CopyWindowPixels(window)} : DrawnPixels{};
}

// Wraps the copied bytes as a BGRA surface with four bytes a pixel and no row padding, and writes
// it as PNG with alpha ignored; false when wrapping or writing fails.
bool DrawingCheckWrite(const DrawnPixels& pixels, const std::string& path) {
    auto surface = raster::Surface::Wrap(raster::Format::Bgra32, pixels.width, pixels.height,
                                         const_cast<uint8_t*>(pixels.bytes.data()), static_cast<size_t>(pixels.width) * 4, true);
    return surface && raster::WritePng(*surface, path, raster::PngAlpha::Ignore, nullptr);
}

// "Class #Id", or "Class in Class #Id" for an element without an Id, by the nearest ancestor with one.
std::string DrawingCheckName(SUIBaseElement* element) {
    std::string name = SUIUtf8(element->elementName());
    const std::u16string id = element->elementId();
    // For example, a Text without an Id inside Button #NextButton gives "Text in Button
    // #NextButton"; when no ancestor has an Id, the class name stands alone.
    if (!id.empty()) return name + " #" + SUIUtf8(id.c_str());
    for (SUIElement* up = element->parent(); up; up = up->parent()) {
        const std::u16string upId = up->elementId();
        if (!upId.empty()) return name + " in " + SUIUtf8(up->elementName()) + " #" + SUIUtf8(upId.c_str());
    }
    return name;
}

std::string DrawingCheckChange(SUIBaseElement* element) {
    // Serial 0 marks an element that never changed, so both it and a null element read as "(no
    // change)".
    if (!element || element->LastChangeSerial() == 0) return "(no change)";
    return DrawingCheckName(element) + ": " + SUIUtf8(element->LastChangedProperty().c_str());
}

// The last element in tree order (so the top-most) whose shown view covers the point of the
// window's base coordinates.
void DrawingCheckElementAt(SUIBaseElement* element, NSPoint point, SUIBaseElement*& found) {
    // A collapsed element ends the walk for its whole subtree, but a hidden or detached view only
    // skips that element's own test, and its children are still visited.
    if (element->isCollapsed()) return;
    if (NSView* view = element->outermostView(); view && view->window() && !view->isHiddenOrHasHiddenAncestor()) {
        // The bounds are converted to window base coordinates, because a nullptr target view means
        // the window. The walk is pre-order, so each later match overwrites the earlier one and
        // the last element in tree order wins.
        if (NSPointInRect(point, view->convertRectToView(view->bounds(), nullptr))) found = element;
    }
    for (SUIElement* child : element->children()) DrawingCheckElementAt(static_cast<SUIBaseElement*>(child), point, found);
}

void DrawingCheckLatest(SUIBaseElement* element, SUIBaseElement*& latest) {
    // Only a strictly greater serial replaces the current one, so among equal serials the first in
    // tree order is kept, and elements with serial 0 never replace a null result.
    if (element->LastChangeSerial() > (latest ? latest->LastChangeSerial() : 0)) latest = element;
    for (SUIElement* child : element->children()) DrawingCheckLatest(static_cast<SUIBaseElement*>(child), latest);
}

}  // namespace

std::vector<uint8_t> CopyWindowPixels(NSWindow* window) {
    const std::shared_ptr<raster::Surface> surface = window ? window->Surface() : nullptr;
    if (!surface) return {};
    // Rows are copied one at a time at width × 4 bytes, so the result is tightly packed whatever
    // stride Row(y) has.
    const size_t row = static_cast<size_t>(surface->width()) * 4;
    std::vector<uint8_t> pixels(row * static_cast<size_t>(surface->height()));
    for (int y = 0; y < surface->height(); ++y) std::memcpy(pixels.data() + row * static_cast<size_t>(y), surface->Row(y), row);
    return pixels;
}

std::optional<DrawingDifference> CompareWithWholeDrawing(NSWindow* window, SUIElement* root, const std::string& picturePrefix) {
    auto* tree = dynamic_cast<SUIBaseElement*>(root);
    // There is nothing to compare without a window, without a root that is an SUIBaseElement, or
    // without a surface.
    if (!window || !tree || !window->Surface()) return std::nullopt;
    // The marked capture must come before the whole layout and display, which overwrite the pixels
    // being checked.
    const DrawnPixels marked = DrawingCheckPixels(window);
    tree->updateLayoutAll();
    window->display();
    const DrawnPixels whole = DrawingCheckPixels(window);
    DrawingDifference difference;
    if (whole.width != marked.width || whole.height != marked.height) {
        // When the size changed, every pixel of the new drawing counts as differing, and the first
        // position stays at 0,0.
        difference.pixels = whole.width * whole.height;
    } else {
        const uint32_t* a = reinterpret_cast<const uint32_t*>(marked.bytes.data());
        const uint32_t* b = reinterpret_cast<const uint32_t*>(whole.bytes.data());
        for (size_t i = 0, n = marked.bytes.size() / 4; i < n; ++i) {
            if (a[i] == b[i]) continue;
            // The post-increment tests the old count, so only the first differing index sets x and
            // y; with width 100, index 250 gives x 50 and y 2.
            if (difference.pixels++ == 0) {
                difference.x = static_cast<int>(i % static_cast<size_t>(whole.width));
                difference.y = static_cast<int>(i / static_cast<size_t>(whole.width));
            }
        }
    }
    if (difference.pixels == 0) return std::nullopt;

    // Pixel rows count down from the top, but base coordinates rise from the bottom, so the
    // pixel's centre is flipped: with height 600, pixel 50,2 becomes the point 50.5,597.5.
    const NSPoint point = NSMakePoint(difference.x + 0.5, whole.height - difference.y - 0.5);
    SUIBaseElement* at = nullptr;
    DrawingCheckElementAt(tree, point, at);
    SUIBaseElement* blamed = nullptr;
    // Walks from the hit element up to the root and keeps the highest change serial; on a tie the
    // deeper element stays.
    for (SUIBaseElement* up = at; up; up = static_cast<SUIBaseElement*>(up->parent()))
        if (!blamed || up->LastChangeSerial() > blamed->LastChangeSerial()) blamed = up;
    SUIBaseElement* latest = nullptr;
    DrawingCheckLatest(tree, latest);
    difference.element = at ? DrawingCheckName(at) : "the window's frame";
    difference.change = DrawingCheckChange(blamed);
    difference.latest = DrawingCheckChange(latest);
    // A failure to write a picture is ignored; the difference is returned either way.
    if (!picturePrefix.empty()) {
        DrawingCheckWrite(marked, picturePrefix + "-marked.png");
        DrawingCheckWrite(whole, picturePrefix + "-whole.png");
    }
    return difference;
}

std::string DescribeDrawingDifference(const DrawingDifference& difference) {
    return std::to_string(difference.pixels) + " pixels differ from a whole layout and drawing, the first at " +
           std::to_string(difference.x) + "," + std::to_string(difference.y) + " in " + difference.element +
           "; changed last there: " + difference.change + "; the window's last change: " + difference.latest;
}

}  // namespace scripted
