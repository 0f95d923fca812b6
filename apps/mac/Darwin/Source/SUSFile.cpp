/*
 * Reads a language's string table through the shared reader and hands out its texts already
 * sanitized; AsFormat prepares a text for the program's formatter.
 */
#include "apps/mac/Darwin/Source/SUSFile.h"

#include <string>
#include <string_view>

#include "sxi/core/File.h"

std::unique_ptr<SUSFile> SUSFile::FromFile(const Sxi::String& path) {
    if (path.IsEmpty() || !Sxi::File::Exists(path)) return nullptr;
    return FromData(Sxi::File::ReadAll(path));
}

std::unique_ptr<SUSFile> SUSFile::FromData(const Sxi::ByteArray& bytes) {
    if (bytes.IsNull() || bytes.Size() == 0) return nullptr;
    // The private constructor rules out make_unique, so the table is made with a plain new.
    std::unique_ptr<SUSFile> table(new SUSFile());
    if (!ReadLocalizableStringTable(bytes.Data(), static_cast<size_t>(bytes.Size()), table->entries_, nullptr))
        return nullptr;
    return table;
}

std::optional<Sxi::String> SUSFile::LocalizedStringForName(const Sxi::String& id) const {
    if (id.IsEmpty()) return std::nullopt;
    const LocalizableString* entry = FindLocalizableString(entries_, id.Units());
    if (!entry) return std::nullopt;
    // Each lookup sanitizes anew; entries_ keeps the texts exactly as they were read.
    return Sanitize(Sxi::String(entry->GetBaseText()));
}

Sxi::String SUSFile::Sanitize(const Sxi::String& text) {
    Sxi::String lines = text.Replace(Sxi::String("<LineBreak/>"), Sxi::String("\n"));
    lines = lines.Replace(Sxi::String("\r\n"), Sxi::String("\n"));
    // "%s" is the one unnumbered placeholder the tables use; it is the first argument.
    return lines.Replace(Sxi::String("%s"), Sxi::String("%1"));
}

Sxi::String SUSFile::AsFormat(const Sxi::String& text) {
    const std::u16string_view units(text.Units(), static_cast<size_t>(text.Length()));
    std::u16string format;
    format.reserve(units.size() + 4);
    // Only '%' units add to the output. '%1'..'%9' and '%%' pass unchanged, and anything else
    // after '%', including the end of the text, doubles the '%'. Example: "100% sure, %1" becomes
    // "100%% sure, %1".
    for (size_t i = 0; i < units.size(); ++i) {
        format.push_back(units[i]);
        if (units[i] != u'%') continue;
        const char16_t next = i + 1 < units.size() ? units[i + 1] : u'\0';
        if (next == u'%') format.push_back(units[++i]);
        else if (next < u'1' || next > u'9') format.push_back(u'%');
    }
    // Equal sizes mean no '%' was doubled, so the original text is returned as it is.
    return format.size() == units.size() ? text : Sxi::String(format.c_str(), static_cast<int32_t>(format.size()));
}
