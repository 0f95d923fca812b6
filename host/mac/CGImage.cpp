/*
 * Implements the CoreGraphics image calls over raster surfaces. Data providers hold raw bytes.
 * Each image-making call builds a fresh Bgra32 surface (decoded, copied, cut or masked) that
 * CGImage::Make wraps with a mask flag, so no image shares pixels with its source, and later
 * drawing into a context leaves it unchanged. Every image-making call consults the machine's
 * "CGImageCreate" failure switch. Masks, whether made by CGImageMaskCreate or cut from one, are
 * what CGImageCreateWithMask takes as its second argument.
 */
#include "host/mac/CGImage.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "host/mac/world.h"
#include "host/raster/Paint.h"
#include "host/raster/Png.h"

namespace {

// True when the failure switch named "CGImageCreate" answers a value; each image-making call asks
// it at most once, after its null checks.
bool CGImageRefused() { return hostmac::CurrentMachine().failures().Take("CGImageCreate").has_value(); }

std::shared_ptr<raster::Surface> CGImageBlankSurface(int width, int height) {
    // Always 4 bytes a pixel, which the row copies below rely on.
    return raster::Surface::Create(raster::Format::Bgra32, width, height);
}

}  // namespace

CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data) {
    return data ? CGDataProvider::Make(data->Bytes()) : nullptr;
}

CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url) {
    if (!url || url->Path().empty()) return nullptr;
    std::optional<std::string> bytes = hostmac::Disk().ReadFile(url->Path());
    if (!bytes || bytes->size() > hostmac::kMaxPictureFileBytes) return nullptr;
    return CGDataProvider::Make(std::move(*bytes));
}

CFDataRef CGDataProviderCopyData(CGDataProviderRef provider) {
    return provider ? NSData::Make(provider->Bytes()) : nullptr;
}

void CGDataProviderRelease(CGDataProviderRef provider) {
    if (provider) provider->release();
}

// The decode array, interpolation flag and rendering intent are ignored, and the decoder's error
// text is not passed on.
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat*, bool, CGColorRenderingIntent) {
    if (!source || CGImageRefused()) return nullptr;
    const std::string& bytes = source->Bytes();
    std::string error;
    std::shared_ptr<raster::Surface> pixels =
        raster::DecodePng(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!pixels) return nullptr;
    return CGImage::Make(std::move(pixels), false);
}

CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect) {
    if (!image || CGImageRefused()) return nullptr;
    const raster::Surface& from = *image->Pixels();
    // Rounds outwards and clamps to [-1, kMaxSide + 1] before the cast, so huge rectangles still
    // fit an int before the intersection cuts them back; e.g. x from 1.5 to 4.5 gives columns 1
    // through 4.
    auto lower = [](double v) { return static_cast<int>(std::clamp(std::floor(v), -1.0, double{raster::kMaxSide} + 1)); };
    auto upper = [](double v) { return static_cast<int>(std::clamp(std::ceil(v), -1.0, double{raster::kMaxSide} + 1)); };
    // Zero, negative or NaN sizes answer NULL before any rounding.
    if (!(rect.size.width > 0) || !(rect.size.height > 0)) return nullptr;
    raster::Rect cut = raster::Rect{lower(NSMinX(rect)), lower(NSMinY(rect)), upper(NSMaxX(rect)), upper(NSMaxY(rect))}.Intersect(
        from.Bounds());
    if (cut.Empty()) return nullptr;
    std::shared_ptr<raster::Surface> pixels = CGImageBlankSurface(cut.Width(), cut.Height());
    if (!pixels) return nullptr;
    // Copies only the cut's pixel bytes, 4 per pixel from its left column, into rows of the cut's
    // own width.
    for (int y = 0; y < cut.Height(); ++y)
        std::copy_n(from.Row(cut.top + y) + size_t{4} * cut.left, size_t{4} * cut.Width(), pixels->Row(y));
    return CGImage::Make(std::move(pixels), image->IsMask());
}

CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    std::shared_ptr<raster::Surface> surface = hostmac::ContextSurface(context);
    if (!surface || CGImageRefused()) return nullptr;
    std::shared_ptr<raster::Surface> pixels = CGImageBlankSurface(surface->width(), surface->height());
    if (!pixels) return nullptr;
    // A snapshot: copied row by row so that later drawing into the context does not reach the
    // image.
    for (int y = 0; y < surface->height(); ++y) std::copy_n(surface->Row(y), size_t{4} * surface->width(), pixels->Row(y));
    return CGImage::Make(std::move(pixels), false);
}

CGImageRef CGImageMaskCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel, size_t bytesPerRow,
                             CGDataProviderRef provider, const CGFloat*, bool) {
    if (!provider || bitsPerComponent != 8 || bitsPerPixel != 8 || width == 0 || height == 0 ||
        width > raster::kMaxSide || height > raster::kMaxSide || bytesPerRow < width)
        return nullptr;
    const std::string& bytes = provider->Bytes();
    // The division is tested first so that bytesPerRow * (height - 1) cannot overflow, and
    // bytesPerRow is at least width, so never zero. The last row needs only width bytes: width 3,
    // height 2 and bytesPerRow 4 need 4 + 3 = 7 bytes.
    if (bytes.size() / bytesPerRow < height - 1 || bytes.size() < bytesPerRow * (height - 1) + width) return nullptr;
    if (CGImageRefused()) return nullptr;
    std::shared_ptr<raster::Surface> pixels = CGImageBlankSurface(static_cast<int>(width), static_cast<int>(height));
    if (!pixels) return nullptr;
    for (size_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels->Row(static_cast<int>(y)));
        // Each value goes into the low byte of its 32-bit pixel with the rest zero;
        // CGImageCreateWithMask reads it back with & 0xFF.
        for (size_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(bytes[y * bytesPerRow + x]);
    }
    return CGImage::Make(std::move(pixels), true);
}

CGImageRef CGImageCreateWithMask(CGImageRef image, CGImageRef mask) {
    if (!image || !mask || image->IsMask() || !mask->IsMask() || CGImageRefused()) return nullptr;
    const raster::Surface& from = *image->Pixels();
    const raster::Surface& values = *mask->Pixels();
    std::shared_ptr<raster::Surface> pixels = CGImageBlankSurface(from.width(), from.height());
    if (!pixels) return nullptr;
    // Rounded division by 255: 255 * 255 gives 255, and 200 * 128 = 25600 gives 100.
    auto div255 = [](int v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
    for (int y = 0; y < from.height(); ++y) {
        // Mask rows are sampled at pixel centres: an image 4 rows high over a 2-row mask uses mask
        // rows 0, 0, 1, 1.
        int my = static_cast<int>((int64_t{2} * y + 1) * values.height() / (int64_t{2} * from.height()));
        const auto* in = reinterpret_cast<const uint32_t*>(from.Row(y));
        const auto* m = reinterpret_cast<const uint32_t*>(values.Row(my));
        auto* out = reinterpret_cast<uint32_t*>(pixels->Row(y));
        for (int x = 0; x < from.width(); ++x) {
            int mx = static_cast<int>((int64_t{2} * x + 1) * values.width() / (int64_t{2} * from.width()));
            // Mask value 0 keeps the pixel whole and 255 clears it; all four bytes, alpha
            // included, are scaled alike, so the result stays premultiplied.
            int paints = 255 - static_cast<int>(m[mx] & 0xFF);
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8)
                result |= static_cast<uint32_t>(div255(static_cast<int>((in[x] >> shift) & 0xFF) * paints)) << shift;
            out[x] = result;
        }
    }
    return CGImage::Make(std::move(pixels), false);
}

size_t CGImageGetWidth(CGImageRef image) { return image ? image->Pixels()->width() : 0; }
size_t CGImageGetHeight(CGImageRef image) { return image ? image->Pixels()->height() : 0; }
bool CGImageIsMask(CGImageRef image) { return image && image->IsMask(); }

CGImageRef CGImageRetain(CGImageRef image) {
    if (image) image->retain();
    return image;
}

void CGImageRelease(CGImageRef image) {
    if (image) image->release();
}

void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image) {
    // Masks are never drawn here.
    if (!context || !image || image->IsMask()) return;
    hostmac::DrawSurface(context, rect, *image->Pixels());
}

namespace hostmac {

uint32_t ImagePixel(CGImageRef image, int x, int y) {
    if (!image || !image->Pixels()->Bounds().Contains(x, y)) return 0;
    return image->Pixels()->PixelAt(x, y);
}

}  // namespace hostmac
