#pragma once
// The instant of a UTC calendar date and time, for the date, time and zone tests.
#include <cstdint>

#include "sxi/core/DateTime.h"

namespace datetest {

inline Sxi::DateTime At(uint32_t y, uint8_t mo, uint8_t d, uint8_t h = 0, uint8_t mi = 0, uint8_t s = 0,
                        uint16_t ms = 0) {
    return Sxi::DateTime::FromParts(Sxi::DateTimeParts(y, mo, d, h, mi, s, ms));
}

}  // namespace datetest
