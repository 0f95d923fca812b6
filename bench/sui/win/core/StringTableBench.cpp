// The program's lookup of a localized text: every call reads and parses the whole "Strings.sus"
// of the UI language and walks it, nothing cached. A table of 500 entries (each with a comment and
// two translations), asked for its first, middle and last key.
#include <benchmark/benchmark.h>

#include <string>

#include "host/sim/Machine.h"
#include "sui/win/core/StringTables.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

std::string StringTableOf(int entries) {
    std::string table = "\xEF\xBB\xBF<LocalizableStrings>\r\n";
    for (int i = 0; i < entries; ++i) {
        std::string n = std::to_string(i);
        table += "    <LocalizableString RcFileId='IDS_TEXT_" + n + "' BaseTextHash='0x00000000' BaseText='The text number " +
                 n + " of the program, a sentence of usual length.' Comment='where the text " + n + " is shown'>\r\n";
        table += "        <Translation Lcid='1031' LastModifiedUtc='2026-12-13T10:00:00' Text='Der Text Nummer " + n +
                 " des Programms.'/>\r\n";
        table += "        <Translation Lcid='1036' LastModifiedUtc='2026-12-13T10:00:00' Text='Le texte num\xC3\xA9ro " + n +
                 " du programme.'/>\r\n    </LocalizableString>\r\n";
    }
    return table + "</LocalizableStrings>";
}

void BM_SuiLoadLocalizedString(benchmark::State& state) {
    sim::ScopedMachine machine;
    SuiInitialize(false);
    SuiSetAllowFileResources(true);
    machine->disk().WriteFile("C:\\Setup\\Strings.sus", StringTableOf(500));
    SuiSetStringTableFile(u"C:\\Setup\\Strings.sus");
    const std::string digits = std::to_string(state.range(0));
    const std::u16string key = u"IDS_TEXT_" + std::u16string(digits.begin(), digits.end());
    for (auto _ : state) {
        SuiString text;
        if (!SuiLoadLocalizedString(text, key.c_str(), 0)) {
            state.SkipWithError("the key is not found");
            break;
        }
        benchmark::DoNotOptimize(text.c_str());
    }
    SuiUninitialize();
}
BENCHMARK(BM_SuiLoadLocalizedString)->Arg(0)->Arg(250)->Arg(499)->Unit(benchmark::kMicrosecond);

}  // namespace
