#pragma once
// The markup element "Image": a picture named by ImageId, found through the host (a resource
// name, "file:PATH", or "*Name" for a Bitmap resource in the element's scope, then in the
// resource files), read as PNG, mirrored, lightened or darkened, cut into AnimationFrames
// frames, tinted, played by AnimationScript and drawn by its SUIImageView.
//
// Image ids take parameters after "?": "Name=value" pairs separated by ",", read character for
// character. A pair sets that property on the element unless the element has a value of its own
// (markup, defaults, or an earlier parameter); TintColor becomes the binding "~" and the value
// (an identifier such as LinkColor, or an expression whose text is the colour), except a
// "#RRGGBB" text, which is the colour itself; Lighten and Darken
// change the picture's colours; the icon parameters (Width, Height, VgaColor) do not concern
// pictures. A pair without a name is skipped.
//
// AnimationFrames 0 (or none) takes the frame count from the picture's "pAni" chunk, else 1;
// MillisecondsPerFrame 0 takes the picture's frame time. DisabledOpacity is 64 by default.
// A picture that cannot be had (no name, no file, not ".png", damaged, an unknown Bitmap name)
// gives no picture and one logged line naming it; the element then measures as nothing.
#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/util/SUIAnimatedImage.h"

class SUIImageView;

class SUIImage : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"Image"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    SUIImageView* imageView() const;

    bool ensureImageLoaded();
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize size) override;
    float opacity();
    void setAnimationRunning(bool running) override;
    bool animationRunning() const { return m_animating; }
    void setAnimatedImage(SUIAnimatedImage* image);
    SUIAnimatedImage* animatedImage() const { return m_animatedImage.get(); }
    void setNSImage(NSImage* image);
    bool handlePropertyChanged(const char16_t* name) override;
    void releaseCachedObjects() override;

    // The picture name of ImageId, applying its parameters (private to the element, open to tests).
    std::u16string parseImageId();
    // Whether the text reads as a binding expression.
    bool ParsesAsExpression(const std::u16string& text);

protected:
    ~SUIImage() override;

private:
    CGImageRef createBaseImage();
    CGImageRef createImageFromURL(CFURLRef url, const std::string& name);
    CGImageRef createImageFromBitmapResource(const std::u16string& id);
    CGImageRef copyTransformedImage(CGImageRef image);
    CGImageRef copyImage(CGImageRef image, CGAffineTransform transform);
    void LogPictureProblem(const std::string& what);

    SUIRef<SUIAnimatedImage> m_animatedImage;
    bool m_animating = false;
    bool m_parsingImageId = false;
    // What the picture file declared, and the colour parameters of the image id.
    int m_fileFrameCount = 1, m_fileMsPerFrame = 0;
    int m_lighten = 0, m_darken = 0;
    // A picture that cannot be had is tried again at each refresh but logged once, until a picture
    // property changes.
    bool m_problemLogged = false;
};
