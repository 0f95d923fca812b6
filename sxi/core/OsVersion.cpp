/*
 * Builds release values from kind codes, Version objects or dotted text, then formats and orders
 * them by their five numbers, major first.
 */
#include "sxi/core/OsVersion.h"

namespace Sxi {

OsVersion OsVersion::FromKind(int kind, uint32_t servicePackMajor, uint32_t servicePackMinor) {
    uint16_t major = 0, minor = 0;
#if SXI_PLATFORM_MAC
    // Mac kinds are the minor number of Mac OS X 10.1 to 10.8.
    if (kind >= 1 && kind <= 8) {
        major = 10;
        minor = static_cast<uint16_t>(kind);
    }
#else
    // Row kind-1 holds the major and minor numbers; kinds 4 and 5 both give 6.0, so they compare
    // equal, and other kinds keep 0.0.
    static constexpr uint16_t kReleases[][2] = {{5, 0}, {5, 1}, {5, 2}, {6, 0}, {6, 0}, {6, 1}, {6, 2}};
    if (kind >= 1 && kind <= 7) {
        major = kReleases[kind - 1][0];
        minor = kReleases[kind - 1][1];
    }
#endif
    return OsVersion(major, minor, servicePackMajor, servicePackMinor, 0);
}

OsVersion OsVersion::FromVersion(const Version& version) {
    return OsVersion(version.Major(), version.Minor(), version.Build(), version.Revision(), 0);
}

OsVersion OsVersion::Parse(const String& text) {
    uint32_t numbers[5] = {0, 0, 0, 0, 0};
    Array<String> parts = text.Split(u'.');
    // Parts after the fifth are ignored, and a part that fails keeps its 0, so "6.x.2" gives
    // 6.0.2.
    for (uint32_t i = 0; i < parts.Count() && i < 5; ++i) {
        int32_t value;
        if (parts[static_cast<int32_t>(i)].ToInt(value) && value >= 0 && value <= 65535)
            numbers[i] = static_cast<uint32_t>(value);
    }
    return OsVersion(numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]);
}

String OsVersion::ToString() const {
    // Only trailing zeros are dropped, so 5.1.3.0.2600 keeps its inner 0; all zeros stop at index
    // 0 and give "0".
    int last = 0;
    for (int i = 0; i < 5; ++i)
        if (numbers_[i] != 0) last = i;
    Array<String> parts;
    for (int i = 0; i <= last; ++i) parts.Append(String::Number(numbers_[i]));
    return String::Join(u'.', parts);
}

int OsVersion::Compare(const OsVersion& a, const OsVersion& b) {
    for (int i = 0; i < 5; ++i)
        if (a.numbers_[i] != b.numbers_[i]) return a.numbers_[i] < b.numbers_[i] ? -1 : 1;
    return 0;
}

}  // namespace Sxi
