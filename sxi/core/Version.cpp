/*
 * Turns dotted text into a Version, writes a Version back as four dotted numbers, and orders two
 * versions number by number.
 */
#include "sxi/core/Version.h"

#include <string>

namespace Sxi {

Version Version::Parse(const String& text) {
    uint32_t numbers[4] = {0, 0, 0, 0};
    Array<String> parts = text.Split(u'.');
    // Parts past the fourth are ignored, so "1.2.3.4.5" gives 1.2.3.4.
    for (uint32_t i = 0; i < parts.Count() && i < 4; ++i) {
        int32_t value;
        // A part that ToInt rejects keeps its 0, and a negative value is clamped to 0.
        if (parts[static_cast<int32_t>(i)].ToInt(value)) numbers[i] = value < 0 ? 0 : static_cast<uint32_t>(value);
    }
    return Version(numbers[0], numbers[1], numbers[2], numbers[3]);
}

String Version::ToString() const {
    // Unsigned decimal, so that a number above 2147483647 is not written as a negative one.
    std::string text = std::to_string(major_) + '.' + std::to_string(minor_) + '.' + std::to_string(build_) + '.' +
                       std::to_string(revision_);
    return String(text.c_str());
}

int Version::Compare(const Version& a, const Version& b) {
    const uint32_t left[] = {a.major_, a.minor_, a.build_, a.revision_};
    const uint32_t right[] = {b.major_, b.minor_, b.build_, b.revision_};
    for (int i = 0; i < 4; ++i)
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    return 0;
}

}  // namespace Sxi
