#pragma once
// Localized string tables ("Strings.sus"): the texts the program needs outside its screens, one
// file per UI language. The root LocalizableStrings holds LocalizableString entries (key RcFileId,
// BaseText and notes for translators), each with Translation children (Lcid, LastModifiedUtc,
// Text); every value is an attribute. This is the reader the program's lookups need; the
// localisation tools' writers and importers are not part of it.
#include <memory>
#include <vector>

#include "sui/win/core/Properties.h"
#include "sui/win/core/SuiString.h"

class Translation : public ObjectWithProperties {
public:
    Translation();
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    int32_t GetLcid() const { return lcid_; }
    const WCHAR* GetText() const { return text_.c_str(); }
    const WCHAR* GetLastModifiedUtc() const { return lastModifiedUtc_.c_str(); }
    int SetLcid(int32_t lcid);
    int SetText(const WCHAR* text);
    // Accepted only as a date (and time) of the calendar: YYYY[-MM[-DD]][THH:MM[:SS]].
    int SetLastModifiedUtc(const WCHAR* text);

private:
    int32_t lcid_ = 0;
    SuiString lastModifiedUtc_;
    SuiString text_;
};

class LocalizableString : public ObjectWithProperties {
public:
    int SetProperty(const WCHAR* name, const WCHAR* value) override;
    int EnumeratePropertyNames(NameList& names) override;
    bool GetProperty(const WCHAR* name, SuiString& value) override;

    const WCHAR* GetRcFileId() const { return fields_[kRcFileId].c_str(); }
    const WCHAR* GetBaseText() const { return fields_[kBaseText].c_str(); }
    const WCHAR* GetField(int index) const { return fields_[index].c_str(); }
    int SetField(int index, const WCHAR* text);
    // The first translation of that language (list order), or null.
    const Translation* FindTranslation(int32_t lcid) const;
    // Its text, or "" without one (no fall-back to the base text).
    const WCHAR* GetTranslationText(int32_t lcid) const;
    // Appends; false without memory (the translation stays with the caller).
    bool AddTranslation(Translation* translation);
    int GetTranslationCount() const { return static_cast<int>(translations_.size()); }

    // Field indexes, in property order.
    enum Field { kRcFileId, kBaseTextHash, kBaseText, kSubstitutions, kContext, kPositionInContext, kComment, kFieldCount };

private:
    SuiString fields_[kFieldCount];
    std::vector<std::unique_ptr<Translation>> translations_;
};

// The entries of a table in file order; owns them.
using LocalizableStringList = std::vector<std::unique_ptr<LocalizableString>>;

// Reads the string table at the path (the identifier "file:" + path; a relative path goes through
// the path resolver) and appends its entries to the list (entries finished before an error stay).
// `errorText` (optional) is emptied and receives the reader's message on failure.
bool LoadLocalizableStringTable(LocalizableStringList& list, const WCHAR* path, SuiString* errorText);

// The program's lookup of a localized text: SuiString::LoadTableString.
bool SuiLoadLocalizedString(SuiString& text, const WCHAR* key, LANGID language);
