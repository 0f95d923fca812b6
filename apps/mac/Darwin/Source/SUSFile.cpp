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
    std::unique_ptr<SUSFile> table(new SUSFile());
    if (!ReadLocalizableStringTable(bytes.Data(), static_cast<size_t>(bytes.Size()), table->entries_, nullptr))
        return nullptr;
    return table;
}

std::optional<Sxi::String> SUSFile::LocalizedStringForName(const Sxi::String& id) const {
    if (id.IsEmpty()) return std::nullopt;
    const LocalizableString* entry = FindLocalizableString(entries_, id.Units());
    if (!entry) return std::nullopt;
    return Sanitize(Sxi::String(entry->GetBaseText()));
}

Sxi::String SUSFile::Sanitize(const Sxi::String& text) {
    Sxi::String lines = text.Replace(Sxi::String("<LineBreak/>"), Sxi::String("\n"));
    lines = lines.Replace(Sxi::String("\r\n"), Sxi::String("\n"));
    // "%s" is the one unnumbered placeholder the tables use; it is the first argument.
    lines = lines.Replace(Sxi::String("%s"), Sxi::String("%1"));
    // The formatter takes "%%" for a percent sign and gives nothing at all for a '%' before anything
    // but a digit 1-9 or another '%'; translators write "100% sure", so such a '%' is doubled here.
    const std::u16string_view units(lines.Units(), static_cast<size_t>(lines.Length()));
    std::u16string kept;
    kept.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        kept.push_back(units[i]);
        if (units[i] != u'%') continue;
        const char16_t next = i + 1 < units.size() ? units[i + 1] : u'\0';
        if (next == u'%') kept.push_back(units[++i]);
        else if (next < u'1' || next > u'9') kept.push_back(u'%');
    }
    return kept.size() == units.size() ? lines : Sxi::String(kept.c_str(), static_cast<int32_t>(kept.size()));
}
