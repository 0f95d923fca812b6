#pragma once
// CoreGraphics pictures over the raster core: data providers, images decoded from PNG data or
// files, images cut out of others, taken from bitmap contexts, image masks, images with a mask
// applied, and drawing an image into a context.
// Kept from the platform: an image holds width x height pixels, top row first, and never changes;
// CGImageCreateWithImageInRect cuts the part of the rectangle (pixel coordinates from the top-left
// corner, edges rounded outwards) that lies inside the image, NULL when none does;
// CGBitmapContextCreateImage copies the context's pixels as they are now; an image mask holds 8-bit
// values where 0 paints and 255 hides, and CGImageCreateWithMask keeps of each pixel the part the
// mask paints (a mask of another size is stretched over the image); CGContextDrawImage draws the
// whole image into a user-space rectangle (its top row at the rectangle's top).
// Not kept: decoding other formats than PNG (NULL), colour spaces and rendering intents, decode
// arrays, masks of other depths than 8 bits (NULL), interpolation (pictures are sampled at pixel
// centres, as CGContext.h says).
// Failure switch: "CGImageCreate" makes every call that makes an image answer NULL.
#include "host/mac/types.h"

#include <memory>

#include "host/mac/CFData.h"
#include "host/mac/CFURL.h"
#include "host/mac/CGContext.h"

class CGDataProvider : public NSObject {
public:
    static CGDataProvider* Make(std::string bytes) { return new CGDataProvider(std::move(bytes)); }
    const std::string& Bytes() const { return bytes_; }

private:
    explicit CGDataProvider(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};
using CGDataProviderRef = CGDataProvider*;

// The bytes of a data object (copied), or NULL without one.
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
// The bytes of a file on the machine's disk, or NULL when it cannot be read or is larger than
// hostmac::kMaxPictureFileBytes.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
CFDataRef CGDataProviderCopyData(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);

class CGImage : public NSObject {
public:
    // Premultiplied Bgra32 pixels, or the mask's values in the blue byte for a mask.
    static CGImage* Make(std::shared_ptr<raster::Surface> pixels, bool mask) { return new CGImage(std::move(pixels), mask); }
    const std::shared_ptr<raster::Surface>& Pixels() const { return pixels_; }
    bool IsMask() const { return mask_; }

private:
    CGImage(std::shared_ptr<raster::Surface> pixels, bool mask) : pixels_(std::move(pixels)), mask_(mask) {}
    std::shared_ptr<raster::Surface> pixels_;
    bool mask_;
};
using CGImageRef = CGImage*;

enum CGColorRenderingIntent : int32_t { kCGRenderingIntentDefault = 0 };

// NULL for data that is no PNG, damaged, or larger than the raster core decodes.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat* decode, bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
// Only 8 bits a component and a pixel; rows of at least `width` bytes in the provider's data.
CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                             size_t bytesPerRow, CGDataProviderRef provider, const CGFloat* decode, bool shouldInterpolate);
CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
bool CGImageIsMask(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);

namespace hostmac {

// Picture files above this size are not read (far above any picture a screen shows).
constexpr size_t kMaxPictureFileBytes = size_t{64} << 20;
// One pixel of an image as 0xAARRGGBB, premultiplied; 0 outside it.
uint32_t ImagePixel(CGImageRef image, int x, int y);

}  // namespace hostmac
