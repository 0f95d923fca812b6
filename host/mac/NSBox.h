#pragma once
// NSBox: a titled frame around an area. Kept from the platform: the title (drawn at the top-left,
// in the small system font, inside the frame) and its position (no title, or above the top edge's
// line); the border type (none, line, bezel, groove: every visible one drawn as a one-point grey
// line); the box type (primary, secondary, separator, old style, custom: only kept); the box is
// transparent inside its border, so what lies behind it shows.
// Not kept: content views and margins, fill colours, corner radii, title cells.
#include <string>

#include "host/mac/NSScrollView.h"
#include "host/mac/NSView.h"

enum NSTitlePosition : NSUInteger { NSNoTitle = 0, NSAboveTop = 1, NSAtTop = 2, NSBelowTop = 3 };
enum NSBoxType : NSUInteger { NSBoxPrimary = 0, NSBoxSecondary = 1, NSBoxSeparator = 2, NSBoxOldStyle = 3, NSBoxCustom = 4 };

class NSBox : public NSView {
public:
    // [[NSBox alloc] initWithFrame:]: one reference, the caller's; titled "Title" at the top, with
    // a bezel border, as on the platform. title answers an autoreleased string.
    explicit NSBox(NSRect frame);
    CFStringRef title() const;
    void setTitle(CFStringRef title);
    const std::u16string& TitleText() const { return title_; }
    NSTitlePosition titlePosition() const { return titlePosition_; }
    void setTitlePosition(NSTitlePosition position) { titlePosition_ = position; setNeedsDisplay(true); }
    NSBorderType borderType() const { return borderType_; }
    void setBorderType(NSBorderType type) { borderType_ = type; setNeedsDisplay(true); }
    NSBoxType boxType() const { return boxType_; }
    void setBoxType(NSBoxType type) { boxType_ = type; }
    bool isFlipped() const override { return true; }
    void drawRect(NSRect rect) override;

protected:
    ~NSBox() override;

private:
    std::u16string title_ = u"Title";
    NSTitlePosition titlePosition_ = NSAtTop;
    NSBorderType borderType_ = NSBezelBorder;
    NSBoxType boxType_ = NSBoxPrimary;
};
