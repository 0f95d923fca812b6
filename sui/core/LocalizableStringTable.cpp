/*
 * Keeps the entries as owned LocalizableString objects in file order and finds them by a linear
 * scan keyed by the table's mode. Adding fills an entry field by field before inserting it;
 * translations are copied by index or merged by key; the word counts and validation walk every
 * entry, and each warning is one tab-separated line.
 */
#include "sui/core/LocalizableStringTable.h"

#include <new>

#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"

namespace {

// Lets every comparison and scan treat a null field like an empty one.
const char16_t* TableText(const char16_t* text) { return text ? text : u""; }

bool SameTableText(const char16_t* a, const char16_t* b) { return StringsEqual(TableText(a), TableText(b)); }

// Counts a word at each step from white space (or the start) into a non-white-space character: "
// a bc " gives 2.
int CountTextWords(const char16_t* text) {
    int words = 0;
    bool inWord = false;
    for (const char16_t* p = TableText(text); *p; ++p) {
        bool space = IsWhitespaceChar(*p);
        if (!space && !inWord) ++words;
        inWord = !space;
    }
    return words;
}

// The entry's text as a warning shows it: on one line, at most 128 characters.
SuiString WarningText(const char16_t* baseText) {
    SuiString text;
    for (const char16_t* p = TableText(baseText); *p; ++p) {
        // A CR LF pair becomes a single space; a lone CR, LF or tab also becomes a space.
        if (p[0] == u'\r' && p[1] == u'\n') ++p;
        char16_t c = (*p == u'\r' || *p == u'\n' || *p == u'\t') ? u' ' : *p;
        text.Append(&c, 1);
    }
    // Longer texts keep 125 characters plus "...", so a 200-character text shows as exactly 128.
    if (text.GetLength() > 128) {
        text.Truncate(125);
        text.Append(u"...");
    }
    return text;
}

void AppendWarning(SuiString& report, const char16_t* fileName, const SuiString& message, const char16_t* baseText) {
    SuiString line;
    // Tab-separated: label, file name or a placeholder, message, quoted text, then CR LF.
    line.Format(u"Warning:\tFile '%1':\t", IsNullOrEmpty(fileName) ? u"<no file>" : fileName);
    line.Append(message);
    line.Append(u"\t\"");
    line.Append(WarningText(baseText));
    line.Append(u"\"\r\n");
    report.Append(line);
}

}  // namespace

int LocalizableStringTable::Add(const char16_t* baseText, const char16_t* substitutions, const char16_t* context,
                                const char16_t* positionInContext, const char16_t* comment, const char16_t* rcFileId,
                                const char16_t* hash, bool computeHash, int position) {
    // A null or empty BaseText adds nothing yet still answers success.
    if (IsNullOrEmpty(baseText)) return kSuiOk;
    std::unique_ptr<LocalizableString> entry(new (std::nothrow) LocalizableString);
    if (!entry) return kSuiOutOfMemory;
    // Unset slots stay null, and SetField stores them as empty strings.
    const char16_t* fields[LocalizableString::kFieldCount] = {};
    fields[LocalizableString::kRcFileId] = rcFileId;
    fields[LocalizableString::kBaseText] = baseText;
    fields[LocalizableString::kSubstitutions] = substitutions;
    fields[LocalizableString::kContext] = context;
    fields[LocalizableString::kPositionInContext] = positionInContext;
    fields[LocalizableString::kComment] = comment;
    fields[LocalizableString::kBaseTextHash] = hash;
    for (int i = 0; i < LocalizableString::kFieldCount; ++i)
        if (entry->SetField(i, fields[i]) != kSuiOk) return kSuiOutOfMemory;
    // A given hash is stored unchecked; only without one, and when asked, is it computed and
    // marked valid.
    if (IsNullOrEmpty(hash) && computeHash && !entry->ComputeBaseTextHash()) return kSuiOutOfMemory;
    try {
        // A negative position, or one at or past the count, appends; 0 inserts first.
        auto at = position < 0 || position >= GetCount() ? entries_.end() : entries_.begin() + position;
        entries_.insert(at, std::move(entry));
    } catch (const std::bad_alloc&) {
        return kSuiOutOfMemory;
    }
    return kSuiOk;
}

int LocalizableStringTable::AddIfMissing(const char16_t* baseText, const char16_t* substitutions,
                                         const char16_t* context, const char16_t* positionInContext,
                                         const char16_t* comment, const char16_t* rcFileId, const char16_t* hash,
                                         bool computeHash) {
    // In TextAndContext mode, an entry that differs only by substitutions or position already
    // counts as present.
    if (Find(baseText, substitutions, context, positionInContext)) return kSuiOk;
    return Add(baseText, substitutions, context, positionInContext, comment, rcFileId, hash, computeHash);
}

LocalizableString* LocalizableStringTable::Find(const char16_t* baseText, const char16_t* substitutions,
                                                const char16_t* context, const char16_t* positionInContext) const {
    for (const auto& entry : entries_) {
        if (!SameTableText(entry->GetBaseText(), baseText) ||
            !SameTableText(entry->GetField(LocalizableString::kContext), context))
            continue;
        // BaseText and Context always count; only Exact mode also compares Substitutions and
        // PositionInContext, and the first match wins.
        if (mode_ == KeyMode::Exact &&
            (!SameTableText(entry->GetField(LocalizableString::kSubstitutions), substitutions) ||
             !SameTableText(entry->GetField(LocalizableString::kPositionInContext), positionInContext)))
            continue;
        return entry.get();
    }
    return nullptr;
}

const char16_t* LocalizableStringTable::GetTranslation(const char16_t* baseText, const char16_t* substitutions,
                                                       const char16_t* context, const char16_t* positionInContext,
                                                       int32_t lcid) const {
    const LocalizableString* entry = Find(baseText, substitutions, context, positionInContext);
    const Translation* translation = entry ? entry->FindTranslation(lcid) : nullptr;
    // A translation with empty text yields "", unlike a missing one, which yields null.
    return translation ? translation->GetText() : nullptr;
}

bool LocalizableStringTable::CopyTranslations(const LocalizableStringTable& other, int32_t lcid) {
    // Entries pair by index, not by key; a failure part way leaves the earlier entries changed.
    if (other.GetCount() != GetCount()) return false;
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i)->SetTranslationText(lcid, other.GetEntry(i)->GetBaseText()) != kSuiOk) return false;
    return true;
}

bool LocalizableStringTable::MergeTranslations(const LocalizableStringTable& other, int32_t lcid) {
    for (const auto& entry : entries_) {
        // The lookup uses the other table's key mode, not this one's.
        const LocalizableString* source =
            other.Find(entry->GetBaseText(), entry->GetField(LocalizableString::kSubstitutions),
                       entry->GetField(LocalizableString::kContext), entry->GetField(LocalizableString::kPositionInContext));
        const Translation* from = source ? source->FindTranslation(lcid) : nullptr;
        if (!from) continue;
        // The found translation's Lcid equals `lcid`, so this makes or reuses this entry's
        // translation of the same language.
        Translation* to = entry->GetOrCreateTranslation(from->GetLcid());
        if (!to || to->SetText(from->GetText()) != kSuiOk) return false;
        // Only a lack of memory fails the merge; a date the target rejects leaves it with its own
        // time.
        if (!IsNullOrEmpty(from->GetLastModifiedUtc()) && to->SetLastModifiedUtc(from->GetLastModifiedUtc()) == kSuiOutOfMemory)
            return false;
    }
    return true;
}

int LocalizableStringTable::CountWords() const {
    int words = 0;
    for (const auto& entry : entries_) words += CountTextWords(entry->GetBaseText());
    return words;
}

int LocalizableStringTable::CountUntranslatedWords(int32_t lcid) const {
    int words = 0;
    for (const auto& entry : entries_)
        if (IsNullOrEmpty(entry->GetTranslationText(lcid))) words += CountTextWords(entry->GetBaseText());
    return words;
}

int LocalizableStringTable::Validate(const char16_t* fileName, int32_t lcid, SuiString& report) const {
    int warnings = 0;
    SuiString message;
    for (const auto& entry : entries_) {
        const char16_t* baseText = entry->GetBaseText();
        // Every entry is hash-checked, even one with an empty BaseText; an empty hash and a
        // mismatched one get different messages.
        if (!entry->IsBaseTextHashValid()) {
            message.Assign(IsNullOrEmpty(entry->GetField(LocalizableString::kBaseTextHash))
                               ? u"Missing BaseTextHash for:"
                               : u"BaseText has been modified from the original for:");
            AppendWarning(report, fileName, message, baseText);
            ++warnings;
        }
        // Language 0 limits validation to the hash checks.
        if (lcid == 0 || IsNullOrEmpty(baseText)) continue;
        const char16_t* translated = entry->GetTranslationText(lcid);
        if (IsNullOrEmpty(translated)) message.Format(u"Missing %1!d! translation for:", lcid);
        else if (StringsEqual(translated, baseText))
            message.Format(u"Translation into %1!d! is not different than original text for:", lcid);
        else continue;
        AppendWarning(report, fileName, message, baseText);
        ++warnings;
    }
    // The report is appended to, never cleared; the count covers this call only.
    return warnings;
}

bool LocalizableStringTable::Read(const void* bytes, size_t length, SuiString* errorText) {
    return ReadLocalizableStringTable(bytes, length, entries_, errorText);
}
