// NSNumber's Foundation face over the CoreFoundation number.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"

namespace {

// autorelease answers the same object, so casting back gives the caller an NSNumber it does not
// own.
NSNumber* NSNumberAutoreleased(NSNumber* number) { return static_cast<NSNumber*>(number->autorelease()); }

}  // namespace

NSNumber* NSNumber::numberWithInt(int value) { return NSNumberAutoreleased(MakeInteger(value, kCFNumberSInt32Type)); }
NSNumber* NSNumber::numberWithInteger(NSInteger value) { return NSNumberAutoreleased(MakeInteger(value, kCFNumberSInt64Type)); }
NSNumber* NSNumber::numberWithLongLong(long long value) { return NSNumberAutoreleased(MakeInteger(value, kCFNumberSInt64Type)); }
NSNumber* NSNumber::numberWithBool(bool value) {
    // The two booleans are shared constants whose retain and release change nothing, so they are
    // handed out without autorelease.
    return const_cast<CFBooleanObject*>(value ? kCFBooleanTrue : kCFBooleanFalse);
}
NSNumber* NSNumber::numberWithFloat(float value) { return NSNumberAutoreleased(MakeReal(value, kCFNumberFloat32Type)); }
NSNumber* NSNumber::numberWithDouble(double value) { return NSNumberAutoreleased(MakeReal(value, kCFNumberFloat64Type)); }

long long NSNumber::longLongValue() const {
    // Integers come back exactly as stored, while reals are truncated toward zero after the checks
    // below.
    if (!IsFloat()) return Integer();
    double real = Real();
    // NaN gives 0, and reals at or beyond plus or minus 2^63 clamp to the 64-bit limits, because
    // converting them directly would be undefined.
    if (std::isnan(real)) return 0;
    if (real >= 9.2233720368547758e18) return INT64_MAX;
    if (real <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<long long>(real);
}
// Casting through int32_t keeps the low 32 bits, so 4294967297 gives 1.
int NSNumber::intValue() const { return static_cast<int>(static_cast<int32_t>(longLongValue())); }
NSInteger NSNumber::integerValue() const { return static_cast<NSInteger>(longLongValue()); }
bool NSNumber::boolValue() const { return IsFloat() ? Real() != 0 : Integer() != 0; }
double NSNumber::doubleValue() const { return IsFloat() ? Real() : static_cast<double>(Integer()); }
float NSNumber::floatValue() const { return static_cast<float>(doubleValue()); }

NSString* NSNumber::stringValue() const {
    char text[64];
    if (!IsFloat()) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Integer()));
    } else {
        // A float's text has a float's precision.
        bool single = Type() == kCFNumberFloat32Type;
        // Tries 1 to 17 significant digits and stops at the first text that reads back to the same
        // value, parsed as a float for 32-bit numbers. Example: 0.1f stops at one digit, "0.1",
        // whereas comparing as a double would need "0.100000001".
        for (int digits = 1; digits <= 17; ++digits) {
            std::snprintf(text, sizeof text, "%.*g", digits, Real());
            if (single ? std::strtof(text, nullptr) == static_cast<float>(Real()) : std::strtod(text, nullptr) == Real())
                break;
        }
    }
    return hostmac::AutoreleasedString(text);
}
