#pragma once
// Layout arithmetic on 32-bit pixel values that cannot overflow: sums, differences and products
// are worked out in 64 bits and saturate at ±kMaxPixels. Markup lengths reach 0x7FFFFFFF ("@n"
// lengths are taken as written), so every sum or product of them goes through here. The largest
// result stays one below 0x7FFFFFFF, which as a length means "no limit": a sum of huge lengths
// never turns into no limit by accident.
#include <algorithm>
#include <cstdint>

constexpr int32_t kMaxPixels = 0x7FFFFFFE;

constexpr int32_t SaturatePixels(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -int64_t{kMaxPixels}, kMaxPixels));
}

// a + b + ... (any number of terms).
template <class... More>
constexpr int32_t AddPixels(int32_t a, More... more) {
    return SaturatePixels((int64_t{a} + ... + int64_t{more}));
}

constexpr int32_t SubtractPixels(int32_t a, int32_t b) { return SaturatePixels(int64_t{a} - b); }

constexpr int32_t MultiplyPixels(int32_t a, int32_t b) { return SaturatePixels(int64_t{a} * b); }
