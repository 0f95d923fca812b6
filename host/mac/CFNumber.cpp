/*
 * Builds, compares and reads NSNumber objects and the two CFBoolean constants. CFNumberCreate
 * reads the caller's bytes in the asked C type, maps that type to a sized kind with
 * CFNumberCanonical, and keeps both an integer and a double view of the value. CFNumberGetValue
 * picks a conversion by the canonical kind, writes the converted value and answers whether it was
 * exact. A null number crashes the accessors, and the "CFNumberCreate" switch makes creation
 * answer NULL.
 */
#include "host/mac/CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "host/mac/world.h"

namespace {

// The stored kind of a type asked for (the platform keeps sized types only).
CFNumberType CFNumberCanonical(CFNumberType type) {
    // Unknown types map to 0, which both CFNumberCreate and CFNumberGetValue treat as failure; for
    // example kCFNumberLongType (10) becomes kCFNumberSInt64Type.
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return kCFNumberSInt8Type;
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return kCFNumberSInt16Type;
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return kCFNumberSInt32Type;
    case kCFNumberSInt64Type:
    case kCFNumberLongType:
    case kCFNumberLongLongType:
    case kCFNumberCFIndexType:
    case kCFNumberNSIntegerType: return kCFNumberSInt64Type;
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return kCFNumberFloat32Type;
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: return kCFNumberFloat64Type;
    default: return 0;
    }
}

template <class T>
T Load(const void* value) {
    // Copying through memcpy puts no alignment demand on the caller's pointer.
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

template <class T>
void Store(void* out, T v) {
    std::memcpy(out, &v, sizeof v);
}

// Converts an integer or a real into the integer type T: false when it lost anything.
template <class T>
bool ToInteger(const NSNumber& number, void* out) {
    using Limits = std::numeric_limits<T>;
    // Integers are narrowed by the cast, then range-checked: 300 read as int8 stores 44 and
    // answers false.
    if (!number.IsFloat()) {
        int64_t v = number.Integer();
        Store(out, static_cast<T>(v));
        return v >= Limits::min() && v <= Limits::max();
    }
    double d = number.Real();
    // NaN has no integer value, so 0 is stored and the read fails.
    if (std::isnan(d)) {
        Store(out, T(0));
        return false;
    }
    double t = std::trunc(d);
    // Out-of-range reals are clamped before the cast, because converting an out-of-range double to
    // an integer is undefined: 1e10 read as int32 stores 2147483647 and answers false.
    T result = t >= static_cast<double>(Limits::max())   ? Limits::max()
               : t <= static_cast<double>(Limits::min()) ? Limits::min()
                                                         : static_cast<T>(t);
    Store(out, result);
    // 2^63 itself rounds to the largest 64-bit value's double, yet does not fit.
    bool fits = t >= static_cast<double>(Limits::min()) &&
                (sizeof(T) < 8 ? t <= static_cast<double>(Limits::max()) : t < 0x1p63);
    // A fraction fails even in range: 2.5 stores 2 and answers false.
    return t == d && fits;
}

}  // namespace

NSNumber* NSNumber::MakeInteger(int64_t value, CFNumberType type) {
    return new NSNumber(type, value, static_cast<double>(value));
}

NSNumber* NSNumber::MakeReal(double value, CFNumberType type) {
    // The integer view is truncated and held within ±9.2e18, just inside the int64 range, so the
    // cast is defined; infinities and NaN give 0.
    return new NSNumber(type, std::isfinite(value) ? static_cast<int64_t>(std::trunc(std::fmax(std::fmin(value, 9.2e18), -9.2e18))) : 0, value);
}

bool NSNumber::isEqual(const NSObject* other) const {
    auto* number = dynamic_cast<const NSNumber*>(other);
    // Differing TypeIds never match, so a CFBoolean never equals an ordinary number 1; an integer
    // 3 equals a real 3.0 through the double comparison.
    if (!number || number->TypeId() != TypeId()) return false;
    if (IsFloat() || number->IsFloat()) return Real() == number->Real();
    return Integer() == number->Integer();
}

// Reals hash by their truncated value, so 3.0 and 3, which isEqual matches, hash alike.
CFHashCode NSNumber::hash() const { return static_cast<CFHashCode>(IsFloat() ? static_cast<int64_t>(real_) : integer_); }

const CFBooleanObject* MakeBooleanConstant(bool value) { return new CFBooleanObject(value); }

const CFBooleanRef kCFBooleanTrue = MakeBooleanConstant(true);
const CFBooleanRef kCFBooleanFalse = MakeBooleanConstant(false);

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
    // The injected failure is checked before the value pointer.
    if (hostmac::InjectedStatus("CFNumberCreate")) return nullptr;
    if (!value) return nullptr;
    CFNumberType kind = CFNumberCanonical(type);
    // The asked type, not the kind, sets how many bytes are read: char reads one byte.
    switch (type) {
    case kCFNumberSInt8Type:
    case kCFNumberCharType: return NSNumber::MakeInteger(Load<int8_t>(value), kind);
    case kCFNumberSInt16Type:
    case kCFNumberShortType: return NSNumber::MakeInteger(Load<int16_t>(value), kind);
    case kCFNumberSInt32Type:
    case kCFNumberIntType: return NSNumber::MakeInteger(Load<int32_t>(value), kind);
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return NSNumber::MakeReal(Load<float>(value), kind);
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType:
    case kCFNumberCGFloatType: return NSNumber::MakeReal(Load<double>(value), kind);
    case 0: return nullptr;
    // The remaining 64-bit types read eight bytes; an unknown type has kind 0 and gives NULL.
    default: return kind ? NSNumber::MakeInteger(Load<int64_t>(value), kind) : nullptr;
    }
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
    if (!number) hostmac::Crash("CFNumberGetValue(NULL)");
    // A null number crashes, but a null destination only answers false.
    if (!value) return false;
    switch (CFNumberCanonical(type)) {
    case kCFNumberSInt8Type: return ToInteger<int8_t>(*number, value);
    case kCFNumberSInt16Type: return ToInteger<int16_t>(*number, value);
    case kCFNumberSInt32Type: return ToInteger<int32_t>(*number, value);
    case kCFNumberSInt64Type: return ToInteger<int64_t>(*number, value);
    case kCFNumberFloat32Type: {
        float f = static_cast<float>(number->IsFloat() ? number->Real() : static_cast<double>(number->Integer()));
        Store(value, f);
        // NaN counts as exact because it never compares equal to itself.
        if (number->IsFloat()) return static_cast<double>(f) == number->Real() || std::isnan(number->Real());
        // An integer read as float must survive the round trip: 16777217 becomes 16777216.0f and
        // answers false; the 9.2e18 bound keeps the cast back defined.
        return static_cast<double>(f) == static_cast<double>(number->Integer()) &&
               std::fabs(static_cast<double>(number->Integer())) < 9.2e18 &&
               static_cast<int64_t>(f) == number->Integer();
    }
    case kCFNumberFloat64Type: {
        double d = number->IsFloat() ? number->Real() : static_cast<double>(number->Integer());
        Store(value, d);
        // Reals always succeed; integers fail when the double loses bits, as 2^53+1 does.
        return number->IsFloat() || (std::fabs(d) < 9.2e18 && static_cast<int64_t>(d) == number->Integer());
    }
    default: return false;
    }
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    if (!number) hostmac::Crash("CFNumberGetType(NULL)");
    return number->Type();
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    if (!number) hostmac::Crash("CFNumberIsFloatType(NULL)");
    return number->IsFloat();
}

CFTypeID CFNumberGetTypeID() { return hostmac::kTypeNumber; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    if (!boolean) hostmac::Crash("CFBooleanGetValue(NULL)");
    return boolean->Value();
}

CFTypeID CFBooleanGetTypeID() { return hostmac::kTypeBoolean; }
