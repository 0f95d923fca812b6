#pragma once
// Sxi::OsVersion: an operating-system release as five 16-bit numbers (major, minor, service-pack
// major, service-pack minor, build). Code that depends on the release compares with it: "Vista or
// later" is a release not less than OsVersion(6, 0, 0, 0, 0).
#include <cstdint>

#include "sxi/core/String.h"
#include "sxi/core/Version.h"

namespace Sxi {

class OsVersion {
public:
    constexpr OsVersion() = default;
    constexpr OsVersion(uint32_t major, uint32_t minor, uint32_t servicePackMajor, uint32_t servicePackMinor,
                        uint32_t build)
        : numbers_{static_cast<uint16_t>(major), static_cast<uint16_t>(minor), static_cast<uint16_t>(servicePackMajor),
                   static_cast<uint16_t>(servicePackMinor), static_cast<uint16_t>(build)} {}

    constexpr uint16_t Major() const { return numbers_[0]; }
    constexpr uint16_t Minor() const { return numbers_[1]; }
    constexpr uint16_t ServicePackMajor() const { return numbers_[2]; }
    constexpr uint16_t ServicePackMinor() const { return numbers_[3]; }
    constexpr uint16_t Build() const { return numbers_[4]; }
    constexpr bool IsNull() const {
        return numbers_[0] == 0 && numbers_[1] == 0 && numbers_[2] == 0 && numbers_[3] == 0 && numbers_[4] == 0;
    }

    // The release of a system kind (Windows: 1 Windows 2000, 2 XP, 3 Server 2003, 4 Vista, 5 Server 2008,
    // 6 Windows 7, 7 Windows 8; the Mac: 1 to 8 are 10.1 to 10.8; others 0.0) with the given
    // service pack and build 0.
    static OsVersion FromKind(int kind, uint32_t servicePackMajor, uint32_t servicePackMinor);
    // Major and minor from the Version, its build and revision as the service pack, build 0.
    static OsVersion FromVersion(const Version& version);
    // Up to five dotted parts; a part sets its number only when it is a canonical decimal number
    // in 0..65535.
    static OsVersion Parse(const String& text);
    // The numbers up to the last one that is not 0: 6.1, 5.1.3.0.2600; all zeros give 0.
    String ToString() const;
    static int Compare(const OsVersion& a, const OsVersion& b);
    friend bool operator==(const OsVersion& a, const OsVersion& b) { return Compare(a, b) == 0; }
    friend bool operator!=(const OsVersion& a, const OsVersion& b) { return Compare(a, b) != 0; }
    friend bool operator<(const OsVersion& a, const OsVersion& b) { return Compare(a, b) < 0; }
    friend bool operator>=(const OsVersion& a, const OsVersion& b) { return Compare(a, b) >= 0; }

private:
    uint16_t numbers_[5] = {0, 0, 0, 0, 0};
};

}  // namespace Sxi
