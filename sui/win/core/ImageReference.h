#pragma once
// The value of image-id properties: either "*Name", the Bitmap resource Name found from the element
// through its scopes and ancestors and then the global scope when it is needed, or a resource
// identifier whose bitmap is loaded as soon as the text is set.
#include "sui/core/SuiString.h"
#include "sui/win/core/BitmapRef.h"

class Element;

class ImageReference {
public:
    ImageReference() = default;
    ImageReference(const ImageReference&) = delete;
    ImageReference& operator=(const ImageReference&) = delete;

    // Releases what was held and keeps the text; false without memory.
    bool Set(const WCHAR* text);
    const WCHAR* GetText() const { return text_.c_str(); }
    bool IsResourceReference() const { return isResourceReference_; }
    const WCHAR* GetResourceName() const { return name_.c_str(); }
    // The bitmap to draw: for "*Name" the resource's (from the element, or the global scope without
    // one) when it exists, else the bitmap loaded from the identifier; null when there is none.
    BitmapRef* Resolve(Element* element);

private:
    SuiString text_;
    bool isResourceReference_ = false;
    SuiString name_;
    BitmapRef bitmap_;
};
