#pragma once
// The markup element "BackgroundImage": shows the platform image that code gives it with setImage
// (nothing in the framework loads one), in an SNBackgroundImageView; it fills its parent both ways
// by default and measures as its image's size.
#include "host/mac/NSImage.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"

class SUIBackgroundImage : public SUIBaseElement {
public:
    const char16_t* elementName() const override { return u"BackgroundImage"; }
    SUIDefaults* elementDefaults() const override;
    ViewFactory viewClass() const override;
    void setImage(NSImage* image);
    NSImage* image() const { return m_bgImage.get(); }
    void updateView(NSView* view) override;
    NSSize desiredContentSizeWithMax(NSSize size) override;
    void releaseCachedObjects() override;

private:
    SUIRef<NSImage> m_bgImage;
};
