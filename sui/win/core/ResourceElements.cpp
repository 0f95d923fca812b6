/*
 * Builds the resource objects of markup resource elements and hands them over when a resource file
 * is published, and also holds the Property declaration of expressions and a Base64 decoder. Each
 * resource class routes property reads and writes through a static name table and falls back to
 * its base class for names the table lacks. CreateResourceElement picks the class by element name,
 * applies every attribute and requires an Id. PublishResources then turns colours into named
 * colours and passes other resources to the global scope.
 */
#include "sui/win/core/ResourceElements.h"

#include <memory>
#include <new>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Element.h"
#include "sui/win/core/SystemSettingsWatcher.h"

// ---- Color ------------------------------------------------------------------------------------

namespace {

const PropertyTable<ColorElementResource>& ColorProperties() {
    using R = ColorElementResource;
    // The Color property can only be written, because its reader is null.
    static const PropertyRow<R> rows[] = {
        {u"Color",
         [](R& resource, const WCHAR* text) -> int {
             Color color;
             // Text that does not parse as a colour is refused before anything changes.
             if (!ParseColorValue(text, color)) return kSuiInvalidValue;
             return resource.SetColor(color);
         },
         nullptr},
    };
    static const PropertyTable<R> table(rows);
    return table;
}

}  // namespace

int ColorElementResource::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Names the table lacks go to ElementResource through the fallback lambda. The same pattern
    // serves Get below.
    return ColorProperties().Set(*this, name, value, [&] { return ElementResource::SetProperty(name, value); });
}

int ColorElementResource::EnumeratePropertyNames(NameList& names) {
    ColorProperties().Enumerate(names);
    return ElementResource::EnumeratePropertyNames(names);
}

bool ColorElementResource::GetProperty(const WCHAR* name, SuiString& value) {
    return ColorProperties().Get(*this, name, value, [&] { return ElementResource::GetProperty(name, value); });
}

int ColorElementResource::SetColor(Color color) {
    if (IsAdded()) return kSuiCannotChangeNow;
    // Zeroed first, so a named-colour reference or a transparent colour leaves the channels black.
    red_ = green_ = blue_ = 0;
    if (color.IsNamedColorReference()) {
        transparent_ = false;
    } else if (color.IsTransparent()) {
        transparent_ = true;
    } else {
        // COLORREF keeps red in the low byte, green next and blue above it. For example,
        // 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
        COLORREF rgb = ToColorRef(color);
        red_ = static_cast<uint8_t>(rgb & 0xFF);
        green_ = static_cast<uint8_t>((rgb >> 8) & 0xFF);
        blue_ = static_cast<uint8_t>((rgb >> 16) & 0xFF);
        transparent_ = false;
    }
    return kSuiOk;
}

int ColorElementResource::SetRgb(uint8_t red, uint8_t green, uint8_t blue) {
    if (IsAdded()) return kSuiCannotChangeNow;
    red_ = red;
    green_ = green;
    blue_ = blue;
    transparent_ = false;
    return kSuiOk;
}

// ---- Resource elements ------------------------------------------------------------------------

ElementResource* CreateResourceElement(const WCHAR* name, const WCHAR** attributes, int version, SuiString& error) {
    MarkupResourceKind kind;
    if (!MarkupResourceKindOf(name, version, kind)) {
        error.Format(u"Unknown element type '%1'.", name);
        return nullptr;
    }
    // Owns the new resource until it is returned, so every early error return destroys it.
    std::unique_ptr<ElementResource> resource;
    switch (kind) {
        case MarkupResourceKind::String: resource.reset(new (std::nothrow) StringElementResource); break;
        case MarkupResourceKind::Defaults: resource.reset(new (std::nothrow) DefaultsElementResource); break;
        case MarkupResourceKind::Color: resource.reset(new (std::nothrow) ColorElementResource); break;
        case MarkupResourceKind::Bitmap: resource.reset(new (std::nothrow) BitmapElementResource); break;
    }
    if (!resource) {
        error.Assign(GetSuiResultMessage(kSuiOutOfMemory));
        return nullptr;
    }
    // attributes is a null-terminated list of name/value pairs. The first pair the resource
    // refuses aborts creation with that result's text.
    for (int i = 0; attributes[i]; i += 2) {
        int result = resource->SetProperty(attributes[i], attributes[i + 1]);
        if (result != kSuiOk) {
            error.Assign(GetSuiResultMessage(result));
            return nullptr;
        }
    }
    // Checked only after all attributes are applied, because the Id arrives among them.
    if (IsNullOrEmpty(resource->GetId())) {
        error.Format(u"Resource '%1' must specify the Id property.", name);
        return nullptr;
    }
    // The caller takes ownership.
    return resource.release();
}

// ---- Property declarations ----------------------------------------------------------------------

namespace {

const PropertyTable<ExpressionProperty>& DeclarationProperties() {
    using P = ExpressionProperty;
    // Only Name can be read back, because the three value setters have no reader.
    static const PropertyRow<P> rows[] = {
        {u"Name", [](P& p, const WCHAR* text) { return p.SetName(text); },
         [](P& p, SuiString& text) { return text.Assign(p.GetName()); }},
        {u"StringValue", [](P& p, const WCHAR* text) { return p.SetStringValue(text); }, nullptr},
        {u"NumberValue", [](P& p, const WCHAR* text) { return p.SetNumberValue(text); }, nullptr},
        {u"BooleanValue", [](P& p, const WCHAR* text) { return p.SetBooleanValue(text); }, nullptr},
    };
    static const PropertyTable<P> table(rows);
    return table;
}

}  // namespace

int ExpressionProperty::SetProperty(const WCHAR* name, const WCHAR* value) {
    return DeclarationProperties().Set(*this, name, value, [&] { return ObjectWithProperties::SetProperty(name, value); });
}

int ExpressionProperty::EnumeratePropertyNames(NameList& names) {
    DeclarationProperties().Enumerate(names);
    return ObjectWithProperties::EnumeratePropertyNames(names);
}

bool ExpressionProperty::GetProperty(const WCHAR* name, SuiString& value) {
    return DeclarationProperties().Get(*this, name, value, [&] { return ObjectWithProperties::GetProperty(name, value); });
}

bool ExpressionProperty::Build(const WCHAR** attributes, SuiString& error) { return declaration_.Build(attributes, error); }

bool ExpressionProperty::DeclareOn(Element* element) const {
    const WCHAR* name = declaration_.GetName();
    const ExpressionValue& value = declaration_.GetValue();
    switch (value.GetType()) {
        case ExpressionValueType::String: return element->SetExpressionPropertyString(name, value.GetText());
        case ExpressionValueType::Number: return element->SetExpressionPropertyNumber(name, value.GetNumber());
        case ExpressionValueType::Boolean: return element->SetExpressionPropertyBoolean(name, value.GetBoolean());
        default: return false;
    }
}

// ---- Publishing ---------------------------------------------------------------------------------

void PublishResources(std::vector<ElementResource*>& resources) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    // Suspended across the whole batch, so the colour definitions do not each trigger their own
    // refresh.
    if (watcher) watcher->Suspend();
    for (ElementResource* resource : resources) {
        if (resource->GetKind() == ElementResource::kColor) {
            auto* color = static_cast<ColorElementResource*>(resource);
            // A transparent Color resets its named colour to the default instead of defining one.
            if (color->IsTransparent()) SetNamedColorToDefault(color->GetId());
            else DefineNamedColor(color->GetId(), color->GetRed(), color->GetGreen(), color->GetBlue());
            delete color;
        } else if (!AddGlobalResource(resource)) {
            // Deleted only when the global scope refuses it. An accepted resource is not deleted
            // here.
            delete resource;
        }
    }
    // Every pointer has been deleted or handed over by this point, so the list is only cleared.
    resources.clear();
    if (watcher) watcher->Resume();
}

// ---- Base64 -------------------------------------------------------------------------------------

namespace {

// Maps one character of the standard alphabet to its six-bit value, and anything else to -1.
int Base64CharValue(WCHAR c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}

}  // namespace

bool DecodeBase64(const WCHAR* text, int count, uint8_t* buffer, DWORD* size) {
    if (!text || !size) return false;
    DWORD capacity = *size, written = 0;
    int group[4];
    int held = 0;
    // Packs the held sextets into 24 bits, with missing ones as zero, and writes the top n bytes.
    // Byte i is bits >> (16 - 8 i).
    auto emit = [&](int n) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = (bits << 6) | static_cast<uint32_t>(i < held ? group[i] : 0);
        for (int i = 0; i < n; ++i) {
            // A null buffer fails on the first byte it would write, and so does a full one. In
            // both cases *size is left unchanged.
            if (written >= capacity || !buffer) return false;
            buffer[written++] = static_cast<uint8_t>(bits >> (16 - 8 * i));
        }
        return true;
    };
    for (int i = 0; (count < 0 || i < count) && text[i]; ++i) {
        int value = Base64CharValue(text[i]);
        if (value < 0) continue;
        group[held++] = value;
        if (held == 4) {
            if (!emit(3)) return false;
            held = 0;
        }
    }
    // A partial group of k characters gives k - 1 bytes. Three characters give two bytes, two give
    // one, and a lone character gives none.
    if (held >= 2 && !emit(held - 1)) return false;
    *size = written;
    return true;
}
