#include "sui/mac/lib/util/SUIResourcesImp.h"

#include "host/mac/CFData.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

#include <algorithm>

#include "sui/core/MarkupDeclarations.h"
#include "sui/core/ResourceFileReader.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIBinding.h"
#include "sui/mac/lib/util/SUIStrings.h"

// The file reader: every problem read past, each entry checked and kept.
class SUIResourceFileReader : public ResourceFileReader {
public:
    SUIResourceFileReader(SUIResourcesImp& resources, std::string file) : resources_(resources), file_(std::move(file)) {}
    bool Read(const std::string& bytes) {
        Reset();
        BeginReading();
        return Parse(bytes.data(), bytes.size());
    }

protected:
    bool ReadPastProblem(const char16_t* positioned) override {
        SUILogReadingProblem(resources_.observer_, file_, positioned, tag_.c_str());
        return true;
    }
    void OnStartElement(const char16_t* name, const char16_t** attributes) override {
        tag_ = name;
        ResourceFileReader::OnStartElement(name, attributes);
    }
    void OnResource(const char16_t* name, const char16_t** attributes) override {
        MarkupResourceKind kind;
        if (!MarkupResourceKindOf(name, GetVersion(), kind)) {
            SuiString message;
            message.Format(u"Unknown element type '%1'.", name);
            Problem(message.c_str());
            return;
        }
        SuiString id, error;
        if (!CheckResourceDeclaration(kind, name, attributes, id, error)) {
            Problem(error.c_str());
            return;
        }
        SUIResourcesImp::Raw raw;
        for (int i = 0; attributes[i]; i += 2) raw.emplace_back(attributes[i], attributes[i + 1]);
        std::u16string key = id.c_str();
        switch (kind) {
            case MarkupResourceKind::Defaults:
                ReportRefusedDefaults(raw);
                resources_.unparsedDefaults_[key] = raw;
                break;
            case MarkupResourceKind::Color:
                for (const auto& [property, value] : raw)
                    if (property == u"Color") resources_.colors_[key] = SUIRef<NSColor>(SUIPropertyParser::globalParser()->parseColor(value.c_str()));
                break;
            case MarkupResourceKind::String: {
                std::u16string text;
                for (const auto& [property, value] : raw)
                    if (property == u"Text") text = value;
                resources_.strings_[key] = SUIRef<NSString>(SUIMakeNSString(text));
                break;
            }
            case MarkupResourceKind::Bitmap: resources_.bitmaps_[key] = raw; break;
        }
        if (resources_.observer_) {
            std::u16string local = name;
            local = local.substr(local.find_last_of(u".:") + 1);
            resources_.observer_->Declaration(&resources_, SUIUtf8(local.c_str()) + SUIAttributesText(attributes));
        }
    }

private:
    // A boolean its property refuses ("True", "yes") is left out of the set when the set is typed
    // (on demand), so the element keeps the value it would have without it; it is reported here,
    // once, where the file holds it, as a markup value is.
    void ReportRefusedDefaults(const SUIResourcesImp::Raw& raw) {
        for (const auto& [property, value] : raw) {
            if (SUIPropertyParser::typeOfProperty(property.c_str()) != kSUIPropertyBoolean || (!value.empty() && value[0] == u'~'))
                continue;
            SuiString error;
            if (!SUIPropertyParser::globalParser()->TypeValue(value.c_str(), property.c_str(), &error) && !error.IsEmpty())
                Problem(error.c_str());
        }
    }

    SUIResourcesImp& resources_;
    std::string file_;
    std::u16string tag_;
};

SUIResourcesImp::SUIResourcesImp(SUIHost*) {
    parser_ = SUIRef<SUIPropertyParser>::Adopt(SUIPropertyParser::propertyParserWithResources(this));
}

SUIResourcesImp* SUIResourcesImp::MakeWithHost(SUIHost* host) { return new SUIResourcesImp(host); }

void SUIResourcesImp::addResourcesFromURL(CFURLRef url) {
    std::string path = SUIPathOfURL(url);
    std::string bytes;
    if (!SUIReadFile(path, bytes)) {
        SUI_ASSERT_FAILED(this, "lib/util/SUIResourcesImp", "Error parsing resource file: the file cannot be read");
        return;
    }
    AddResourcesFromBytes(bytes, path.substr(path.rfind('/') + 1));
}

bool SUIResourcesImp::AddResourcesFromBytes(const std::string& bytes, const std::string& file) {
    SUIResourceFileReader reader(*this, file);
    bool read = reader.Read(bytes);
    if (!read) {
        std::string error = SUIUtf8(reader.GetErrorText());
        SUILogReadingProblem(observer_, file, reader.GetErrorText(), u"Resources");
        SUI_ASSERT_FAILED(this, "lib/util/SUIResourcesImp", "Error parsing resource file: " + error);
    }
    // Built from the values before this file.
    defaults_.clear();
    own_.clear();
    return read;
}

SUIDefaults* SUIResourcesImp::defaultsForId(const std::u16string& id) {
    auto cached = defaults_.find(id);
    if (cached != defaults_.end()) return cached->second.get();
    const Own* own = OwnOf(id);
    if (!own) return nullptr;
    // The sets a lookup of the id searches, in its order: its own values, then each base's, the
    // last listed base first, each followed by its own bases. Every id comes once: a chain that
    // leads back to an id already on the list ends there, as the lookup would stop, so a Base
    // graph with cycles costs no more than one without (each id is typed once, listed once).
    std::vector<SUIDefaults*> order;
    std::set<std::u16string> listed;
    std::vector<std::u16string> pending{id};
    while (!pending.empty()) {
        std::u16string next = std::move(pending.back());
        pending.pop_back();
        if (!listed.insert(next).second) continue;
        const Own* set = OwnOf(next);
        if (!set) continue;  // a base without defaults is skipped
        order.push_back(set->values.get());
        pending.insert(pending.end(), set->bases.begin(), set->bases.end());  // the last listed on top
    }
    SUIRef<SUIDefaults> made = own->values;
    if (order.size() > 1) {
        // The own values and the bases' as bases of one set: the last added is searched first.
        made = SUIRef<SUIDefaults>::Adopt(SUIDefaults::defaults());
        made->setName(id);
        for (auto set = order.rbegin(); set != order.rend(); ++set) made->addBaseDefaults(*set);
    }
    defaults_[id] = made;
    return made.get();
}

const SUIResourcesImp::Own* SUIResourcesImp::OwnOf(const std::u16string& id) {
    auto known = own_.find(id);
    if (known != own_.end()) return &known->second;
    auto raw = unparsedDefaults_.find(id);
    if (raw == unparsedDefaults_.end()) return nullptr;
    Own own;
    std::vector<SuiString> bases;
    own.values = SUIRef<SUIDefaults>::Adopt(MakeValues(id, raw->second, bases));
    for (const SuiString& base : bases) own.bases.emplace_back(base.c_str());
    return &own_.emplace(id, std::move(own)).first->second;
}

SUIDefaults* SUIResourcesImp::MakeValues(const std::u16string& id, const Raw& raw, std::vector<SuiString>& bases) {
    SUIDefaults::Values values;
    for (const auto& [property, value] : raw) {
        if (property == u"Id") continue;
        if (property == u"Base") {
            SplitDefaultsBases(value.c_str(), bases);
            continue;
        }
        if (!value.empty() && value[0] == u'~')
            values[property] = SUIRef<NSObject>::Adopt(SUIBinding::bindingWithAttribute(value.c_str(), nullptr));
        else if (SUIRef<NSObject> typed = parser_->TypeValue(value.c_str(), property.c_str(), nullptr))
            values[property] = typed;
    }
    SUIDefaults* made = SUIDefaults::defaultsWithProperties(std::move(values));
    made->setName(id);
    return made;
}

SUIDefaults* SUIResourcesImp::BuildDefaults(const std::u16string& id, const Raw& raw,
                                            SUIDefaults* (*find)(void* context, const std::u16string& base),
                                            void* context) {
    std::vector<SuiString> bases;
    SUIDefaults* made = MakeValues(id, raw, bases);
    // The bases are sets made before this one: no chain leads back to it.
    for (const SuiString& base : bases)
        if (SUIDefaults* found = find(context, base.c_str())) made->addBaseDefaults(found);
    return made;
}

NSObject* SUIResourcesImp::valueForProperty(const NSString* name, const NSString* resource) {
    SUIDefaults* defaults = defaultsForId(SUIUnitsOf(resource));
    return defaults ? defaults->objectForKey(SUIUnitsOf(name).c_str()) : nullptr;
}

NSColor* SUIResourcesImp::colorForId(const NSString* id) {
    auto found = colors_.find(SUIUnitsOf(id));
    return found == colors_.end() ? nullptr : found->second.get();
}

NSString* SUIResourcesImp::StringForId(const std::u16string& id) {
    auto found = strings_.find(id);
    return found == strings_.end() ? nullptr : found->second.get();
}

NSObject* SUIResourcesImp::imageForId(const NSString* id) {
    auto found = bitmaps_.find(SUIUnitsOf(id));
    if (found == bitmaps_.end()) return nullptr;
    for (const auto& [property, value] : found->second) {
        if (property != u"Base64Data") continue;
        Sxi::ByteArray bytes = Sxi::ByteArray::FromBase64(Sxi::String(value.c_str()), true);
        if (bytes.Size() == 0) return nullptr;
        return NSData::Make(std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size())))->autorelease();
    }
    return nullptr;
}
