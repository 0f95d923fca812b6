#pragma once
// A language and region, named by its Windows locale identifier (LCID). 0 is the null locale.
// The text operations take a Locale only for its LCID and its null test.
#include <cstdint>

namespace Sxi {

class Locale {
public:
    constexpr Locale() = default;
    // Keeps the number as it is, unchecked.
    constexpr explicit Locale(uint32_t lcid) : lcid_(lcid) {}

    constexpr uint32_t Lcid() const { return lcid_; }
    constexpr bool IsNull() const { return lcid_ == 0; }

    friend constexpr bool operator==(Locale a, Locale b) { return a.lcid_ == b.lcid_; }
    friend constexpr bool operator!=(Locale a, Locale b) { return a.lcid_ != b.lcid_; }

private:
    uint32_t lcid_ = 0;
};

}  // namespace Sxi
