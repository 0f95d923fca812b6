/*
 * Implements CGLayer as a pixel surface of its own with a surface context over it. The layer holds
 * that context's one reference and releases it when destroyed. Drawing a layer reads the surface
 * behind its context at that moment, so everything drawn into the layer until then shows.
 */
#include "host/mac/CGLayer.h"

#include <cmath>

#include "host/mac/world.h"
#include "host/raster/Surface.h"

class CGLayer : public NSObject {
public:
    CGLayer(CGContextRef context, CGSize size) : context_(context), size_(size) {}
    CGContextRef context_;  // one reference, the layer's
    CGSize size_;

protected:
    // Protected, so a layer ends only through release.
    ~CGLayer() override { CGContextRelease(context_); }
};

CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, CFDictionaryRef) {
    if (!context || hostmac::CurrentMachine().failures().Take("CGLayerCreateWithContext")) return nullptr;
    // Sides are checked before rounding up, so 10.2 by 5 becomes an 11 by 5 surface and never
    // exceeds kMaxSide.
    if (!(size.width > 0) || !(size.height > 0) || size.width > raster::kMaxSide || size.height > raster::kMaxSide)
        return nullptr;
    int width = static_cast<int>(std::ceil(size.width)), height = static_cast<int>(std::ceil(size.height));
    std::shared_ptr<raster::Surface> pixels = raster::Surface::Create(raster::Format::Bgra32, width, height);
    CGContextRef own = hostmac::CreateSurfaceContext(std::move(pixels));
    if (!own) return nullptr;
    return new CGLayer(own, NSMakeSize(width, height));
}

// Not retained for the caller; it is the layer's own reference that the caller borrows.
CGContextRef CGLayerGetContext(CGLayerRef layer) { return layer ? layer->context_ : nullptr; }
CGSize CGLayerGetSize(CGLayerRef layer) { return layer ? layer->size_ : CGSize{}; }

CGLayerRef CGLayerRetain(CGLayerRef layer) {
    if (layer) layer->retain();
    return layer;
}

void CGLayerRelease(CGLayerRef layer) {
    if (layer) layer->release();
}

void CGContextDrawLayerInRect(CGContextRef context, CGRect rect, CGLayerRef layer) {
    if (!context || !layer) return;
    std::shared_ptr<raster::Surface> pixels = hostmac::ContextSurface(layer->context_);
    if (pixels) hostmac::DrawSurface(context, rect, *pixels);
}

void CGContextDrawLayerAtPoint(CGContextRef context, CGPoint point, CGLayerRef layer) {
    if (!layer) return;
    CGContextDrawLayerInRect(context, CGRectMake(point.x, point.y, layer->size_.width, layer->size_.height), layer);
}
