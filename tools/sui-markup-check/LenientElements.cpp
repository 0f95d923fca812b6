#include "tools/sui-markup-check/LenientElements.h"

#include "sui/core/SuiText.h"
#include "sui/win/core/ElementRegistrations.h"
#include "sui/win/core/Panels.h"

namespace {

// Stands in for an element class of a registered name: any number of children, any text.
class PlaceholderElement : public MultiChildPanel {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit PlaceholderElement(const WCHAR* name) : name_(name) {}
    int SetTextContent(const WCHAR*) override { return kSuiOk; }
    const WCHAR* GetPlaceholderName() const { return name_; }

private:
    const WCHAR* name_;  // the registration table's static text
};

// The type name is the name it stands for.
int PlaceholderElement::StaticTypeId() {
    static const int id = AllocateElementTypeId();
    return id;
}
const WCHAR* PlaceholderElement::GetTypeName() const { return name_; }
int PlaceholderElement::GetTypeId() const { return StaticTypeId(); }
Element* PlaceholderElement::CastTo(int typeId) { return typeId == StaticTypeId() ? this : MultiChildPanel::CastTo(typeId); }

}  // namespace

Element* LenientFallback::CreateUnknownElement(const WCHAR* typeName) {
    int count = 0;
    const ElementRegistration* rows = GetElementRegistrations(count);
    for (int i = 0; i < count; ++i) {
        if (!StringsEqual(rows[i].name, typeName) || rows[i].factory) continue;
        // A tooltip must be one to become its owner's tooltip.
        if (StringsEqual(typeName, u"ToolTip")) return new ToolTip;
        return new PlaceholderElement(rows[i].name);
    }
    return nullptr;
}

namespace {

// The ToolTip class is not registered, so a tooltip in a lenient parse is one this fallback made;
// its own properties and text are taken like a placeholder's.
bool StandsIn(Element* element) { return IsPlaceholderElement(element) || (element && element->As<ToolTip>()); }

}  // namespace

bool LenientFallback::OnSetPropertyFailed(Element* element, const WCHAR*, const WCHAR*, int result) {
    return result == kSuiNoSuchProperty && StandsIn(element);
}

bool LenientFallback::OnSetTextFailed(Element* element, const WCHAR*, int) { return StandsIn(element); }

bool IsPlaceholderElement(Element* element) {
    return element && element->CastTo(PlaceholderElement::StaticTypeId()) != nullptr;
}
