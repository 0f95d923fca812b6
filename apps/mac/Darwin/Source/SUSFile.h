#pragma once
// SUSFile: the string table of one UI language ("Strings.sus" in the language's folder), read once
// into a map from string id to display text. The ids match without regard to case and the first
// entry of an id wins (the shared reader's rules, sui/core/LocalizableStrings.h), so both programs
// show the same texts. Only the base texts are read: on the Mac the language is the folder's.
//
// Texts are kept as they are meant to be shown: "<LineBreak/>" and a carriage return before a line
// feed become a line feed, "%s" becomes "%1", and "%1".."%9" stay as stored, so a translation may
// put its arguments in any order; every other '%' is plain text and stays as written ("100% sure",
// "%%"), since most texts are shown without formatting (buttons, menu items, titles). A text used
// as a format goes through Format, which keeps such a '%' literal there as well.
#include <memory>
#include <optional>

#include "sui/core/LocalizableStrings.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

class SUSFile {
public:
    // The table of a file; null when the file cannot be read or holds no string table.
    static std::unique_ptr<SUSFile> FromFile(const Sxi::String& path);
    // The table of a file's bytes; null for no bytes or bytes that are no string table.
    static std::unique_ptr<SUSFile> FromData(const Sxi::ByteArray& bytes);

    // The text of an id, or nothing when the table has none.
    std::optional<Sxi::String> LocalizedStringForName(const Sxi::String& id) const;
    size_t Count() const { return entries_.size(); }

    // A base text as the table keeps it (see above).
    static Sxi::String Sanitize(const Sxi::String& text);

    // A table text filled in: %1..%9 take the arguments, "%%" gives one '%', and every other '%'
    // shows as written (the program's formatter alone would give an empty text for it).
    template <class... Args>
    static Sxi::String Format(const Sxi::String& text, const Args&... args) {
        return Sxi::String::Format(AsFormat(text), args...);
    }
    // The text with each '%' that begins no placeholder and no "%%" doubled.
    static Sxi::String AsFormat(const Sxi::String& text);

private:
    SUSFile() = default;
    LocalizableStringList entries_;
};
