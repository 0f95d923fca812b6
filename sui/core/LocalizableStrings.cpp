/*
 * Implements the entries, translations and XML reader of a string table. A Translation stores its
 * creation time in seconds and formats it only when LastModifiedUtc is first read. A
 * LocalizableString keeps its fields in an array indexed by Field, caches whether BaseTextHash
 * matches BaseText and owns its translations. The reader builds one entry and at most one
 * translation at a time, handing each to its owner at the end tag.
 */
#include "sui/core/LocalizableStrings.h"

#include <chrono>
#include <new>

#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/core/SuiXmlParser.h"

// ---- Translation --------------------------------------------------------------------------------

namespace {

// The extra upper bound limits each character to '0'..'9'.
bool TwoDigits(const char16_t* p, int& value) {
    if (!IsDigitChar(p[0]) || !IsDigitChar(p[1]) || p[0] > u'9' || p[1] > u'9') return false;
    value = (p[0] - u'0') * 10 + (p[1] - u'0');
    return true;
}

// Month and day default to 1 and the time to 0, so a bare four-digit year checks as the first day
// of that year; a T part needs hours and minutes, with seconds optional.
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
    // Trailing characters reject the text; the numeric ranges are checked only after the whole
    // shape has matched.
    if (*p) return false;
    return hour <= 23 && minute <= 59 && second <= 59 && IsCalendarDate(year, month, day);
}

// A UTC time (seconds since 1970) as YYYY-MM-DDTHH:MM:SS.
SuiString UtcTimeText(int64_t seconds) {
    // Floor division: -1 seconds gives days -1 and rest 86399, so a time before 1970 formats as
    // the previous day's 23:59:59.
    int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    // Days since 1970-01-01 to the civil calendar.
    days += 719468;
    // Eras are 400-year blocks of 146097 days counted from years that begin in March, so mp 0..9
    // is March to December and mp 10..11 is January and February, which add 1 to the year. For 0
    // seconds: days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and mp 10, giving
    // day 1, month 1 and year 1970.
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    SuiString text;
    text.Format(u"%1!04d!-%2!02d!-%3!02d!T%4!02d!:%5!02d!:%6!02d!", year, month, day, static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    return text;
}

}  // namespace

// Only the seconds are stored here; the text is made lazily by GetLastModifiedUtc.
Translation::Translation()
    : createdUtc_(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                      .count()) {}

const char16_t* Translation::GetLastModifiedUtc() const {
    // The first read formats the construction time; a time set through SetLastModifiedUtc sets the
    // flag and is kept as given.
    if (!timeWritten_) {
        lastModifiedUtc_ = UtcTimeText(createdUtc_);
        timeWritten_ = true;
    }
    return lastModifiedUtc_.c_str();
}

int Translation::SetProperty(const char16_t* name, const char16_t* value) {
    if (StringsEqual(name, u"Lcid")) {
        bool ok = false;
        // An Lcid that does not read as an integer is rejected with kSuiInvalidValue and leaves
        // the old one in place.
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
    // Rejected text leaves both the stored time and the flag untouched.
    if (!IsDateTime(text)) return kSuiInvalidValue;
    timeWritten_ = true;
    return lastModifiedUtc_.Assign(text) ? kSuiOk : kSuiOutOfMemory;
}

// ---- LocalizableString --------------------------------------------------------------------------

namespace {

// Must stay in the order of the Field enum, since FieldIndex and FieldName map names and indexes
// through it.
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
    // Going through FieldIndex keeps SetField's index in range; SetField itself expects 0 to
    // kFieldCount - 1.
    return index < 0 ? kSuiNoSuchProperty : SetField(index, value);
}
const char16_t* LocalizableString::FieldName(int index) {
    return index >= 0 && index < kFieldCount ? kFieldNames[index] : nullptr;
}
int LocalizableString::SetField(int index, const char16_t* text) {
    // Changing either side of the hash check makes IsBaseTextHashValid compute again.
    if (index == kBaseText || index == kBaseTextHash) hashState_ = kHashUnknown;
    return fields_[index].Assign(text ? text : u"") ? kSuiOk : kSuiOutOfMemory;
}
const Translation* LocalizableString::FindTranslation(int32_t lcid) const {
    for (const auto& translation : translations_)
        if (translation->GetLcid() == lcid) return translation.get();
    return nullptr;
}
Translation* LocalizableString::FindTranslation(int32_t lcid) {
    return const_cast<Translation*>(static_cast<const LocalizableString*>(this)->FindTranslation(lcid));
}
Translation* LocalizableString::GetOrCreateTranslation(int32_t lcid) {
    if (Translation* existing = FindTranslation(lcid)) return existing;
    // Walks past translations with smaller Lcids, so insertion keeps an ascending run ascending;
    // translations appended by AddTranslation can still be out of order.
    auto at = translations_.begin();
    while (at != translations_.end() && (*at)->GetLcid() < lcid) ++at;
    try {
        // Plain new can throw bad_alloc here, and the catch turns that into null, as it does for a
        // failed vector insert.
        std::unique_ptr<Translation> made(new Translation);
        made->SetLcid(lcid);
        return translations_.insert(at, std::move(made))->get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
int LocalizableString::SetTranslationText(int32_t lcid, const char16_t* text) {
    Translation* translation = GetOrCreateTranslation(lcid);
    return translation ? translation->SetText(text) : kSuiOutOfMemory;
}
bool LocalizableString::IsBaseTextHashValid() const {
    if (hashState_ == kHashUnknown) {
        SuiString hash;
        LocalizableTextHashText(GetBaseText(), hash);
        // The result is cached until SetField changes BaseText or BaseTextHash.
        hashState_ = hash.Equals(fields_[kBaseTextHash].c_str()) ? kHashValid : kHashInvalid;
    }
    return hashState_ == kHashValid;
}
bool LocalizableString::ComputeBaseTextHash() {
    SuiString hash;
    if (!LocalizableTextHashText(GetBaseText(), hash) || SetField(kBaseTextHash, hash.c_str()) != kSuiOk) return false;
    // SetField reset the state to unknown; the hash just written matches BaseText by construction.
    hashState_ = kHashValid;
    return true;
}

// ---- The BaseText hash --------------------------------------------------------------------------

uint32_t LocalizableTextHash(const char16_t* text, int count) {
    if (!text) text = u"";
    const int length = count < 0 ? TextLength(text) : count;
    int n = length;
    // An empty text returns a fixed value without running the mixing loop.
    if (n == 0) return 0x2D2816FEu;
    // Two code units make one little-endian word; an odd count pairs the last with a zero.
    auto word = [&](int index) -> uint32_t {
        uint32_t low = text[index];
        uint32_t high = index + 1 < length ? text[index + 1] : 0;
        return low | (high << 16);
    };
    uint32_t h1 = 0x15051505u, h2 = 0x15051505u;
    int at = 0;
    // Each pass mixes up to four code units: two into h1, then, if more remain, two into h2. With
    // 3 units, h1 takes units 0 and 1 and h2 takes unit 2 paired with 0; with 2 units, h2 keeps
    // its start value.
    while (n > 0) {
        h1 = ((h1 << 5) + h1 + (h1 >> 27)) ^ word(at);
        at += 2;
        if (n <= 2) break;
        h2 = ((h2 << 5) + h2 + (h2 >> 27)) ^ word(at);
        at += 2;
        n -= 4;
    }
    return h1 + h2 * 0x5D588B65u;
}

bool LocalizableTextHashText(const char16_t* text, SuiString& hash) {
    return hash.Format(u"0x%1!08X!", LocalizableTextHash(text));
}
const char16_t* LocalizableString::GetTranslationText(int32_t lcid) const {
    const Translation* translation = FindTranslation(lcid);
    return translation ? translation->GetText() : u"";
}
bool LocalizableString::AddTranslation(Translation* translation) {
    try {
        // Ownership passes only when the push succeeds; on bad_alloc the caller still owns the
        // pointer.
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
        // A second LocalizableStrings element is an error wherever it appears; only its first
        // sighting marks the root as seen.
        if (StringsEqual(name, u"LocalizableStrings")) {
            if (sawRoot_) return ReportError(u"LocalizableStrings must be the root element.");
            sawRoot_ = true;
            return;
        }
        if (StringsEqual(name, u"LocalizableString")) {
            // A set entry_ means an open LocalizableString, so a nested one is refused; an open
            // Translation refuses it too.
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
            // Release only after the entry took the pointer, so a failed append leaves
            // translation_ to free it.
            if (entry_->AddTranslation(translation_.get())) translation_.release();
            else StopWithError();
        } else if (StringsEqual(name, u"LocalizableString") && entry_) {
            try {
                list_.push_back(std::move(entry_));
            } catch (const std::bad_alloc&) {
                StopWithError();
            }
            // Also frees an entry the list failed to take.
            entry_.reset();
        }
    }
    void OnCharacterData(const char16_t* text, int length) override {
        // Only white space may appear between elements; any other character is an error.
        for (int i = 0; i < length; ++i)
            if (!IsWhitespaceChar(text[i])) return ReportError(u"Text content is not allowed.");
    }

private:
    template <class Entry>
    void SetAll(Entry& object, const char16_t** attributes) {
        // Attributes come as name and value pairs ending in a null name; the first property that
        // fails reports its result's message and stops the loop.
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
    // The entries read before the error stay in the list.
    if (errorText) errorText->Assign(reader.GetErrorText());
    return false;
}

const LocalizableString* FindLocalizableString(const LocalizableStringList& list, const char16_t* key) {
    for (const auto& entry : list)
        if (StringsEqualNoCase(entry->GetRcFileId(), key)) return entry.get();
    return nullptr;
}
