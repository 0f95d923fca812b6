// The Mac program's string table over any bytes: no table or a table, never a crash; no text it
// answers, and no text the sanitizer makes, has a "%s" left; a text used as a format is never lost
// (the formatter alone answers nothing for a '%' that begins no placeholder).
#include <cstddef>
#include <cstdint>

#include "apps/mac/Darwin/Source/SUSFile.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Sxi::ByteArray bytes(data, static_cast<int32_t>(size));
    std::unique_ptr<SUSFile> table = SUSFile::FromData(bytes);
    if (!table) return 0;
    for (const char* id : {"IDS_NEXT", "ids_next", "IDS_ERROR", "A", ""}) {
        const std::optional<Sxi::String> text = table->LocalizedStringForName(Sxi::String(id));
        if (!text) continue;
        fuzzsupport::Check(text->IndexOf(Sxi::String("%s"), 0) < 0);
    }
    const Sxi::String whole = Sxi::String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    fuzzsupport::Check(SUSFile::Sanitize(whole).IndexOf(Sxi::String("%s"), 0) < 0);
    const Sxi::String x("x");
    fuzzsupport::Check(whole.IsEmpty() || !SUSFile::Format(whole, x, x, x, x, x, x, x, x, x).IsEmpty());
    return 0;
}
