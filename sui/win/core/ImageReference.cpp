/*
 * Parses image text into a resource name or a loaded bitmap, and picks which one to draw.
 */
#include "sui/win/core/ImageReference.h"

#include "sui/core/SuiText.h"
#include "sui/win/core/Element.h"

bool ImageReference::Set(const WCHAR* text) {
    bitmap_.Release();
    isResourceReference_ = false;
    name_.Empty();
    if (!text_.Assign(text ? text : u"")) return false;
    const WCHAR* p = SkipWhitespace(text_.c_str());
    // Whitespace is skipped on both sides of the star, so " * Logo" names the resource Logo and
    // loads no file.
    if (*p == u'*') {
        isResourceReference_ = true;
        return name_.Assign(SkipWhitespace(p + 1));
    }
    if (!text_.IsEmpty()) bitmap_.Load(text_.c_str());
    return true;
}

BitmapRef* ImageReference::Resolve(Element* element) {
    if (isResourceReference_) {
        BitmapRef* found = element ? element->FindBitmapResource(name_.c_str()) : FindGlobalBitmapResource(name_.c_str());
        // A missing resource falls back to bitmap_, which is empty for star text, so the result is
        // null.
        if (found) return found;
    }
    return bitmap_.IsEmpty() ? nullptr : &bitmap_;
}
