#pragma once
// The string table of the localisation tools: the entries of a "Strings.sus" file in file order,
// found by their texts (exact keys: BaseText, Context, Substitutions and PositionInContext; or
// BaseText and Context only), with their translations; the table written back as that XML, as a
// resource-script string table with its header and as a WiX localization file; read from the last
// two and from text files of quoted strings; reports of missing or stale translations. Portable:
// each reader takes the bytes or the text of a file, the platform's half opens the files
// (sui/win/core/StringTables.h).
#include <cstddef>
#include <cstdint>

#include "sui/core/LocalizableStrings.h"

class LocalizableStringTable {
public:
    enum class KeyMode { Exact, TextAndContext };

    explicit LocalizableStringTable(KeyMode mode = KeyMode::Exact) : mode_(mode) {}
    LocalizableStringTable(const LocalizableStringTable&) = delete;
    LocalizableStringTable& operator=(const LocalizableStringTable&) = delete;

    KeyMode GetKeyMode() const { return mode_; }
    void SetKeyMode(KeyMode mode) { mode_ = mode; }
    int GetCount() const { return static_cast<int>(entries_.size()); }
    LocalizableString* GetEntry(int index) { return entries_[static_cast<size_t>(index)].get(); }
    const LocalizableString* GetEntry(int index) const { return entries_[static_cast<size_t>(index)].get(); }
    LocalizableStringList& Entries() { return entries_; }
    const LocalizableStringList& Entries() const { return entries_; }

    // A new entry (nothing for an empty BaseText: 0). Its hash is `hash` when given, else computed
    // when `computeHash`; inserted at `position` (-1 or beyond the end appends). 0, or 2 without memory.
    int Add(const char16_t* baseText, const char16_t* substitutions, const char16_t* context,
            const char16_t* positionInContext, const char16_t* comment, const char16_t* rcFileId,
            const char16_t* hash, bool computeHash, int position = -1);
    // Add at the end, unless Find finds the entry already (0 without adding).
    int AddIfMissing(const char16_t* baseText, const char16_t* substitutions, const char16_t* context,
                     const char16_t* positionInContext, const char16_t* comment, const char16_t* rcFileId,
                     const char16_t* hash, bool computeHash);
    // The first entry equal in the table's key mode (null texts equal empty ones), or null.
    LocalizableString* Find(const char16_t* baseText, const char16_t* substitutions, const char16_t* context,
                            const char16_t* positionInContext) const;
    // That entry's translation text for the language, or null (no entry, no translation).
    const char16_t* GetTranslation(const char16_t* baseText, const char16_t* substitutions, const char16_t* context,
                                   const char16_t* positionInContext, int32_t lcid) const;

    // The other table's BaseTexts become this table's translations for the language, entry by entry
    // in order; false (nothing changed) when the tables differ in length.
    bool CopyTranslations(const LocalizableStringTable& other, int32_t lcid);
    // For each entry, the same entry of the other table gives its translation of the language
    // (Text, and LastModifiedUtc when set); true, or false without memory.
    bool MergeTranslations(const LocalizableStringTable& other, int32_t lcid);
    // Runs of non-white-space characters in every BaseText, or in those without a translation.
    int CountWords() const;
    int CountUntranslatedWords(int32_t lcid) const;
    // The warnings (stale or missing hashes; with a language, missing or untranslated texts), one
    // line each into `report`; answers their number.
    int Validate(const char16_t* fileName, int32_t lcid, SuiString& report) const;

    // ---- Readers (each appends; entries finished before an error stay) ----
    // A "Strings.sus" document.
    bool Read(const void* bytes, size_t length, SuiString* errorText);
    // A WiX localization document: each String's Id and text, its hash computed.
    bool ReadWxl(const void* bytes, size_t length, SuiString* errorText);
    // The STRINGTABLE blocks of a resource script's text.
    bool ReadRc(const char16_t* text, SuiString* errorText);
    // The first quoted text of each line of a text.
    bool ReadQuoted(const char16_t* text);

    // ---- Writers ----
    // The table as a "Strings.sus" document (without the byte-order mark a file gets).
    bool ExportLocalizableStrings(SuiString& out) const;
    // A resource script's string table and the header defining its ids, with the texts of the
    // language (the BaseText where that is empty). False at an entry without RcFileId.
    bool ExportRc(int32_t lcid, SuiString& script, SuiString& header) const;
    // A WiX localization document with the texts of the language; false at an entry without RcFileId.
    bool ExportWxl(int32_t lcid, SuiString& out) const;
    // Each line of the text with its quoted texts that the table knows (by hash) translated.
    bool TranslateQuoted(int32_t lcid, const char16_t* text, SuiString& out) const;

private:
    KeyMode mode_;
    LocalizableStringList entries_;
};

// The namespace of WiX localization documents.
constexpr const char16_t* kWixLocalizationNamespace = u"http://schemas.microsoft.com/wix/2003/01/localization";
