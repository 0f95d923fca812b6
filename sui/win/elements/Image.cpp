#include "sui/win/elements/Image.h"

#include <new>

SUI_DEFINE_ELEMENT_TYPE(Image, Element, u"Image")

namespace {

const PropertyTable<Image>& ImageProperties() {
    static const PropertyRow<Image> rows[] = {
        Property<TextValue, Image, &Image::SetImageId, &Image::GetImageId>(u"ImageId"),
    };
    static const PropertyTable<Image> table(rows);
    return table;
}

}  // namespace

Element* Image::Create() { return new (std::nothrow) Image; }

int Image::SetProperty(const WCHAR* name, const WCHAR* value) {
    return ImageProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int Image::EnumeratePropertyNames(NameList& names) {
    ImageProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool Image::GetProperty(const WCHAR* name, SuiString& value) {
    return ImageProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

int Image::SetImageId(const WCHAR* id) {
    if (SuiString(image_.GetText()).Equals(id ? id : u"")) return kSuiOk;
    if (!image_.Set(id ? id : u"")) return kSuiOutOfMemory;
    InvalidateLayout();
    Invalidate(nullptr);
    return kSuiOk;
}
