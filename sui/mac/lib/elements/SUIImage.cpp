/*
 * Turns an Image element's ImageId into a shown, possibly animated picture. ensureImageLoaded
 * builds and caches an SUIAnimatedImage. To do so, createBaseImage parses ImageId, applying its
 * parameters, reads a PNG from a Bitmap resource or a host-found URL, applies Lighten or Darken
 * and then mirroring. Frame count, tint, script and timing come from properties or from the file.
 * updateView and desiredContentSizeWithMax both go through that cache, and a change to any picture
 * property drops it so the next refresh rebuilds it. Problems are logged at most once until a
 * picture property changes or cached objects are released.
 */
#include "sui/mac/lib/elements/SUIImage.h"

#include <algorithm>

#include "host/mac/CFNumber.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIPictureFile.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sui/mac/lib/views/SUIImageView.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIPictureLoading.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

NSView* ImageMakeView(NSRect frame) { return new SUIImageView(frame); }

// The properties that make up the picture: a change to any of them makes a new one.
bool ImageIsPictureProperty(const char16_t* name) {
    // A name in this list makes handlePropertyChanged drop the cached picture and re-arm logging.
    static const char16_t* const kPictureProperties[] = {u"ImageId",         u"TintColor",       u"FlipHorizontal",
                                                         u"FlipVertical",    u"AnimationFrames", u"AnimationScript",
                                                         u"MillisecondsPerFrame", u"MillisecondsBeforeRepeat"};
    for (const char16_t* picture : kPictureProperties)
        if (StringsEqual(picture, name)) return true;
    return false;
}

// A value that is not an NSNumber, null included, gives the fallback.
int ImageIntOr(NSObject* value, int fallback) {
    auto* number = SUIAs<NSNumber>(value);
    return number ? number->intValue() : fallback;
}

}  // namespace

SUIDefaults* SUIImage::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        // Only DisabledOpacity is defaulted: 64 of 255, about a quarter opaque, which opacity()
        // uses while the element is disabled.
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"64", u"DisabledOpacity"}});
        made->setName(u"Image");
        return made;
    }();
    return defaults;
}

SUIBaseElement::ViewFactory SUIImage::viewClass() const { return &ImageMakeView; }

SUIImageView* SUIImage::imageView() const { return dynamic_cast<SUIImageView*>(outerContentView()); }

// Its view's animation is stopped by the base element's release.
SUIImage::~SUIImage() = default;

// Only the first problem is traced, at level 1. The flag is cleared by a picture property change
// or by releaseCachedObjects, so each picture setup reports at most one line.
void SUIImage::LogPictureProblem(const std::string& what) {
    if (m_problemLogged) return;
    m_problemLogged = true;
    std::string line = "Image " + SUIUtf8(elementId().c_str()) + ": " + what;
    Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
}

bool SUIImage::ParsesAsExpression(const std::u16string& text) {
    // The text is tried as a "~" binding; only whether it parses counts, and the error text is
    // discarded.
    SUIRef<SUIBinding> binding = SUIRef<SUIBinding>::Adopt(SUIBinding::bindingWithAttribute((u"~" + text).c_str(), this));
    SuiString error;
    return binding->Parse(&error);
}

// Splits ImageId at the first "?" into the returned picture name and comma-separated pairs. For
// example, "arrow?Lighten=20,Foo,TintColor=LinkColor" returns "arrow", sets m_lighten to 20 and
// skips Foo. It sets TintColor to "~LinkColor" when LinkColor parses as an expression and the
// element has no TintColor of its own.
std::u16string SUIImage::parseImageId() {
    // While this flag is set, handlePropertyChanged ignores the setValueForProperty calls below,
    // so applying parameters does not drop the picture being built.
    m_parsingImageId = true;
    // The colour amounts are reset on each parse, so a parameter removed from ImageId stops
    // applying.
    m_lighten = m_darken = 0;
    auto* text = SUIAs<NSString>(valueForProperty(u"ImageId", false));
    std::u16string id = text ? text->Units() : std::u16string();
    size_t question = id.find(u'?');
    std::u16string name = id.substr(0, question);
    // With no "?", the walk starts at the end and no parameters are read.
    size_t at = question == std::u16string::npos ? id.size() : question + 1;
    while (at < id.size()) {
        size_t equals = id.find(u'=', at);
        size_t comma = id.find(u',', at);
        std::u16string property, value;
        if (equals == std::u16string::npos || (comma != std::u16string::npos && comma < equals)) {
            // A pair without "=": its text up to the comma names nothing to set.
            at = comma == std::u16string::npos ? id.size() : comma + 1;
            continue;
        }
        property = id.substr(at, equals - at);
        size_t end = id.find(u',', equals + 1);
        value = id.substr(equals + 1, end == std::u16string::npos ? std::u16string::npos : end - equals - 1);
        at = end == std::u16string::npos ? id.size() : end + 1;  // a pair without a name is skipped too
        // A pair with an empty value, such as "Lighten=", is skipped as well.
        if (property.empty() || value.empty()) continue;
        if (property == u"Lighten" || property == u"Darken") {
            bool ok = false;
            // A value ParseByte rejects leaves the amount at the 0 set above.
            int amount = ParseByte(value.c_str(), &ok);
            if (ok) (property == u"Lighten" ? m_lighten : m_darken) = amount;
            continue;
        }
        if (property == u"Width" || property == u"Height" || property == u"VgaColor") continue;  // icons only
        if (valueForProperty(property.c_str(), false)) continue;  // the element's own value stays
        // A tint is an expression whose text is the colour (TintColor=LinkColor tints by that
        // variable); a "#RRGGBB" colour, which no expression reads, stays the colour it names.
        if (property == u"TintColor" && value[0] != u'~' && ParsesAsExpression(value)) value.insert(0, u"~");
        SuiString error;
        if (value[0] != u'~' && !propertyParser()->TypeValue(value.c_str(), property.c_str(), &error)) {
            // A value the property cannot take (a tint naming no colour) sets nothing.
            LogPictureProblem("image id parameter " + SUIUtf8(property.c_str()) + "=" + SUIUtf8(value.c_str()) +
                              " is not valid: " + SUIUtf8(error.c_str()));
            continue;
        }
        setValueForProperty(value.c_str(), property.c_str(), true);
    }
    // Every continue stays inside the loop, so this line always runs and the flag is cleared
    // before returning.
    m_parsingImageId = false;
    return name;
}

// On success, the frame count and frame time read from the same file replace the defaults that
// createBaseImage set.
CGImageRef SUIImage::createImageFromURL(CFURLRef url, const std::string& name) {
    std::string path = SUIPathOfURL(url);
    // Only PNG pictures are read; the name must say so exactly.
    if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) {
        LogPictureProblem("\"" + name + "\" (" + path + ") is not a PNG picture: no picture");
        return nullptr;
    }
    CGDataProviderRef provider = CGDataProviderCreateWithURL(url);
    CGImageRef image = provider ? CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault) : nullptr;
    if (image) {
        // Frame data are read only after the PNG decodes; a failed read keeps the defaults of 1
        // frame and 0 ms.
        SUIPictureFrames frames = SUIReadPictureFrames(provider->Bytes());
        m_fileFrameCount = frames.count;
        m_fileMsPerFrame = frames.msPerFrame;
    } else {
        LogPictureProblem("\"" + path + "\" cannot be read as a PNG picture: no picture");
    }
    CGDataProviderRelease(provider);
    return image;
}

// Takes the first source the Bitmap resource offers: embedded Base64Data, else a ResourceId file
// found by the host, else, with no Bitmap entry, the resource files' image for the id. A
// ResourceId the host cannot find gets no other source and is logged as no Bitmap resource.
CGImageRef SUIImage::createImageFromBitmapResource(const std::u16string& id) {
    std::u16string base64;
    std::u16string resourceName;
    if (auto* bitmap = SUIAs<NSDictionary>(FindMarkupResource(u"Bitmap", id))) {
        if (auto* data = SUIAs<NSString>(bitmap->objectForKey(SUIMakeNSString(u"Base64Data")))) base64 = data->Units();
        if (auto* named = SUIAs<NSString>(bitmap->objectForKey(SUIMakeNSString(u"ResourceId")))) resourceName = named->Units();
    }
    std::string bytes;
    if (!base64.empty()) {
        Sxi::ByteArray decoded = Sxi::ByteArray::FromBase64(Sxi::String(base64.c_str()), true);
        bytes.assign(reinterpret_cast<const char*>(decoded.Data()), static_cast<size_t>(decoded.Size()));
    } else if (!resourceName.empty()) {
        CFURLRef url = host() ? host()->imageByName(SUIMakeNSString(resourceName), false) : nullptr;
        if (url) return createImageFromURL(url, SUIUtf8(resourceName.c_str()));
    } else if (resources()) {
        if (auto* data = SUIAs<NSData>(resources()->imageForId(SUIMakeNSString(id)))) bytes = data->Bytes();
    }
    if (bytes.empty()) {
        LogPictureProblem("no Bitmap resource \"" + SUIUtf8(id.c_str()) + "\": no picture");
        return nullptr;
    }
    CGDataProviderRef provider = CGDataProvider::Make(bytes);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    if (!image) {
        LogPictureProblem("Bitmap resource \"" + SUIUtf8(id.c_str()) + "\" is not a PNG picture: no picture");
        return nullptr;
    }
    // The same bytes that decoded as PNG give the frame data.
    SUIPictureFrames frames = SUIReadPictureFrames(bytes);
    m_fileFrameCount = frames.count;
    m_fileMsPerFrame = frames.msPerFrame;
    return image;
}

CGImageRef SUIImage::createBaseImage() {
    // Set before anything is read, so a picture without frame data, or a failed load, never
    // carries the previous picture's values.
    m_fileFrameCount = 1;
    m_fileMsPerFrame = 0;
    std::u16string name = parseImageId();
    if (name.empty()) return nullptr;
    CGImageRef image = nullptr;
    // A leading "*" names a Bitmap resource; the star is removed before the lookup.
    if (name[0] == u'*') {
        image = createImageFromBitmapResource(name.substr(1));
    } else {
        CFURLRef url = SUIPictureURL(host(), name);
        if (name.rfind(u"file:", 0) == 0) name = name.substr(5);  // the path, in a report
        if (!url) {
            LogPictureProblem("no picture named \"" + SUIUtf8(name.c_str()) + "\"");
            return nullptr;
        }
        image = createImageFromURL(url, SUIUtf8(name.c_str()));
    }
    if (!image) return nullptr;
    // Lightening or darkening comes before mirroring; if SUICopyLightened gives nothing, the
    // unchanged picture goes on.
    if (m_lighten || m_darken) {
        if (CGImageRef changed = SUICopyLightened(image, m_lighten, m_darken)) {
            CGImageRelease(image);
            image = changed;
        }
    }
    // Each step returns a new reference and releases its input, so one reference leaves here for
    // the caller.
    CGImageRef transformed = copyTransformedImage(image);
    CGImageRelease(image);
    return transformed;
}

CGImageRef SUIImage::copyTransformedImage(CGImageRef image) {
    CGFloat width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGAffineTransform transform = CGAffineTransformIdentity;
    // Mirrors about the vertical axis, x to width - x: with width 100, 0 maps to 100 and 100 to 0.
    // Both flips together make a half turn, which is drawn too.
    if (boolValueForProperty(u"FlipHorizontal")) transform = CGAffineTransformConcat(transform, CGAffineTransformMake(-1, 0, 0, 1, width, 0));
    if (boolValueForProperty(u"FlipVertical")) transform = CGAffineTransformConcat(transform, CGAffineTransformMake(1, 0, 0, -1, 0, height));
    bool identity = transform.a == 1 && transform.b == 0 && transform.c == 0 && transform.d == 1 && transform.tx == 0 && transform.ty == 0;
    // With neither flip the same image comes back with a new reference, so the caller can always
    // release what it gets.
    if (identity) return CGImageRetain(image);
    CGImageRef copy = copyImage(image, transform);
    if (copy) return copy;
    LogPictureProblem("the mirrored picture cannot be made: shown unmirrored");
    return CGImageRetain(image);
}

CGImageRef SUIImage::copyImage(CGImageRef image, CGAffineTransform transform) {
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    CGColorSpaceRef space = CGColorSpaceCreateWithName(kCGColorSpaceGenericRGB);
    // 8 bits per component, 4 bytes per pixel, premultiplied alpha; a 10x3 picture has rows of 40
    // bytes.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, width * 4, space, kCGImageAlphaPremultipliedLast);
    CGColorSpaceRelease(space);
    if (!context) return nullptr;
    CGContextConcatCTM(context, transform);
    CGContextDrawImage(context, CGRectMake(0, 0, width, height), image);
    CGImageRef copy = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return copy;
}

bool SUIImage::ensureImageLoaded() {
    // The cache stays until handlePropertyChanged or releaseCachedObjects drops it, or
    // setAnimatedImage replaces it; while it is empty, every call retries.
    if (m_animatedImage) return true;
    CGImageRef bitmap = createBaseImage();
    if (!bitmap) return false;
    int frames = ImageIntOr(valueForProperty(u"AnimationFrames", false), 0);
    // A missing or non-number AnimationFrames, or one of 0 or below, uses the file's count.
    if (frames <= 0) frames = m_fileFrameCount;
    auto* tint = SUIAs<NSColor>(valueForProperty(u"TintColor", false));
    auto* scriptText = SUIAs<NSString>(valueForProperty(u"AnimationScript", false));
    int msPerFrame = intValueForProperty(u"MillisecondsPerFrame");
    if (msPerFrame <= 0) msPerFrame = m_fileMsPerFrame;
    int msBeforeRepeat = intValueForProperty(u"MillisecondsBeforeRepeat");
    m_animatedImage = SUIRef<SUIAnimatedImage>::Adopt(new SUIAnimatedImage(bitmap, frames));
    CGImageRelease(bitmap);
    m_animatedImage->setTintColor(tint);
    if (scriptText) {
        SUIRef<SUIAnimationScript> script = SUIRef<SUIAnimationScript>::Adopt(new SUIAnimationScript(scriptText->Units()));
        // A script with no steps is ignored and the frames play in plain order.
        if (script->numberOfSteps() > 0) m_animatedImage->setScript(script.get());
    }
    // Without a positive MillisecondsBeforeRepeat, the pause before repeating equals the frame
    // time: 100 ms per frame and no repeat value give 100 and 100.
    m_animatedImage->setDefaultMsPerFrame(msPerFrame, msBeforeRepeat > 0 ? msBeforeRepeat : msPerFrame);
    return true;
}

void SUIImage::updateView(NSView* view) {
    SUIBaseElement::updateView(view);
    auto* imageView = dynamic_cast<SUIImageView*>(view);
    // A view of another kind, or no picture, leaves the view as it was.
    if (!imageView || !ensureImageLoaded()) return;
    imageView->setAnimatedImage(m_animatedImage.get());
    imageView->setOpacity(opacity());
    imageView->setStretchModeHorizontal(intValueForProperty(u"HorizontalStretchMode"), intValueForProperty(u"VerticalStretchMode"));
    imageView->setAnimationRunning(m_animating);
}

// Measures as one frame's size, or as zero without a picture; the maximum size is not used.
NSSize SUIImage::desiredContentSizeWithMax(NSSize) { return ensureImageLoaded() ? m_animatedImage->frameSize() : NSSize{}; }

float SUIImage::opacity() {
    int value = intValueForProperty(isTrueDisabled() ? u"DisabledOpacity" : u"Opacity");
    // Opacity is kept as 0..255: DisabledOpacity 64 gives 64/255, about 0.25, and 300 clamps to 1.
    return static_cast<float>(std::clamp(value, 0, 255)) / 255.0f;
}

void SUIImage::setAnimationRunning(bool running) {
    // The flag is kept even without a view, so updateView applies it once a view exists.
    m_animating = running;
    if (SUIImageView* view = imageView()) view->setAnimationRunning(running);
}

void SUIImage::setAnimatedImage(SUIAnimatedImage* image) {
    // An image set here serves as the cache, so ensureImageLoaded does not load from ImageId while
    // it is set; null empties it and allows a reload.
    m_animatedImage = SUIRef<SUIAnimatedImage>(image);
    if (SUIImageView* view = imageView()) view->setAnimatedImage(image);
}

void SUIImage::setNSImage(NSImage* image) {
    CGImageRef bitmap = image ? image->CGImageForProposedRect(nullptr, nullptr, nullptr) : nullptr;
    // The NSImage's bitmap becomes a single frame; a null image, or one without a bitmap, clears
    // the picture.
    setAnimatedImage(bitmap ? SUIAnimatedImage::animatedImageWithImage(bitmap, 1) : nullptr);
}

bool SUIImage::handlePropertyChanged(const char16_t* name) {
    // During parseImageId, parameter writes report absorbed and reach neither the base nor the
    // cache reset.
    if (m_parsingImageId) return true;
    bool absorbed = SUIBaseElement::handlePropertyChanged(name);
    // A picture property drops the cache and re-arms the one-line log; the base's result is still
    // returned.
    if (ImageIsPictureProperty(name)) {
        m_animatedImage.Reset();
        m_problemLogged = false;
    }
    return absorbed;
}

void SUIImage::releaseCachedObjects() {
    // Drops the picture from both the element and the view, then asks the host for an update, so
    // the next update can build it again.
    m_animatedImage.Reset();
    m_problemLogged = false;
    if (SUIImageView* view = imageView()) view->setAnimatedImage(nullptr);
    if (host()) host()->scheduleUpdate();
}
