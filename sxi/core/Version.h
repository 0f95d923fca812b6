#pragma once
// Sxi::Version: the four-number version of a program or library file (major.minor.build.revision).
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi {

class Version {
public:
    constexpr Version() = default;
    constexpr Version(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision)
        : major_(major), minor_(minor), build_(build), revision_(revision) {}

    constexpr uint32_t Major() const { return major_; }
    constexpr uint32_t Minor() const { return minor_; }
    constexpr uint32_t Build() const { return build_; }
    constexpr uint32_t Revision() const { return revision_; }
    constexpr bool IsNull() const { return major_ == 0 && minor_ == 0 && build_ == 0 && revision_ == 0; }

    // The numbers of a dotted text: each of the first four parts that is a canonical decimal
    // number sets its number (a negative one 0); other parts leave theirs 0 ("1.x.3" is 1.0.3.0).
    static Version Parse(const String& text);
    // Always four parts: 0.7.14212.1.
    String ToString() const;
    // -1, 0 or 1 by the first differing number (major, minor, build, revision).
    static int Compare(const Version& a, const Version& b);
    friend bool operator==(const Version& a, const Version& b) { return Compare(a, b) == 0; }
    friend bool operator!=(const Version& a, const Version& b) { return Compare(a, b) != 0; }
    friend bool operator<(const Version& a, const Version& b) { return Compare(a, b) < 0; }

    // The version resource of an executable file; 0.0.0.0 when it has none or cannot be read.
    // Read through the platform's version-information calls (sxi/win/system/FileVersion.cpp).
    static Version FileVersion(const String& path);
    // FileVersion of the running program.
    static Version OfExecutable();
    // The platform library's own version, 0.7.14212.1 (sxi/core/Library.cpp).
    static Version Library();

private:
    uint32_t major_ = 0, minor_ = 0, build_ = 0, revision_ = 0;
};

}  // namespace Sxi
