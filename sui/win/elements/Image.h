#pragma once
// A picture named by its ImageId. Until images are decoded it takes no room and draws nothing;
// an image that cannot be had is left out the same way.
#include "sui/win/core/Element.h"
#include "sui/win/core/ImageReference.h"

class Image : public Element {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    static Element* Create();

    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    // Stores a different id and loads the picture again.
    int SetImageId(const WCHAR* id);
    const WCHAR* GetImageId() const { return image_.GetText(); }

private:
    ImageReference image_;
};
