#include "host/mac/NSImage.h"

#include <cstring>

#include "host/mac/CFData.h"
#include "host/mac/NSGraphicsContext.h"

NSImage::~NSImage() { CGImageRelease(image_); }

namespace {

// The picture of one PNG in memory, or null.
CGImageRef ImageOfPng(const UInt8* bytes, size_t length) {
    // ImageOfPng returns a picture the caller owns, or null; the data and the provider are
    // released on every path, including the failing ones.
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes, static_cast<CFIndex>(length));
    if (!data) return nullptr;
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CFRelease(data);
    if (!provider) return nullptr;
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image;
}

uint32_t IcnsBigEndian(const UInt8* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

// An icon file ("icns", its length, then entries of a type, a length with the 8-byte header and
// the data): the largest of its PNG entries; null when it holds none or its lengths do not fit.
CGImageRef ImageOfIcns(const UInt8* bytes, size_t length) {
    // The declared file length is where the walk stops, and a file that claims more bytes than it
    // has is refused, so every read below stays inside the buffer.
    if (length < 8 || std::memcmp(bytes, "icns", 4) != 0 || IcnsBigEndian(bytes + 4) > length) return nullptr;
    const size_t end = IcnsBigEndian(bytes + 4);
    static const UInt8 kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    CGImageRef best = nullptr;
    for (size_t at = 8; at + 8 <= end;) {
        const size_t entry = IcnsBigEndian(bytes + at + 4);
        // An entry shorter than its own 8-byte header would keep the walk from moving on (a zero
        // length would loop forever), and one past the end would read outside the buffer. Either
        // case ends the walk, keeping what was found so far.
        if (entry < 8 || entry > end - at) break;
        // Only entries whose data begins with the PNG signature are decoded, and at least 16 bytes
        // are needed to compare it; entries in other formats are stepped over.
        if (entry >= 16 && std::memcmp(bytes + at + 8, kPngSignature, 8) == 0) {
            CGImageRef image = ImageOfPng(bytes + at + 8, entry - 8);
            // The widest picture wins, and on a tie the first one found stays. For example,
            // entries of 32, 256 and 128 pixels keep the 256-pixel one.
            if (image && (!best || CGImageGetWidth(image) > CGImageGetWidth(best))) {
                CGImageRelease(best);
                best = image;
            } else {
                CGImageRelease(image);
            }
        }
        at += entry;
    }
    return best;
}

}  // namespace

NSImage* NSImage::initWithContentsOfURL(CFURLRef url) {
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    if (!provider) return nullptr;
    CGImageRef image = nullptr;
    if (CFDataRef data = CGDataProviderCopyData(provider)) {
        // An icon file gives its largest picture; anything else is read as PNG.
        image = ImageOfIcns(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)));
        CFRelease(data);
    }
    // Bytes that are not an icon file, or an icon file with no PNG entry, are decoded as PNG from
    // the same provider.
    if (!image) image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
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
    // Mask images give nil. Only a size of zero in both dimensions means the pixel size: 0 by 0 on
    // a 64 by 48 picture gives 64 by 48 points.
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
    // Besides the missing context or picture, the positive-size checks keep the point-to-pixel
    // scale below from dividing by zero.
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
        // A part that yields no picture draws nothing; the full picture's reference was already
        // released just above.
        if (!part) return;
    }
    CGContextSaveGState(port);
    // Only NSCompositeCopy changes the blend mode; any other operation draws with the mode the
    // context already has. Saving and restoring the state keeps the change from outlasting this
    // draw.
    if (operation == NSCompositeCopy) CGContextSetBlendMode(port, kCGBlendModeCopy);
    hostmac::DrawSurface(port, rect, *part->Pixels(), fraction);
    CGContextRestoreGState(port);
    CGImageRelease(part);
}

void NSImage::drawAtPoint(NSPoint point, NSRect fromRect, NSCompositingOperation operation, CGFloat fraction) const {
    // With an empty part the whole picture is drawn at its size in points. Otherwise the target
    // rectangle is the part's own size, so the part is drawn unscaled.
    NSSize size = NSIsEmptyRect(fromRect) ? size_ : fromRect.size;
    drawInRect(NSMakeRect(point.x, point.y, size.width, size.height), fromRect, operation, fraction);
}
