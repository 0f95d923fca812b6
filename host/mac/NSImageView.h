#pragma once
// NSImageView: a view that shows an NSImage.
// Kept from the platform: the image is retained and redrawn when it changes; with the default
// scaling (proportionally down) a picture larger than the view is shrunk to fit, keeping its
// proportions, and a smaller one keeps its size; the picture is centred; an image view is editable
// only when told (the stand-in keeps the flag; it takes no drops).
// Not kept: frames and bezels, alignments other than the centre, animation, drops and cut/paste.
#include "host/mac/NSImage.h"
#include "host/mac/NSView.h"

enum NSImageScaling : NSUInteger {
    NSImageScaleProportionallyDown = 0,
    NSImageScaleAxesIndependently = 1,
    NSImageScaleNone = 2,
};

class NSImageView : public NSView {
public:
    explicit NSImageView(NSRect frame) : NSView(frame) {}
    void setImage(NSImage* image);
    NSImage* image() const { return image_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isEditable() const { return editable_; }
    void setImageScaling(NSImageScaling scaling) { scaling_ = scaling; }
    NSImageScaling imageScaling() const { return scaling_; }
    void drawRect(NSRect dirtyRect) override;
    // Where the picture is drawn in the bounds.
    NSRect ImageRect() const;

protected:
    ~NSImageView() override;

private:
    NSImage* image_ = nullptr;  // retained
    bool editable_ = true;
    NSImageScaling scaling_ = NSImageScaleProportionallyDown;
};
