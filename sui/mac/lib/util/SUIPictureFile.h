#pragma once
// What the framework reads from a picture file besides its pixels, and the colour changes an
// image id's parameters ask of a picture:
// - the animation a PNG declares in the framework's own "pAni" chunk (8 bytes: the frame count and
//   the frame time in hundredths of a second, both 32-bit little-endian; the last chunk counts;
//   a shorter chunk is ignored; a count below 1 is 1 and a time below 0 is 0);
// - Lighten and Darken: every colour channel raised (lowered) by the amount, within 0-255, on the
//   un-premultiplied colour (Lighten first); transparent pixels stay as they are.
#include <string>

#include "host/mac/CGImage.h"

struct SUIPictureFrames {
    int count = 1;
    int msPerFrame = 0;
};

SUIPictureFrames SUIReadPictureFrames(const std::string& png);

// A new picture (one reference) with the change applied, or null when the bitmap context cannot be
// made. Amounts of 0 change nothing.
CGImageRef SUICopyLightened(CGImageRef image, int lighten, int darken);
