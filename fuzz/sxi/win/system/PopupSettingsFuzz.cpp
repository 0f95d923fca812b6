// The pop-up settings' text form as the daemon receives it: nothing crashes, a parsed list is
// valid, and its text parses back to the same settings.
#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzCheck.h"
#include "sxi/core/String.h"
#include "sxi/core/PopupSettings.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Sxi::String text = Sxi::String::FromUtf8(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    Sxi::Array<Sxi::PopupKVP> settings = Sxi::OsPopups::ParseSettings(text);
    if (settings.IsEmpty()) return 0;
    Check(Sxi::OsPopups::ValidateSettings(settings));
    Sxi::String again = Sxi::OsPopups::ToText(settings);
    Check(again == text);
    Check(Sxi::OsPopups::AreEqual(Sxi::OsPopups::ParseSettings(again), settings));
    return 0;
}
