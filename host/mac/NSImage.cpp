#include "host/mac/NSImage.h"

#include "host/mac/NSGraphicsContext.h"

NSImage::~NSImage() { CGImageRelease(image_); }

NSImage* NSImage::initWithContentsOfURL(CFURLRef url) {
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    if (!provider) return nullptr;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image) return nullptr;
    return new NSImage(image, NSMakeSize(CGImageGetWidth(image), CGImageGetHeight(image)));
}

NSImage* NSImage::initWithContentsOfFile(const NSString* path) {
    if (!path) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false);
    NSImage* image = initWithContentsOfURL(url);
    if (url) CFRelease(url);
    return image;
}

NSImage* NSImage::initWithCGImage(CGImageRef image, NSSize size) {
    if (!image || image->IsMask()) return nullptr;
    if (size.width == 0 && size.height == 0) size = NSMakeSize(CGImageGetWidth(image), CGImageGetHeight(image));
    return new NSImage(CGImageRetain(image), size);
}

NSImage* NSImage::imageWithContentsOfFile(const NSString* path) {
    NSImage* image = initWithContentsOfFile(path);
    return image ? static_cast<NSImage*>(image->autorelease()) : nullptr;
}

CGImageRef NSImage::CGImageForProposedRect(NSRect*, NSGraphicsContext*, CFDictionaryRef) const { return image_; }

void NSImage::drawInRect(NSRect rect, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const {
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (!current || !image_ || NSIsEmptyRect(rect) || !(size_.width > 0) || !(size_.height > 0)) return;
    CGContextRef port = current->graphicsPort();
    CGImageRef part = CGImageRetain(image_);
    if (!NSIsEmptyRect(fromRect)) {
        // Points from the bottom-left corner to pixels from the top-left one.
        CGFloat sx = CGImageGetWidth(image_) / size_.width, sy = CGImageGetHeight(image_) / size_.height;
        CGRect pixels = CGRectMake(NSMinX(fromRect) * sx, (size_.height - NSMaxY(fromRect)) * sy, NSWidth(fromRect) * sx,
                                   NSHeight(fromRect) * sy);
        CGImageRelease(part);
        part = CGImageCreateWithImageInRect(image_, pixels);
        if (!part) return;
    }
    CGContextSaveGState(port);
    if (operation == NSCompositeCopy) CGContextSetBlendMode(port, kCGBlendModeCopy);
    hostmac::DrawSurface(port, rect, *part->Pixels(), fraction);
    CGContextRestoreGState(port);
    CGImageRelease(part);
}

void NSImage::drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const {
    NSSize size = NSIsEmptyRect(fromRect) ? size_ : fromRect.size;
    drawInRect(NSMakeRect(point.x, point.y, size.width, size.height), fromRect, operation, fraction);
}
