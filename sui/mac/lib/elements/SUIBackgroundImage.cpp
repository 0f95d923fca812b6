/*
 * Supplies the BackgroundImage element's defaults, its view factory and its image handling.
 * setImage stores the image and hands it to the current SNBackgroundImageView, and updateView
 * hands it to any view built later.
 */
#include "sui/mac/lib/elements/SUIBackgroundImage.h"

#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/views/SNBackgroundImageView.h"

namespace {

NSView* MakeBackgroundImageView(NSRect frame) { return new SNBackgroundImageView(frame); }

}  // namespace

SUIDefaults* SUIBackgroundImage::elementDefaults() const {
    // Built on the first call only, then shared by every instance.
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"true", u"FillHorizontal"}, {u"true", u"FillVertical"}});
        made->setName(u"BackgroundImage");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIBackgroundImage::viewClass() const { return &MakeBackgroundImageView; }

void SUIBackgroundImage::setImage(NSImage* image) {
    // The same image again returns early, so the view is not updated.
    if (image == m_bgImage.get()) return;
    m_bgImage = SUIRef<NSImage>(image);
    if (auto* view = dynamic_cast<SNBackgroundImageView*>(outerContentView())) view->setImage(image);
}

void SUIBackgroundImage::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    if (auto* imageView = dynamic_cast<SNBackgroundImageView*>(view)) imageView->setImage(m_bgImage.get());
}

// With no image the element measures as zero by zero; the maximum passed in is ignored.
NSSize SUIBackgroundImage::desiredContentSizeWithMax(NSSize) { return m_bgImage ? m_bgImage->size() : NSSize{}; }

void SUIBackgroundImage::releaseCachedObjects() {
    setImage(nullptr);
    // After the image is dropped, the host is asked for an update, if there is a host.
    if (host()) host()->scheduleUpdate();
}
