#include "sui/win/core/ResourceElements.h"

#include <memory>
#include <new>

#include "sui/win/core/Element.h"
#include "sui/win/core/PropertyValues.h"
#include "sui/win/core/SuiText.h"
#include "sui/win/core/SystemSettingsWatcher.h"

// ---- Color ------------------------------------------------------------------------------------

namespace {

const PropertyTable<ColorElementResource>& ColorProperties() {
    using R = ColorElementResource;
    static const PropertyRow<R> rows[] = {
        {u"Color",
         [](R& resource, const WCHAR* text) -> int {
             Color color;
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
    red_ = green_ = blue_ = 0;
    if (color.IsNamedColorReference()) {
        transparent_ = false;
    } else if (color.IsTransparent()) {
        transparent_ = true;
    } else {
        COLORREF rgb = color.ToColorRef();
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
    static const struct {
        const WCHAR* local;
        ElementResource::Kind kind;
    } kKinds[] = {{u"String", ElementResource::kString},
                  {u"Defaults", ElementResource::kDefaults},
                  {u"Color", ElementResource::kColor},
                  {u"Bitmap", ElementResource::kBitmap}};
    const WCHAR* local = nullptr;
    if (PrefixMatches(name, u"urn:schemas:sable-net:sui:resources:")) local = name + 36;
    else if (version == 0 && PrefixMatches(name, u"Resource.")) local = name + 9;
    std::unique_ptr<ElementResource> resource;
    for (const auto& kind : kKinds) {
        if (!local || !StringsEqual(local, kind.local)) continue;
        switch (kind.kind) {
            case ElementResource::kString: resource.reset(new (std::nothrow) StringElementResource); break;
            case ElementResource::kDefaults: resource.reset(new (std::nothrow) DefaultsElementResource); break;
            case ElementResource::kColor: resource.reset(new (std::nothrow) ColorElementResource); break;
            case ElementResource::kBitmap: resource.reset(new (std::nothrow) BitmapElementResource); break;
        }
        if (!resource) {
            error.Assign(GetSuiResultMessage(kSuiOutOfMemory));
            return nullptr;
        }
    }
    if (!resource) {
        error.Format(u"Unknown element type '%1'.", name);
        return nullptr;
    }
    for (int i = 0; attributes[i]; i += 2) {
        int result = resource->SetProperty(attributes[i], attributes[i + 1]);
        if (result != kSuiOk) {
            error.Assign(GetSuiResultMessage(result));
            return nullptr;
        }
    }
    if (IsNullOrEmpty(resource->GetId())) {
        error.Format(u"Resource '%1' must specify the Id property.", name);
        return nullptr;
    }
    return resource.release();
}

// ---- Property declarations ----------------------------------------------------------------------

bool IsValidPropertyName(const WCHAR* name) {
    const WCHAR* p = SkipWhitespace(name ? name : u"");
    auto letter = [](WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; };
    if (!letter(*p)) return false;
    for (++p; *p; ++p)
        if (!letter(*p) && !(*p >= u'0' && *p <= u'9')) return false;
    return true;
}

namespace {

const PropertyTable<ExpressionProperty>& DeclarationProperties() {
    using P = ExpressionProperty;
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

int ExpressionProperty::SetName(const WCHAR* name) {
    if (!name_.Assign(name ? name : u"") || !name_.Trim()) return kSuiOutOfMemory;
    return kSuiOk;
}

int ExpressionProperty::SetStringValue(const WCHAR* text) {
    value_.SetString(text ? text : u"");
    return kSuiOk;
}

int ExpressionProperty::SetNumberValue(const WCHAR* text) {
    int32_t number = 0;
    if (!text || !ParseExpressionInteger(text, TextLength(text), &number)) return kSuiInvalidValue;
    value_.SetNumber(number);
    return kSuiOk;
}

int ExpressionProperty::SetBooleanValue(const WCHAR* text) {
    const WCHAR* p = SkipWhitespace(text ? text : u"");
    if (StringsEqual(p, u"true")) value_.SetBoolean(true);
    else if (StringsEqual(p, u"false")) value_.SetBoolean(false);
    else return kSuiInvalidValue;
    return kSuiOk;
}

bool ExpressionProperty::Build(const WCHAR** attributes, SuiString& error) {
    for (int i = 0; attributes[i]; i += 2) {
        int result = SetProperty(attributes[i], attributes[i + 1]);
        if (result != kSuiOk) {
            error.Assign(GetSuiResultMessage(result));
            return false;
        }
    }
    if (!IsValidPropertyName(name_.c_str())) {
        error.Assign(u"Property must specify a valid property name for the Name property.");
        return false;
    }
    if (!value_.IsDefined()) {
        error.Assign(u"Property must specify one of the StringValue, NumberValue, or BooleanValue properties.");
        return false;
    }
    return true;
}

bool ExpressionProperty::DeclareOn(Element* element) const {
    switch (value_.GetType()) {
        case ExpressionValueType::String: return element->SetExpressionPropertyString(name_.c_str(), value_.GetText());
        case ExpressionValueType::Number: return element->SetExpressionPropertyNumber(name_.c_str(), value_.GetNumber());
        case ExpressionValueType::Boolean: return element->SetExpressionPropertyBoolean(name_.c_str(), value_.GetBoolean());
        default: return false;
    }
}

// ---- Publishing ---------------------------------------------------------------------------------

void PublishResources(std::vector<ElementResource*>& resources) {
    SystemSettingsWatcher* watcher = SystemSettingsWatcher::Instance();
    if (watcher) watcher->Suspend();
    for (ElementResource* resource : resources) {
        if (resource->GetKind() == ElementResource::kColor) {
            auto* color = static_cast<ColorElementResource*>(resource);
            if (color->IsTransparent()) SetNamedColorToDefault(color->GetId());
            else DefineNamedColor(color->GetId(), color->GetRed(), color->GetGreen(), color->GetBlue());
            delete color;
        } else if (!AddGlobalResource(resource)) {
            delete resource;
        }
    }
    resources.clear();
    if (watcher) watcher->Resume();
}

// ---- Base64 -------------------------------------------------------------------------------------

namespace {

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
    auto emit = [&](int n) {
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) bits = (bits << 6) | static_cast<uint32_t>(i < held ? group[i] : 0);
        for (int i = 0; i < n; ++i) {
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
    if (held >= 2 && !emit(held - 1)) return false;
    *size = written;
    return true;
}
