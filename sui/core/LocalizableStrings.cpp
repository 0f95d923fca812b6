#include "sui/core/LocalizableStrings.h"

#include <new>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/core/SuiXmlParser.h"

// ---- Translation --------------------------------------------------------------------------------

namespace {

bool TwoDigits(const char16_t* p, int& value) {
    if (!IsDigitChar(p[0]) || !IsDigitChar(p[1]) || p[0] > u'9' || p[1] > u'9') return false;
    value = (p[0] - u'0') * 10 + (p[1] - u'0');
    return true;
}

bool IsDateTime(const char16_t* text) {
    if (!text) return false;
    const char16_t* p = text;
    int year = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        if (*p < u'0' || *p > u'9') return false;
        year = year * 10 + (*p - u'0');
    }
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (*p == u'-') {
        if (!TwoDigits(p + 1, month)) return false;
        p += 3;
        if (*p == u'-') {
            if (!TwoDigits(p + 1, day)) return false;
            p += 3;
        }
    }
    if (*p == u'T') {
        if (!TwoDigits(p + 1, hour) || p[3] != u':' || !TwoDigits(p + 4, minute)) return false;
        p += 6;
        if (*p == u':') {
            if (!TwoDigits(p + 1, second)) return false;
            p += 3;
        }
    }
    if (*p) return false;
    return hour <= 23 && minute <= 59 && second <= 59 && IsCalendarDate(year, month, day);
}

}  // namespace

int Translation::SetProperty(const char16_t* name, const char16_t* value) {
    if (StringsEqual(name, u"Lcid")) {
        bool ok = false;
        int32_t lcid = ParseIntegerText(value, &ok);
        return ok ? SetLcid(lcid) : kSuiInvalidValue;
    }
    if (StringsEqual(name, u"LastModifiedUtc")) return SetLastModifiedUtc(value);
    if (StringsEqual(name, u"Text")) return SetText(value);
    return kSuiNoSuchProperty;
}
int Translation::SetLcid(int32_t lcid) {
    lcid_ = lcid;
    return kSuiOk;
}
int Translation::SetText(const char16_t* text) { return text_.Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory; }
int Translation::SetLastModifiedUtc(const char16_t* text) {
    if (!IsDateTime(text)) return kSuiInvalidValue;
    return lastModifiedUtc_.Assign(text) ? kSuiOk : kSuiOutOfMemory;
}

// ---- LocalizableString --------------------------------------------------------------------------

namespace {

const char16_t* const kFieldNames[] = {u"RcFileId", u"BaseTextHash", u"BaseText", u"Substitutions",
                                    u"Context",  u"PositionInContext", u"Comment"};

int FieldIndex(const char16_t* name) {
    for (int i = 0; i < LocalizableString::kFieldCount; ++i)
        if (StringsEqual(kFieldNames[i], name)) return i;
    return -1;
}

}  // namespace

int LocalizableString::SetProperty(const char16_t* name, const char16_t* value) {
    int index = FieldIndex(name);
    return index < 0 ? kSuiNoSuchProperty : SetField(index, value);
}
int LocalizableString::SetField(int index, const char16_t* text) {
    return fields_[index].Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory;
}
const Translation* LocalizableString::FindTranslation(int32_t lcid) const {
    for (const auto& translation : translations_)
        if (translation->GetLcid() == lcid) return translation.get();
    return nullptr;
}
const char16_t* LocalizableString::GetTranslationText(int32_t lcid) const {
    const Translation* translation = FindTranslation(lcid);
    return translation ? translation->GetText() : u"";
}
bool LocalizableString::AddTranslation(Translation* translation) {
    try {
        translations_.emplace_back(translation);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

class StringTableReader : public SuiXmlParserBase {
public:
    explicit StringTableReader(LocalizableStringList& list) : list_(list) {}
    bool Read(const void* bytes, size_t length) {
        Reset();
        return Parse(bytes, length);
    }

protected:
    void OnStartElement(const char16_t* name, const char16_t** attributes) override {
        if (StringsEqual(name, u"LocalizableStrings")) {
            if (sawRoot_) return ReportError(u"LocalizableStrings must be the root element.");
            sawRoot_ = true;
            return;
        }
        if (StringsEqual(name, u"LocalizableString")) {
            if (entry_ || translation_) return ReportError(u"LocalizableString can only be a child of LocalizableStrings.");
            entry_.reset(new (std::nothrow) LocalizableString);
            if (!entry_) return StopWithError();
            return SetAll(*entry_, attributes);
        }
        if (StringsEqual(name, u"Translation")) {
            if (!entry_ || translation_) return ReportError(u"Translation can only be a child of LocalizableString.");
            translation_.reset(new (std::nothrow) Translation);
            if (!translation_) return StopWithError();
            return SetAll(*translation_, attributes);
        }
        ReportError(u"Unknown element.");
    }
    void OnEndElement(const char16_t* name) override {
        if (StringsEqual(name, u"Translation") && translation_) {
            if (entry_->AddTranslation(translation_.get())) translation_.release();
            else StopWithError();
        } else if (StringsEqual(name, u"LocalizableString") && entry_) {
            try {
                list_.push_back(std::move(entry_));
            } catch (const std::bad_alloc&) {
                StopWithError();
            }
            entry_.reset();
        }
    }
    void OnCharacterData(const char16_t* text, int length) override {
        for (int i = 0; i < length; ++i)
            if (!IsWhitespaceChar(text[i])) return ReportError(u"Text content is not allowed.");
    }

private:
    template <class Entry>
    void SetAll(Entry& object, const char16_t** attributes) {
        for (int i = 0; attributes[i]; i += 2) {
            int result = object.SetProperty(attributes[i], attributes[i + 1]);
            if (result != kSuiOk) return ReportError(GetSuiResultMessage(result));
        }
    }

    LocalizableStringList& list_;
    std::unique_ptr<LocalizableString> entry_;
    std::unique_ptr<Translation> translation_;
    bool sawRoot_ = false;
};

}  // namespace

bool ReadLocalizableStringTable(const void* bytes, size_t length, LocalizableStringList& list, SuiString* errorText) {
    if (errorText) errorText->Empty();
    StringTableReader reader(list);
    if (reader.Read(bytes, length)) return true;
    if (errorText) errorText->Assign(reader.GetErrorText());
    return false;
}

const LocalizableString* FindLocalizableString(const LocalizableStringList& list, const char16_t* key) {
    for (const auto& entry : list)
        if (StringsEqualNoCase(entry->GetRcFileId(), key)) return entry.get();
    return nullptr;
}
