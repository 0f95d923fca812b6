#pragma once
// The WLAN service's profile documents (version 1 of the profile schema): read with expat to judge
// a document the way the service does, and written the way the service hands stored profiles out.
// Not a Windows interface.
#include <optional>
#include <string>
#include <string_view>

#include "host/sim/Wlan.h"
#include "host/win/types.h"

namespace hostwin::wlan {

extern const char kProfileNamespace[];  // the version 1 profile schema
extern const char kOneXNamespace[];     // its 802.1X part

// The profile a document describes; nothing, with a WLAN_REASON_CODE, for a document that is not
// well-formed XML, not a version 1 profile, has no usable name or SSID, a security the schema does
// not allow, a key that does not fit the security, or a protected key the service cannot read.
std::optional<sim::WlanProfile> ReadProfileXml(std::u16string_view document, sim::Wlan& service, DWORD* reason);

// The document of a stored profile; the key protected (an opaque text) unless plainKey.
std::u16string WriteProfileXml(const sim::WlanProfile& profile, bool plainKey, sim::Wlan& service);

}  // namespace hostwin::wlan
