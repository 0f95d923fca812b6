// sxi-mac-info: the Mac half of the platform library on a simulated Mac, made from a scenario file
// (or a default Mac OS X 10.6.8): the system, the user, the known folders, the languages, a new
// GUID, random bytes, the system profile's serial number and the power source.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "host/mac/CoreFoundation.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Guid.h"
#include "sxi/core/PowerSource.h"
#include "sxi/core/Random.h"
#include "sxi/core/System.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacLocale.h"
#include "sxi/mac/system/MacSystem.h"
#include "sxi/mac/system/PropertyList.h"
#include "tools/support/CommandLine.h"

namespace {

using Sxi::String;

// Printed by PrintUsage for --help or -h, which ends with 0; the exit codes it lists are the ones
// main returns below.
const char kUsage[] =
    "usage: sxi-mac-info [--scenario FILE]\n"
    "Exit status: 0 done, 1 a scenario file that cannot be read or is no scenario (one line names it and\n"
    "why), 2 a command line it cannot take.\n";

// The label is padded on the right to 22 columns and followed by one space, so every value starts
// in column 24; the value is converted to UTF-8 before printing.
void Line(const char* label, const String& value) {
    std::printf("%-22s %s\n", label, Sxi::MacOsX::Utf8(value).c_str());
}

// The serial number in the hardware report of the system profile.
String ProfileSerialNumber() {
    using Sxi::MacOsX::CFHolder;
    // The profile is an array of reports: the first report's "_items" array holds, in its first
    // dictionary, the "serial_number" string.
    CFHolder profile = CFHolder::Adopt(Sxi::MacOsX::GetSystemProfile(String("SPHardwareDataType")));
    auto reports = profile.As<CFArrayRef>();
    // The type is checked before the count is taken, so a missing, empty or non-array profile
    // gives an empty String rather than a failed call.
    if (!reports || CFGetTypeID(reports) != CFArrayGetTypeID() || CFArrayGetCount(reports) == 0) return String();
    auto report = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(reports, 0));
    auto items = static_cast<CFArrayRef>(CFDictionaryGetValue(report, CFSTR("_items")));
    // An item list that is absent or empty also gives an empty String, so the line is printed with
    // no value.
    if (!items || CFArrayGetCount(items) == 0) return String();
    auto item = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(items, 0));
    return Sxi::MacOsX::FromCFString(static_cast<CFStringRef>(CFDictionaryGetValue(item, CFSTR("serial_number"))));
}

String LocaleText(Sxi::Locale locale) {
    if (locale.IsNull()) return String("(none)");
    // A locale prints as its name followed by " (LCID n)", with the LCID passed through int32_t
    // into String::Number.
    return locale.Name() + String::Format(" (LCID %1)", String::Number(static_cast<int32_t>(locale.Lcid())));
}

// "none", or the battery's charge, its supply and the time it has left.
String PowerText(const Sxi::PowerSource& source) {
    if (!source.HasBattery()) return String("none");
    uint8_t percent = source.BatteryPercent();
    // A percentage of 255 means the charge is unknown; any other value prints as a number, so 80
    // gives "battery 80%".
    String text = percent == 255 ? String("battery, charge unknown")
                                 : String("battery ") + String::Number(percent) + String("%");
    // On mains the time left is not read, so only the charge is shown.
    if (!source.IsOnBattery()) return text + String(", on mains");
    int64_t remaining = source.RemainingMilliseconds();
    // A negative remaining time means the source cannot tell how long the battery will last.
    if (remaining < 0) return text + String(", on battery, time left unknown");
    // Milliseconds are divided into whole minutes and rounded down, so 5,400,000 ms gives 90. The
    // result is capped at INT32_MAX so the cast below cannot wrap.
    int64_t minutes = std::min<int64_t>(remaining / 60000, INT32_MAX);
    return text + String::Format(", on battery, %1 min left", String::Number(static_cast<int32_t>(minutes)));
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenario;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (toolsupport::IsHelpOption(option)) return toolsupport::PrintUsage(kUsage);
        // OptionMistake returns empty only for --scenario with a value after it. A bare argument,
        // an unknown option or a trailing --scenario ends with 2. Because i skips the value, a
        // repeated --scenario keeps the last one.
        if (std::string mistake = toolsupport::OptionMistake(option, i + 1 < argc, {"--scenario"}); !mistake.empty())
            return toolsupport::UsageMistake("sxi-mac-info", mistake);
        scenario = argv[++i];
    }
    std::shared_ptr<sim::Machine> machine;
    try {
        if (scenario.empty()) {
            machine = std::make_shared<sim::Machine>();
            machine->os.kind = sim::OsKind::Mac;
            machine->os.major = 10;
            machine->os.minor = 6;
            machine->os.build = 8;
        } else {
            machine = sim::LoadScenarioFile(scenario);
        }
    } catch (const sim::ScenarioError& error) {
        std::fprintf(stderr, "sxi-mac-info: %s\n", error.what());
        return 1;
    }
    // Every library call below asks for its answers from this machine, so the calls must run while
    // `current` lives.
    sim::ScopedMachine current(machine);
    machine->State<sim::MacProcesses>();  // the machine is a Mac from here on

    namespace System = Sxi::System;
    using Sxi::FileSystem;
    Line("System", System::OsName());
    Line("Kind", String::Number(System::OsKind()));
    Line("Version", System::OsVersion().ToString());
    Line("User", System::UserName());
    Line("Full name", System::UserFullName());
    Line("Administrator", String(System::IsUserAdmin() ? "yes" : "no"));
    Line("Manufacturer", System::Manufacturer());
    Line("Model", System::Model());
    Line("Serial number", System::SerialNumber());
    Line("Desktop", FileSystem::DesktopFolder());
    Line("Documents", FileSystem::DocumentsFolder());
    Line("Caches (user)", FileSystem::LocalCacheFolder());
    Line("Caches (local)", FileSystem::CommonCacheFolder());
    Line("Logs", FileSystem::LogsFolder());
    Line("Temporary", FileSystem::TempFolder());
    // What the library's start captures of the system's pop-up settings.
    Sxi::Array<Sxi::PopupKVP> popups = Sxi::OsPopups::OriginalSettings();
    // An empty array of pop-up settings is shown as unreadable and not as an empty list.
    Line("Pop-up settings", popups.IsEmpty() ? String("(cannot be read)") : Sxi::OsPopups::ToText(popups));
    Line("Preferred locale", LocaleText(Sxi::MacOsX::PreferredLocale()));
    Line("Current locale", LocaleText(Sxi::MacOsX::CurrentLocale()));
    Line("New GUID", Sxi::Guid::Create().ToString(1));
    Sxi::ByteArray random = Sxi::Random::Bytes(16);
    // A null byte array means no random source was available; otherwise the 16 bytes are shown in
    // hex.
    Line("Random bytes", random.IsNull() ? String("(no random source)") : random.ToHex());
    Line("Profile serial number", ProfileSerialNumber());
    Line("Power source", PowerText(Sxi::PowerSource::Current()));
    return 0;
}
