// Any text (UTF-16 from the input, unpaired surrogates and controls included) laid out by the text
// system in a container and style the first bytes choose, then asked every question and drawn:
// lines cover the laid-out glyphs in order, inside the container, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/mac/CGContext.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSLayoutManager.h"
#include "host/mac/world.h"
#include "host/sim/Display.h"
#include "host/sim/Machine.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    // Switches the shared simulated display to fixed font mode once, before any input is laid out,
    // so every input is measured with the same font setting.
    static bool ready = [] {
        sim::DisplaySettings display = (*machine)->State<sim::Display>().Settings();
        display.fontMode = sim::FontMode::Fixed;
        (*machine)->State<sim::Display>().SetSettings(display);
        return true;
    }();
    (void)ready;
    // Four header bytes choose the layout; a shorter input has nothing to lay out.
    if (size < 4) return 0;
    // Width and height run from 0 to 510 in steps of 2; for example, data[0] = 100 gives a width
    // of 200.
    const double width = data[0] * 2, height = data[1] * 2;
    const auto mode = static_cast<NSLineBreakMode>(data[2] % 6);
    const auto alignment = static_cast<NSTextAlignment>(data[3] % 5);
    std::u16string text;
    // Pairs from byte 4 are read as little-endian UTF-16 units: 0x41, 0x00 gives 'A', and an odd
    // last byte is dropped.
    for (size_t i = 4; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    // The font size, 8 to 27, comes from the same byte as the width: 100 gives 200 wide and size
    // 8.
    attributes->setObject(NSFont::systemFontOfSize(8 + data[0] % 20), NSFontAttributeName);
    NSMutableParagraphStyle* style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
    style->setLineBreakMode(mode);
    style->setAlignment(alignment);
    // The high bits of data[3] and data[2] choose the direction and the padding, apart from the
    // modulo choices above.
    style->setBaseWritingDirection(data[3] & 0x80 ? NSWritingDirectionRightToLeft : NSWritingDirectionNatural);
    attributes->setObject(style, NSParagraphStyleAttributeName);
    // Balances the mutableCopy once the dictionary holds the style.
    style->release();
    auto* storage = new NSTextStorage(
        NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size()), attributes);
    auto* manager = new NSLayoutManager;
    auto* container = new NSTextContainer(NSMakeSize(width, height));
    container->setLineFragmentPadding(data[2] & 0x80 ? 5 : 0);
    manager->addTextContainer(container);
    storage->addLayoutManager(manager);

    NSRange laid = manager->glyphRangeForTextContainer(container);
    Check(NSMaxRange(laid) <= text.size());
    NSUInteger next = 0;
    // Walks the line fragments. Each must start where the last one ended and be non-empty, or the
    // loop would stop advancing; for example, [0,5) is followed by [5,9).
    for (NSUInteger i = 0; i < NSMaxRange(laid);) {
        NSRange line;
        NSRect fragment = manager->lineFragmentRectForGlyphAtIndex(i, &line);
        Check(line.location == next && line.length > 0);
        Check(NSMaxY(fragment) <= height);
        next = i = NSMaxRange(line);
    }
    NSRect used = manager->usedRectForTextContainer(container);
    Check(used.size.height <= height);
    manager->glyphIndexForPoint(NSMakePoint(width / 2, height / 2), container);
    // The results are ignored: only a crash matters here. For 9 units the range is {3,4}, inside
    // the text.
    manager->rectArrayForCharacterRange(NSMakeRange(text.size() / 3, text.size() / 2), NSRange{}, container);

    std::vector<uint32_t> pixels(64 * 32, 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(pixels.data(), 64, 32, 8, 64 * 4, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(port, true));
    // Shifts the origin 0 to 15 points left, so drawing starts partly outside the 64 by 32 bitmap.
    manager->drawGlyphsForGlyphRange(laid, NSMakePoint(-static_cast<double>(data[0] % 16), 0));
    // Clears the current context before the port is released, so none refers to it afterwards.
    NSGraphicsContext::setCurrentContext(nullptr);
    CGContextRelease(port);

    container->release();
    manager->release();
    storage->release();
    pool->drain();
    return 0;
}
