/*
 * Reads two kinds of airport tool output into WLanBeacon values. ParseInfo walks the text line by
 * line, keeps the value of each known key, and then builds one beacon from the SSID, BSSID,
 * authentication words and channel. ParseScan parses a property list of network entries, turns
 * each into a beacon through ScannedNetwork with the given CoreWlan library, and keeps those that
 * pass the SSID and BSSID filters. Text that does not parse gives empty results.
 */
#include "sxi/mac/net/AirportOutput.h"

#include "sxi/core/Trace.h"
#include "sxi/core/WifiChannel.h"
#include "sxi/mac/net/CoreWlanInterface.h"
#include "sxi/mac/net/WifiTools.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/PropertyList.h"

namespace Sxi::Networking::AirportOutput {

namespace {

constexpr int32_t u = 0x7FFF;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r'; }

String Trimmed(const String& text) {
    int32_t start = 0, end = text.Length();
    while (start < end && IsSpace(text[start])) ++start;
    while (end > start && IsSpace(text[end - 1])) --end;
    return text.Mid(start, end - start);
}

// The text after the first ":" up to a next ":", trimmed.
String Field(const String& line) {
    const int32_t colon = line.IndexOf(':', 0);
    if (colon < 0) return String();
    String rest = line.Mid(colon + 1);
    const int32_t next = rest.IndexOf(':', 0);
    if (next >= 0) rest = rest.Mid(0, next);
    return Trimmed(rest);
}

int DecimalOf(const String& text) {
    int32_t value = 0;
    return text.ToInt(value) ? value : 0;
}

String LowerAscii(const String& text) {
    String lower;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text[i];
        // Only A-Z are folded, so the authentication words compare without regard to case; every
        // other unit passes unchanged.
        lower = lower + static_cast<uint32_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    return lower;
}

}  // namespace

WLanBeacon ParseInfo(const String& output) {
    // The power-off marker anywhere in the text wins over any fields around it.
    if (output.IsEmpty() || output.IndexOf(String("AirPort: Off"), 0) >= 0) return WLanBeacon();
    int rssi = 0, channel = 0;
    Bssid bssid;
    String ssid, linkAuth, dot11Auth;
    // A key repeated on several lines keeps its last value, and lines with no known key are
    // ignored.
    for (const String& raw : output.Split('\n')) {
        const String line = Trimmed(raw);
        if (line.StartsWith(String("agrCtlRSSI:"))) {
            rssi = DecimalOf(Field(line));
        } else if (line.StartsWith(String("BSSID:"))) {
            // The BSSID's own colons would cut Field short, so all text after "BSSID:" goes to
            // BssidFromText, which also accepts angle brackets and one-digit groups.
            bssid = BssidFromText(Trimmed(line.Mid(6)));
        } else if (line.StartsWith(String("SSID:"))) {
            // The SSID likewise keeps any colons of its own: all text after the first colon,
            // trimmed.
            ssid = Trimmed(line.Mid(line.IndexOf(':', 0) + 1));
        } else if (line.StartsWith(String("link auth:"))) {
            linkAuth = LowerAscii(Field(line));
        } else if (line.StartsWith(String("802.11 auth:"))) {
            dot11Auth = LowerAscii(Field(line));
        } else if (line.StartsWith(String("channel:"))) {
            String value = Field(line);
            // A value such as "6,1" keeps only the "6" before the comma; a value that is no number
            // gives channel 0.
            const int32_t comma = value.IndexOf(',', 0);
            if (comma >= 0) value = Trimmed(value.Mid(0, comma));
            channel = DecimalOf(value);
        }
    }
    // Without a network name there is no association to describe.
    if (ssid.IsEmpty() || bssid == Bssid()) return WLanBeacon();
    Array<WLanSecurity> securities;
    if (linkAuth == String("wpa2-psk")) securities.Append(WLanSecurity(5, 3, 3));
    else if (linkAuth == String("wpa-psk")) securities.Append(WLanSecurity(2, 2, 2));
    else if (linkAuth == String("unknown") && dot11Auth == String("shared")) securities.Append(WLanSecurity::Wep);
    else if (linkAuth == String("unknown") && dot11Auth == String("open")) securities.Append(WLanSecurity::Open);
    // Authentication words outside the four known pairs still give one security entry, so the
    // beacon never carries an empty list.
    if (securities.IsEmpty()) securities.Append(WLanSecurity(u, u, u));
    WLanTypes types = 0;
    // Channel 0, whether missing or unparsed, leaves the types at 0. A channel whose frequency
    // lies in 2400-2500 picks one type set; any other channel picks the second set, including
    // negative channels, which map to frequency 0.
    if (channel != 0) {
        const uint32_t frequency = channel > 0 ? ChannelToFrequency(static_cast<uint32_t>(channel)) : 0;
        types = frequency >= 2400 && frequency <= 2500 ? 0xE : 0x9;
    }
    return WLanBeacon(ssid, bssid, types, securities, channel, SignalQualityFromRssi(rssi), Array<WLanBeaconIE>());
}

bool ParseScan(const String& output, const String& error, const String& ssid, const Bssid& filter,
               const CoreWlanLibrary* library, Array<WLanBeacon>& beacons) {
    // The list is cleared first, so a false return always leaves it empty.
    beacons.Clear();
    // Adopt gives the created list to the holder, which releases it when the function returns.
    MacOsX::CFHolder list = MacOsX::CFHolder::Adopt(MacOsX::CFPropertyListCreateFromXmlString(output));
    if (list.IsNull()) {
        Trace(0, "%1 failed to return a valid PLIST to stdout and instead returned:\r\nSTDOUT: %2\r\nSTDERR: %3",
              String(WifiTools::kAirport), output, error);
        return false;
    }
    if (CFGetTypeID(list.Get()) != CFArrayGetTypeID()) {
        Trace(0, "%1 returned a PLIST string.  Expected was an Array, but we got the following:\r\n%1", output);
        return false;
    }
    const NSArray* networks = list.As<const NSArray*>();
    Trace(2, "Wireless scan with the airport tool: %1 networks (SSID '%2', BSSID %3)", static_cast<int>(networks->count()), ssid,
          filter.ToString());
    for (const void* value : networks->Values()) {
        ScannedNetwork network(static_cast<const NSObject*>(value), library);
        WLanBeacon beacon = network.ToBeacon();
        Trace(2, "  '%1' %2", beacon.GetSsid(), beacon.GetBssid().ToString());
        // Each entry is traced before filtering, so the log shows every network heard, whether
        // kept or not.
        if (beacon.IsEmpty()) continue;
        // An all-zero filter matches every BSSID, and an empty ssid matches every name.
        if (filter != Bssid() && filter != beacon.GetBssid()) continue;
        if (!ssid.IsEmpty() && ssid != beacon.GetSsid()) continue;
        beacons.Append(beacon);
    }
    return true;
}

}  // namespace Sxi::Networking::AirportOutput
