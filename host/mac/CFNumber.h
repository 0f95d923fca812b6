#pragma once
// CFNumber (NSNumber) and CFBoolean: numbers that remember how they were made, and the two
// booleans.
// Kept from the platform: CFNumberCreate reads the value in the given type; CFNumberGetType
// answers the stored kind (char, short, int, long long and CFIndex become the sized integer
// types, float Float32, double Float64); CFNumberGetValue converts to the asked type, stores what
// it got and answers false when that lost anything (out of range, a fraction, float precision);
// CFEqual compares values; kCFBooleanTrue and kCFBooleanFalse are constants of their own type.
// Failure switch "CFNumberCreate": NULL, as when memory runs out.
#include "host/mac/types.h"

#include "host/mac/CFBase.h"

class NSString;

using CFNumberType = CFIndex;
enum : CFNumberType {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
};

class NSNumber : public NSObject {
public:
    bool isEqual(const NSObject* other) const override;
    CFHashCode hash() const override;
    CFTypeID TypeId() const override { return hostmac::kTypeNumber; }

    CFNumberType Type() const { return type_; }
    bool IsFloat() const { return type_ == kCFNumberFloat32Type || type_ == kCFNumberFloat64Type; }
    int64_t Integer() const { return integer_; }
    double Real() const { return real_; }
    static NSNumber* MakeInteger(int64_t value, CFNumberType type = kCFNumberSInt64Type);
    static NSNumber* MakeReal(double value, CFNumberType type = kCFNumberFloat64Type);

    // Foundation's numbers (NSNumber.cpp): autoreleased; numberWithBool answers the CFBoolean
    // constants. The readings convert as C does (a fraction is cut toward zero), and stringValue
    // writes integers in decimal and reals in the shortest form that reads back.
    static NSNumber* numberWithInt(int value);
    static NSNumber* numberWithInteger(NSInteger value);
    static NSNumber* numberWithLongLong(long long value);
    static NSNumber* numberWithBool(bool value);
    static NSNumber* numberWithFloat(float value);
    static NSNumber* numberWithDouble(double value);
    int intValue() const;
    NSInteger integerValue() const;
    long long longLongValue() const;
    bool boolValue() const;
    float floatValue() const;
    double doubleValue() const;
    NSString* stringValue() const;
    bool isEqualToNumber(const NSNumber* other) const { return isEqual(other); }

protected:
    NSNumber(CFNumberType type, int64_t integer, double real) : type_(type), integer_(integer), real_(real) {}

private:
    CFNumberType type_;
    int64_t integer_;
    double real_;
};

class CFBooleanObject final : public NSNumber {
public:
    CFTypeID TypeId() const override { return hostmac::kTypeBoolean; }
    bool isEqual(const NSObject* other) const override { return other == this; }
    bool Value() const { return Integer() != 0; }

private:
    friend const CFBooleanObject* MakeBooleanConstant(bool value);
    explicit CFBooleanObject(bool value) : NSNumber(kCFNumberCharType, value ? 1 : 0, value ? 1 : 0) { MakeConstant(); }
};

using CFNumberRef = const NSNumber*;
using CFBooleanRef = const CFBooleanObject*;

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType type, const void* value);
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
Boolean CFNumberIsFloatType(CFNumberRef number);
CFTypeID CFNumberGetTypeID();
Boolean CFBooleanGetValue(CFBooleanRef boolean);
CFTypeID CFBooleanGetTypeID();
