/*
 * Holds one retained image and draws it centred in the bounds, at a size chosen by the scaling
 * mode.
 */
#include "host/mac/NSImageView.h"

#include <algorithm>
#include <cmath>

NSImageView::~NSImageView() {
    if (image_) image_->release();
}

void NSImageView::setImage(NSImage* image) {
    if (image == image_) return;
    if (image) image->retain();
    if (image_) image_->release();
    image_ = image;
    setNeedsDisplay(true);
}

NSRect NSImageView::ImageRect() const {
    NSRect area = bounds();
    if (!image_) return NSRect{};
    NSSize size = image_->size();
    if (scaling_ == NSImageScaleAxesIndependently) return area;
    if (scaling_ == NSImageScaleProportionallyDown && size.width > 0 && size.height > 0) {
        // Example: a 400 by 200 picture in 100 by 100 bounds scales by min(1, 0.25, 0.5) = 0.25 to
        // 100 by 50, placed at (0, 25). A 40 by 40 picture keeps scale 1, and NSImageScaleNone
        // also keeps the picture's size.
        double scale = std::min({1.0, area.size.width / size.width, area.size.height / size.height});
        size = NSMakeSize(size.width * scale, size.height * scale);
    }
    return NSMakeRect(std::floor(NSMidX(area) - size.width / 2), std::floor(NSMidY(area) - size.height / 2), size.width,
                      size.height);
}

void NSImageView::drawRect(NSRect) {
    if (image_) image_->drawInRect(ImageRect(), NSRect{}, NSCompositeSourceOver, 1);
}
