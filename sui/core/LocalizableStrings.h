#pragma once
// Localized string tables ("Strings.sus"): the texts the program needs outside its screens, one
// file per UI language. The root LocalizableStrings holds LocalizableString entries (key RcFileId,
// BaseText and notes for translators), each with Translation children (Lcid, LastModifiedUtc,
// Text); every value is an attribute. This is the reader the programs' lookups need, on both
// platforms (each half finds and loads the file); the in-memory table of the localisation tools,
// with their writers and importers, is LocalizableStringTable.h.
#include <cstddef>
#include <memory>
#include <vector>

#include "sui/core/SuiString.h"

class Translation {
public:
    // LastModifiedUtc starts as the UTC time of construction.
    Translation();
    // The attribute of that name: Lcid (an integer), LastModifiedUtc, Text; a result code (3 for
    // another name, 4 for a value that does not read, 2 without memory).
    int SetProperty(const char16_t* name, const char16_t* value);

    int32_t GetLcid() const { return lcid_; }
    const char16_t* GetText() const { return text_.c_str(); }
    const char16_t* GetLastModifiedUtc() const;
    int SetLcid(int32_t lcid);
    int SetText(const char16_t* text);
    // Accepted only as a date (and time) of the calendar: YYYY[-MM[-DD]][THH:MM[:SS]].
    int SetLastModifiedUtc(const char16_t* text);

private:
    int32_t lcid_ = 0;
    // The time of construction (seconds since 1970, UTC), written out only when asked for: a
    // table read from a file sets the time of nearly every translation right away.
    int64_t createdUtc_ = 0;
    mutable bool timeWritten_ = false;
    mutable SuiString lastModifiedUtc_;
    SuiString text_;
};

class LocalizableString {
public:
    // The field of that name (kFieldNames order); 3 for another name, 2 without memory.
    int SetProperty(const char16_t* name, const char16_t* value);
    // The property names in order (the order of enumeration and of writing).
    static const char16_t* FieldName(int index);

    const char16_t* GetRcFileId() const { return fields_[kRcFileId].c_str(); }
    const char16_t* GetBaseText() const { return fields_[kBaseText].c_str(); }
    const char16_t* GetField(int index) const { return fields_[index].c_str(); }
    int SetField(int index, const char16_t* text);
    // The first translation of that language (list order), or null.
    const Translation* FindTranslation(int32_t lcid) const;
    // Its text, or "" without one (no fall-back to the base text).
    const char16_t* GetTranslationText(int32_t lcid) const;
    Translation* FindTranslation(int32_t lcid);
    // Appends; false without memory (the translation stays with the caller).
    bool AddTranslation(Translation* translation);
    int GetTranslationCount() const { return static_cast<int>(translations_.size()); }
    const Translation* GetTranslation(int index) const { return translations_[static_cast<size_t>(index)].get(); }
    // The translation of the language, or a new one put before the first whose Lcid is not smaller
    // (so that translations made this way stay in ascending order); null without memory.
    Translation* GetOrCreateTranslation(int32_t lcid);
    int SetTranslationText(int32_t lcid, const char16_t* text);

    // Whether BaseTextHash is the hash text of BaseText; computed once per change of either.
    bool IsBaseTextHashValid() const;
    // Stores the hash text of BaseText as BaseTextHash.
    bool ComputeBaseTextHash();

    // Field indexes, in property order.
    enum Field { kRcFileId, kBaseTextHash, kBaseText, kSubstitutions, kContext, kPositionInContext, kComment, kFieldCount };

private:
    enum HashState { kHashUnknown, kHashValid, kHashInvalid };
    mutable HashState hashState_ = kHashUnknown;
    SuiString fields_[kFieldCount];
    std::vector<std::unique_ptr<Translation>> translations_;
};

// The entries of a table in file order; owns them.
using LocalizableStringList = std::vector<std::unique_ptr<LocalizableString>>;

// Reads a string table's bytes and appends its entries to the list (entries finished before an
// error stay). `errorText` (optional) is emptied and receives the reader's message on failure.
bool ReadLocalizableStringTable(const void* bytes, size_t length, LocalizableStringList& list, SuiString* errorText);

// The first entry whose key equals `key` ignoring case, or null.
const LocalizableString* FindLocalizableString(const LocalizableStringList& list, const char16_t* key);

// The hash a table keeps of each BaseText, over its UTF-16 code units (-1: up to the terminator),
// so that a changed original can be told from a translated one.
uint32_t LocalizableTextHash(const char16_t* text, int count = -1);
// Its text: "0x" and eight upper-case hexadecimal digits.
bool LocalizableTextHashText(const char16_t* text, SuiString& hash);
