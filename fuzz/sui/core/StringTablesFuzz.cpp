// Arbitrary bytes through the string tables' readers: "Strings.sus", WiX localization files,
// resource scripts and quoted-string files, and the reports and writers over what they read.
// Nothing may crash; a table read is written so that it reads again to the same entries, and from
// then on the writing is stable.
#include <cstddef>
#include <cstdint>

#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/LocalizableStringTable.h"
#include "sui/core/SuiText.h"

namespace {

using fuzzsupport::Check;

std::string StringTablesUtf8(const SuiString& text) {
    int size = SuiUtf16ToUtf8(text.c_str(), text.GetLength(), nullptr, 0);
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) SuiUtf16ToUtf8(text.c_str(), text.GetLength(), bytes.data(), size);
    return bytes;
}

bool SameText(const SuiString& a, const SuiString& b) { return a.GetLength() == b.GetLength() && a.Equals(b.c_str()); }

void ExerciseTable(const LocalizableStringTable& table, const SuiString& text) {
    SuiString report, out, header;
    table.Validate(u"fuzz.sus", 1031, report);
    table.CountWords();
    table.CountUntranslatedWords(1031);
    table.TranslateQuoted(1031, text.c_str(), out);
    table.ExportRc(1031, out, header);
    table.ExportWxl(0, out);
}

// Written as XML it reads back with as many entries; the second writing is the third.
void CheckXmlRoundTrip(const LocalizableStringTable& table) {
    SuiString first, second, third;
    Check(table.ExportLocalizableStrings(first));
    LocalizableStringTable again, thrice;
    std::string bytes = StringTablesUtf8(first);
    Check(again.Read(bytes.data(), bytes.size(), nullptr));
    Check(again.GetCount() == table.GetCount());
    Check(again.ExportLocalizableStrings(second));
    bytes = StringTablesUtf8(second);
    Check(thrice.Read(bytes.data(), bytes.size(), nullptr));
    Check(thrice.ExportLocalizableStrings(third));
    Check(SameText(second, third));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiCoreStart();
    (void)machine;
    (void)started;
    if (size > (1 << 16)) return 0;
    SuiString text;
    text.AssignUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));

    LocalizableStringTable table;
    SuiString error;
    if (table.Read(data, size, &error)) {
        Check(error.IsEmpty());
        CheckXmlRoundTrip(table);
    } else {
        Check(!error.IsEmpty());
    }
    ExerciseTable(table, text);

    LocalizableStringTable wxl;
    if (wxl.ReadWxl(data, size, &error)) {
        SuiString written;
        if (wxl.ExportWxl(0, written)) {
            std::string bytes = StringTablesUtf8(written);
            LocalizableStringTable again;
            Check(again.ReadWxl(bytes.data(), bytes.size(), nullptr));
            Check(again.GetCount() == wxl.GetCount());
        }
    } else {
        Check(!error.IsEmpty());
    }
    ExerciseTable(wxl, text);

    LocalizableStringTable rc;
    if (rc.ReadRc(text.c_str(), &error)) {
        SuiString script, header;
        if (rc.ExportRc(0, script, header)) {
            LocalizableStringTable again;
            Check(again.ReadRc(script.c_str(), nullptr));
            Check(again.GetCount() == rc.GetCount());
            for (int i = 0; i < rc.GetCount(); ++i)
                Check(StringsEqual(again.GetEntry(i)->GetBaseText(), rc.GetEntry(i)->GetBaseText()));
        }
    }
    ExerciseTable(rc, text);

    LocalizableStringTable quoted;
    Check(quoted.ReadQuoted(text.c_str()));
    ExerciseTable(quoted, text);
    return 0;
}
