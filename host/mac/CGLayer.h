#pragma once
// CGLayer: an offscreen drawing made for a context, drawn into contexts later as a picture.
// Kept from the platform: a layer has the size it was made with (rounded up to whole pixels) and
// its own context, transparent at first, y-up from its bottom-left corner; drawing a layer into a
// rectangle scales it to the rectangle; the layer lives while referenced.
// Not kept: layers sharing the device of the context they were made for (each holds plain
// pixels), auxiliary info.
// Failure switch: "CGLayerCreateWithContext" makes the call answer NULL.
#include "host/mac/types.h"

#include "host/mac/CFDictionary.h"
#include "host/mac/CGContext.h"

class CGLayer;
using CGLayerRef = CGLayer*;

// NULL without a context, for an empty size or a side above the raster core's limit.
CGLayerRef CGLayerCreateWithContext(CGContextRef context, CGSize size, CFDictionaryRef auxiliaryInfo);
CGContextRef CGLayerGetContext(CGLayerRef layer);
CGSize CGLayerGetSize(CGLayerRef layer);
CGLayerRef CGLayerRetain(CGLayerRef layer);
void CGLayerRelease(CGLayerRef layer);
void CGContextDrawLayerInRect(CGContextRef context, CGRect rect, CGLayerRef layer);
void CGContextDrawLayerAtPoint(CGContextRef context, CGPoint point, CGLayerRef layer);
