#pragma once
// Sxi::TimeSpan: a signed duration in milliseconds, with its ISO 8601 form (P1DT1H1M1.001S) and
// its clock form (1.01:01:01.001). The meaningful range is 2^31 days minus 1 ms either way, so
// the whole-day count always fits 32 bits; INT64_MAX and INT64_MIN mark a value at or beyond the
// top or bottom and, from the readers, no value at all.
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi {

class TimeSpan {
public:
    static constexpr int64_t kMaximum = 185542587187199999LL;
    static constexpr int64_t kMinimum = -kMaximum;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t milliseconds) : milliseconds_(milliseconds) {}
    constexpr int64_t Milliseconds() const { return milliseconds_; }
    // Not a duration: the readers' marker for a text they could not read.
    constexpr bool IsNoValue() const { return milliseconds_ == INT64_MIN; }

    // Values beyond the range are written as its ends; negative ones with a leading '-'.
    String ToIso8601() const;
    String ToString() const;
    // INT64_MIN for a text not in the form; results at or beyond the range ends saturate to the
    // markers.
    static TimeSpan ParseIso8601(const String& text);
    static TimeSpan Parse(const String& text);

    friend constexpr bool operator==(TimeSpan a, TimeSpan b) { return a.milliseconds_ == b.milliseconds_; }
    friend constexpr bool operator!=(TimeSpan a, TimeSpan b) { return a.milliseconds_ != b.milliseconds_; }
    friend constexpr bool operator<(TimeSpan a, TimeSpan b) { return a.milliseconds_ < b.milliseconds_; }

private:
    int64_t milliseconds_ = 0;
};

}  // namespace Sxi
