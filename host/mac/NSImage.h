#pragma once
// NSImage: a picture read from a PNG file (by path or file URL) or made of a CGImage, with a size in
// points, drawn into the current graphics context.
// Kept from the platform: a file that cannot be read or decoded gives nil; the size is the
// picture's pixel size (one point a pixel) until setSize; drawInRect draws the part `fromRect` of
// the picture (in points from the bottom-left corner; an empty rectangle means the whole picture)
// scaled into the rectangle, with NSCompositeCopy in place of what is there and
// NSCompositeSourceOver over it, times `fraction`; nothing without a current context.
// CGImageForProposedRect answers the picture (owned by the image).
// An icon file (".icns" of PNG entries) gives its largest picture.
// Not kept: representations other than one bitmap (a TIFF representation's first image is the
// picture itself), other formats than PNG (and icon files of PNG entries), other compositing operations (drawn as source-over),
// caching, named images.
#include "host/mac/types.h"

#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"
#include "host/mac/CFURL.h"
#include "host/mac/CGImage.h"
#include "host/mac/NSBezierPath.h"  // NSCompositingOperation
#include "host/mac/NSGeometry.h"

class NSGraphicsContext;

class NSImage : public NSObject {
public:
    // [[NSImage alloc] initWith...]: one reference, the caller's; nil when nothing decodes.
    static NSImage* initWithContentsOfFile(const NSString* path);
    static NSImage* initWithContentsOfURL(CFURLRef url);
    static NSImage* initWithCGImage(CGImageRef image, NSSize size);
    // Autoreleased forms.
    static NSImage* imageWithContentsOfFile(const NSString* path);

    NSSize size() const { return size_; }
    void setSize(NSSize size) { size_ = size; }
    bool isValid() const { return image_ != nullptr; }
    CGImageRef CGImageForProposedRect(NSRect* proposedRect, NSGraphicsContext* context, CFDictionaryRef hints) const;
    void drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const;
    void drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const;

protected:
    ~NSImage() override;

private:
    NSImage(CGImageRef image, NSSize size) : image_(image), size_(size) {}
    CGImageRef image_;  // one reference, the image's
    NSSize size_;
};
