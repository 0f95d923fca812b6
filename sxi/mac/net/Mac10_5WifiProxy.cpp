/*
 * Runs the Mac OS X 10.5 Wi-Fi back end through external tools and parses their output:
 * networksetup for radio power, and the airport tool for joining, leaving, scanning and reporting
 * the current network. Remembered networks are edited in the dictionary store, reached through a
 * temporary CoreWlanInterface built from the adapter id and library record, and keys are kept in
 * the keychain. A join may save the profile first, then runs the airport tool up to a fixed number
 * of times. After each run it waits two seconds and compares the reported SSID. Parsing and store
 * edits run inside an autorelease pool.
 */
#include "sxi/mac/net/Mac10_5WifiProxy.h"

#include "host/mac/posix.h"
#include "sxi/core/Trace.h"
#include "sxi/core/net/Adapter.h"
#include "sxi/mac/net/AirportOutput.h"
#include "sxi/mac/net/DictionaryStore.h"
#include "sxi/mac/net/MacCoreWLan2Proxy.h"
#include "sxi/mac/net/WifiTools.h"
#include "sxi/mac/net/WirelessConfiguration.h"
#include "sxi/mac/system/Keychain.h"
#include "sxi/mac/system/MacPaths.h"

namespace Sxi::Networking {

namespace {

// Two seconds, expressed in microseconds for usleep, between an association run and the status
// check.
constexpr useconds_t kJoinSettleMicroseconds = 2000000;

Array<String> Words(std::initializer_list<const char*> words) {
    Array<String> list;
    for (const char* word : words) list.Append(String(word));
    return list;
}

// Only space, tab and carriage return count, so a '\r' left at a line end after splitting on
// newlines is stripped.
bool Mac105WifiProxyIsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// For example, "  AirPort Power: On\r" becomes "AirPort Power: On".
String Mac105WifiProxyTrimmed(const String& text) {
    int32_t start = 0, end = text.Length();
    while (start < end && Mac105WifiProxyIsSpace(text[start])) ++start;
    while (end > start && Mac105WifiProxyIsSpace(text[end - 1])) --end;
    return text.Mid(start, end - start);
}

}  // namespace

// The radio reads as on only when some line starts with "AirPort Power:" and ends with "On", so
// "AirPort Power: Off" fails. A tool that cannot run also reads as off.
bool Mac10_5WifiProxy::IsPoweredOn() {
    WifiTools::Result ran = WifiTools::Run(String(WifiTools::kNetworkSetup), Words({"-getairportpower"}));
    if (!ran.ran) return false;
    for (const String& raw : ran.standardOutput.Split('\n')) {
        const String line = Mac105WifiProxyTrimmed(raw);
        if (line.StartsWith(String("AirPort Power:")) && line.EndsWith(String("On"))) return true;
    }
    return false;
}

Array<WLanSecurity> Mac10_5WifiProxy::SupportedSecurity() {
    Array<WLanSecurity> list;
    for (const WLanSecurity& security : {WLanSecurity(0, 0, 0), WLanSecurity(0, 1, 1), WLanSecurity(2, 2, 2),
                                         WLanSecurity(2, 3, 3), WLanSecurity(5, 2, 2), WLanSecurity(5, 3, 3)})
        list.Append(security);
    AddMixedCipherSecurities(list);
    return list;
}

// The tool is not run when the radio is already in the wanted state. Its own result is ignored,
// and success is judged by reading the power again.
bool Mac10_5WifiProxy::SetPower(bool on) {
    if (IsPoweredOn() == on) return true;
    WifiTools::Run(String(WifiTools::kNetworkSetup), Words({"-setairportpower", on ? "on" : "off"}));
    return IsPoweredOn() == on;
}

bool Mac10_5WifiProxy::ConnectWithAirportTool(const WLanConnectionProfile& profile, bool save) {
    // The profile is saved at position 0 before the join, and a failed save returns before the
    // tool runs.
    if (save && !SaveProfile(profile, 0)) return false;
    Array<String> arguments;
    arguments.Append(String("--associate=") + profile.GetSsid());
    // Five runs are allowed for an open network or one with a key. A secured profile with no key
    // in the profile or the keychain gets two runs without "--password=".
    int tries = 5;
    if (!(profile.GetSecurity() == WLanSecurity::Open)) {
        String key = profile.GetKey();
        if (key.IsEmpty()) key = MacOsX::Authorization::GetWirelessPassword(profile.GetSsid());
        if (key.IsEmpty())
            tries = 2;
        else
            arguments.Append(String("--password=") + key);
    }
    for (int attempt = 0; attempt < tries; ++attempt) {
        WifiTools::Result ran = WifiTools::Run(String(WifiTools::kAirport), arguments);
        // A run that could not start uses up a try. Any message from a started run ends the join
        // at once with false.
        if (!ran.ran) continue;
        if (!ran.Message().IsEmpty()) {
            Trace(0, "Associate failed with error: \"%1\"", ran.Message());
            return false;
        }
        posix::usleep(kJoinSettleMicroseconds);
        // After the pause, the join succeeds only when the reported SSID equals the profile's;
        // otherwise the next try follows.
        if (GetConnectedBeacon().GetSsid() == profile.GetSsid()) return true;
    }
    return false;
}

bool Mac10_5WifiProxy::Disconnect() {
    WifiTools::Result ran = WifiTools::Run(String(WifiTools::kAirport), Words({"--disassociate"}));
    if (!ran.ran) return false;
    if (!ran.Message().IsEmpty()) {
        Trace(0, "Disassociate failed with error: \"%1\"", ran.Message());
        return false;
    }
    // Success needs a message-free run and then an empty connected beacon.
    return GetConnectedBeacon().IsEmpty();
}

// The cached-only flag is not used. An empty SSID scans everything, and a failed run gives an
// empty list.
Array<WLanBeacon> Mac10_5WifiProxy::Scan(const String& ssid, const Bssid& bssid, bool) {
    Array<String> arguments;
    arguments.Append(ssid.IsEmpty() ? String("--scan") : String("--scan=") + ssid);
    arguments.Append(String("--xml"));
    WifiTools::Result ran = WifiTools::Run(String(WifiTools::kAirport), arguments);
    Array<WLanBeacon> beacons;
    if (!ran.ran) return beacons;
    // The pool covers the parse, whose objects are autoreleased.
    MacOsX::ScopedPool pool;
    AirportOutput::ParseScan(ran.standardOutput, ran.standardError, ssid, bssid, Library(), beacons);
    return beacons;
}

WLanBeacon Mac10_5WifiProxy::GetConnectedBeacon() {
    // When the radio is off or the adapter's service is disabled, the airport tool is not run at
    // all.
    if (!IsPoweredOn() || !Adapter::FromId(AdapterId()).IsEnabled()) return WLanBeacon();
    WifiTools::Result ran = WifiTools::Run(String(WifiTools::kAirport), Words({"--getinfo"}));
    if (!ran.ran) return WLanBeacon();
    return AirportOutput::ParseInfo(ran.standardOutput);
}

bool Mac10_5WifiProxy::DeleteProfileAt(int index) {
    MacOsX::ScopedPool pool;
    return DictionaryStore::DeleteProfileAt(CoreWlanInterface(AdapterId(), Library()), index);
}

// Removes the SSID's profiles by repeated GetProfile and DeleteProfile calls through this proxy.
bool Mac10_5WifiProxy::DeleteProfiles(const String& ssid) { return DictionaryStore::DeleteProfiles(*this, ssid); }

bool Mac10_5WifiProxy::SaveProfile(const WLanConnectionProfile& profile, int index) {
    // An empty SSID is refused. A key is accepted only if the profile validates, while keyless
    // profiles skip IsValid.
    if (profile.GetSsid().IsEmpty() || (!profile.GetKey().IsEmpty() && !profile.IsValid())) return false;
    MacOsX::ScopedPool pool;
    CoreWlanInterface store(AdapterId(), Library());
    WirelessConfiguration configuration(store);
    std::vector<MacOsX::CFHolder> list = configuration.PreferredNetworks();
    MacOsX::CFHolder chosen = DictionaryStore::TakeOutSsid(list, profile);
    const NSObject* made = MakeNativeProfile(profile, Library());
    // A profile that cannot be made native fails before the configuration is changed.
    if (!made) return false;
    MacOsX::CFHolder entry(made);
    // The network keeps its identity and its keychain item.
    if (!chosen.IsNull()) {
        if (!DictionaryStore::NetworkIdOf(chosen).IsEmpty())
            entry = DictionaryStore::WithValue(entry, CFSTR("Unique Network ID"), DictionaryStore::NetworkIdOf(chosen));
        if (!DictionaryStore::PasswordIdOf(chosen).IsEmpty())
            entry = DictionaryStore::WithValue(entry, CFSTR("Unique Password ID"), DictionaryStore::PasswordIdOf(chosen));
    }
    // For example, index 7 among 3 remaining entries, or a negative index, inserts at 3, the end.
    list.insert(list.begin() + DictionaryStore::Position(index, static_cast<int>(list.size())), entry);
    configuration.SetPreferredNetworks(std::move(list));
    const bool ok = configuration.Commit();
    // After the commit, a secured profile with a key stores it under the new entry's password id,
    // and an open profile deletes any stored password. A secured profile without a key leaves the
    // keychain alone.
    if (ok) {
        const bool secured = !(profile.GetSecurity() == WLanSecurity::Open);
        if (secured && !profile.GetKey().IsEmpty())
            MacOsX::Authorization::SaveWirelessPassword(profile.GetSsid(), DictionaryStore::PasswordIdOf(entry), profile.GetKey());
        else if (!secured)
            MacOsX::Authorization::DeleteWirelessPassword(profile.GetSsid());
    }
    return ok;
}

}  // namespace Sxi::Networking
