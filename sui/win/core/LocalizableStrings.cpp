/*
 * Reads localized string tables. An XML parser subclass builds one LocalizableString per entry
 * element and one Translation per child element, filling each from its attributes through
 * SetProperty. The object being read is held in a unique_ptr until its end tag moves it to its
 * parent or the caller's list. Translation names its properties through a static table.
 * LocalizableString maps names through a fixed array whose order matches its Field enum. A new
 * Translation stamps itself with the current UTC time, and LastModifiedUtc is accepted only as a
 * real calendar date.
 */
#include "sui/win/core/LocalizableStrings.h"

#include <new>

#include "host/win/time.h"

#include "sui/win/core/PropertyValues.h"
#include "sui/win/core/SuiText.h"
#include "sui/win/core/SuiXmlParser.h"

// ---- Translation --------------------------------------------------------------------------------

namespace {

bool TwoDigits(const WCHAR* p, int& value) {
    // Short-circuiting means p[1] is never read when p[0] is the terminator. Only '0' to '9' pass,
    // and on failure value keeps its old content.
    if (!IsDigitChar(p[0]) || !IsDigitChar(p[1]) || p[0] > u'9' || p[1] > u'9') return false;
    value = (p[0] - u'0') * 10 + (p[1] - u'0');
    return true;
}

// Accepts YYYY, then an optional -MM and -DD (a day needs a month), then an optional THH:MM with
// :SS. The time may follow the year alone. Month and day default to 1. Any character left over
// fails. For example, month 2 with day 29 passes only when the year is a leap year: divisible by 4
// and not by 100, or divisible by 400.
bool IsDateTime(const WCHAR* text) {
    if (!text) return false;
    const WCHAR* p = text;
    int year = 0;
    for (int i = 0; i < 4; ++i, ++p) {
        // A short string fails here on the terminator, so nothing past it is read.
        if (*p < u'0' || *p > u'9') return false;
        year = year * 10 + (*p - u'0');
    }
    int month = 1, day = 1, hour = 0, minute = 0, second = 0;
    if (*p == u'-') {
        if (!TwoDigits(p + 1, month)) return false;
        // Skips the '-' and the two digits.
        p += 3;
        if (*p == u'-') {
            if (!TwoDigits(p + 1, day)) return false;
            p += 3;
        }
    }
    if (*p == u'T') {
        // If the hour digits fail, the check stops before p[3] is read.
        if (!TwoDigits(p + 1, hour) || p[3] != u':' || !TwoDigits(p + 4, minute)) return false;
        p += 6;
        if (*p == u':') {
            if (!TwoDigits(p + 1, second)) return false;
            p += 3;
        }
    }
    if (*p) return false;
    // Fields are built only from digits, so none can be negative; only the upper bounds and the
    // year floor need checks.
    if (year <= 1600 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // month - 1 is safe here because month was checked to be 1 to 12.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

const PropertyTable<Translation>& TranslationProperties() {
    using T = Translation;
    static const PropertyRow<T> rows[] = {
        Property<IntegerValue, T, &T::SetLcid, &T::GetLcid>(u"Lcid"),
        Property<TextValue, T, &T::SetLastModifiedUtc, &T::GetLastModifiedUtc>(u"LastModifiedUtc"),
        Property<TextValue, T, &T::SetText, &T::GetText>(u"Text"),
    };
    static const PropertyTable<T> table(rows);
    return table;
}

}  // namespace

Translation::Translation() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    // Formats the time in the same YYYY-MM-DDTHH:MM:SS shape that SetLastModifiedUtc accepts,
    // using positional inserts with zero-padded widths.
    lastModifiedUtc_.Format(u"%1!04d!-%2!02d!-%3!02d!T%4!02d!:%5!02d!:%6!02d!", now.wYear, now.wMonth, now.wDay, now.wHour,
                            now.wMinute, now.wSecond);
}

int Translation::SetProperty(const WCHAR* name, const WCHAR* value) {
    return TranslationProperties().Set(*this, name, value, [&] { return ObjectWithProperties::SetProperty(name, value); });
}
int Translation::EnumeratePropertyNames(NameList& names) {
    TranslationProperties().Enumerate(names);
    return ObjectWithProperties::EnumeratePropertyNames(names);
}
bool Translation::GetProperty(const WCHAR* name, SuiString& value) {
    return TranslationProperties().Get(*this, name, value, [&] { return ObjectWithProperties::GetProperty(name, value); });
}
int Translation::SetLcid(int32_t lcid) {
    // Any value is accepted; nothing checks that it is a known locale.
    lcid_ = lcid;
    return kSuiOk;
}
int Translation::SetText(const WCHAR* text) { return text_.Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory; }
int Translation::SetLastModifiedUtc(const WCHAR* text) {
    // A null or malformed value is refused before assigning, so the stored time stays as it was.
    if (!IsDateTime(text)) return kSuiInvalidValue;
    return lastModifiedUtc_.Assign(text) ? kSuiOk : kSuiOutOfMemory;
}

// ---- LocalizableString --------------------------------------------------------------------------

namespace {

// Must stay in Field enum order, because FieldIndex's result is used directly as an index into
// fields_.
const WCHAR* const kFieldNames[] = {u"RcFileId", u"BaseTextHash", u"BaseText", u"Substitutions",
                                    u"Context",  u"PositionInContext", u"Comment"};

// Linear search; -1 means the name is not a field.
int FieldIndex(const WCHAR* name) {
    for (int i = 0; i < LocalizableString::kFieldCount; ++i)
        if (StringsEqual(kFieldNames[i], name)) return i;
    return -1;
}

}  // namespace

int LocalizableString::SetProperty(const WCHAR* name, const WCHAR* value) {
    int index = FieldIndex(name);
    return index < 0 ? ObjectWithProperties::SetProperty(name, value) : SetField(index, value);
}
int LocalizableString::EnumeratePropertyNames(NameList& names) {
    for (const WCHAR* name : kFieldNames) names.Append(name);
    return ObjectWithProperties::EnumeratePropertyNames(names);
}
bool LocalizableString::GetProperty(const WCHAR* name, SuiString& value) {
    int index = FieldIndex(name);
    return index < 0 ? ObjectWithProperties::GetProperty(name, value) : value.Assign(fields_[index]);
}
// The index is not range-checked, so callers must pass 0 to kFieldCount - 1. Null text is stored
// as empty.
int LocalizableString::SetField(int index, const WCHAR* text) {
    return fields_[index].Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory;
}
const Translation* LocalizableString::FindTranslation(int32_t lcid) const {
    // The first match in list order wins; later translations with the same lcid are never
    // returned.
    for (const auto& translation : translations_)
        if (translation->GetLcid() == lcid) return translation.get();
    return nullptr;
}
const WCHAR* LocalizableString::GetTranslationText(int32_t lcid) const {
    const Translation* translation = FindTranslation(lcid);
    return translation ? translation->GetText() : u"";
}
bool LocalizableString::AddTranslation(Translation* translation) {
    // Ownership passes only when true is returned. If the vector cannot grow, no unique_ptr adopts
    // the pointer and the caller still owns it.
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
    bool Read(const WCHAR* identifier) {
        // Clears the parser's state before each parse.
        Reset();
        return ParseResource(identifier);
    }

protected:
    void OnStartElement(const WCHAR* name, const WCHAR** attributes) override {
        if (StringsEqual(name, u"LocalizableStrings")) {
            // A second root element is reported as an error.
            if (sawRoot_) return ReportError(u"LocalizableStrings must be the root element.");
            sawRoot_ = true;
            return;
        }
        if (StringsEqual(name, u"LocalizableString")) {
            // entry_ and translation_ record which element is open, and that is how nesting is
            // checked.
            if (entry_ || translation_) return ReportError(u"LocalizableString can only be a child of LocalizableStrings.");
            entry_.reset(new (std::nothrow) LocalizableString);
            // Allocation failure stops parsing without a message.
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
    void OnEndElement(const WCHAR* name) override {
        if (StringsEqual(name, u"Translation") && translation_) {
            // The reader lets go of the translation only after the entry took it. Otherwise
            // translation_ still owns it and frees it.
            if (entry_->AddTranslation(translation_.get())) translation_.release();
            else StopWithError();
        } else if (StringsEqual(name, u"LocalizableString") && entry_) {
            try {
                // If push_back throws, entry_ still holds the entry. The reset below frees it in
                // either case and lets the next entry start.
                list_.push_back(std::move(entry_));
            } catch (const std::bad_alloc&) {
                StopWithError();
            }
            entry_.reset();
        }
    }
    void OnCharacterData(const WCHAR* text, int length) override {
        // Whitespace between elements is allowed; any other character is an error.
        for (int i = 0; i < length; ++i)
            if (!IsWhitespaceChar(text[i])) return ReportError(u"Text content is not allowed.");
    }

private:
    void SetAll(ObjectWithProperties& object, const WCHAR** attributes) {
        // Attributes come as name, value pairs ending at a null name. The first property that
        // fails stops the loop and reports its result's message.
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

bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText) {
    // Emptied first, so it stays empty on success.
    if (errorText) errorText->Empty();
    SuiString identifier(u"file:");
    // A null path gives the identifier "file:" alone.
    if (!identifier.Append(path ? path : u"")) return false;
    StringTableReader reader(list);
    // Entries completed before a failure stay in the list.
    if (reader.Read(identifier.c_str())) return true;
    if (errorText) errorText->Assign(reader.GetErrorText());
    return false;
}

bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language) {
    return text.LoadTableString(key, language);
}
