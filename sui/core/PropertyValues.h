#pragma once
// The value types of properties: their parsers (text to value) and formatters (value to text).
// No parser skips white space unless it says so; a text that does not parse leaves the value
// alone and the property answers 4.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "sui/core/ColorNames.h"
#include "sui/core/CorePlatform.h"
#include "sui/core/SuiString.h"

// A distance in markup units: 0 and above logical units, -n exactly n device pixels ("@n"),
// kNoLimit the default of maximum sizes.
using Length = int32_t;
constexpr Length kNoLimit = 0x7FFFFFFF;

// Decimal (an optional '-', no '+', overflow-checked) or "0x" hexadecimal (1 to 8 digits, no
// overflow check: eight digits above 7FFFFFFF are negative). `consumed` tells how many characters
// the number used; nothing is skipped.
int32_t ParseInteger(const char16_t* text, int* consumed, bool* ok);
// The same for a whole text (nothing may follow the number).
int32_t ParseIntegerText(const char16_t* text, bool* ok);
// Range-checked forms: invalid with 0 (non-negative, byte) or 1 (positive) outside the range.
int32_t ParseNonNegativeInt(const char16_t* text, bool* ok);
int32_t ParsePositiveInt(const char16_t* text, bool* ok);
uint8_t ParseByte(const char16_t* text, bool* ok);
// Leading white space, then exactly "true" or "false".
bool ParseBoolean(const char16_t* text, bool* ok);
const char16_t* FormatBoolean(bool value);

struct EnumEntry {
    const char16_t* name;
    int32_t value;
};
// The value of the first row whose name equals the text (case-sensitive); -1 and invalid otherwise.
int32_t ParseEnum(const char16_t* text, const EnumEntry* table, size_t rows, bool* ok);
// The name of the first row with the value; "" when none has it.
const char16_t* FormatEnum(int32_t value, const EnumEntry* table, size_t rows);

// Empty text: invalid; an optional "@" then a non-negative integer ("@n" stores -n, "@0" 0).
Length ParseLength(const char16_t* text, bool* ok);
bool FormatLength(Length value, SuiString& text);
// The platform's culture-invariant number conversion ("." as decimal point; SuiParseFloat).
float ParseFloat(const char16_t* text, bool* ok);
bool FormatFloat(float value, SuiString& text);

// YYYY[-MM[-DD[Thh:mm[:ss]]]]: years 1601 to 9999, a real calendar day; missing parts are the
// first month or day and midnight; the day of the week is filled in. The result is cleared first.
void ParseIso8601DateTime(const char16_t* text, SuiDateTime* result, bool* ok);
// Whether the date is a day of the Gregorian calendar between 1601 and 9999 and the time of day
// exists; its day of the week (0 Sunday) when it is.
bool IsCalendarDate(int year, int month, int day);
int DayOfWeek(int year, int month, int day);

int HexDigitValue(char16_t c);
int DecimalDigitValue(char16_t c);

// ---- Value types of property rows (PropertyRow, Properties.h) ----------------------------------

struct TextValue {
    using Value = const char16_t*;
    static bool Parse(const char16_t* text, Value& value) {
        value = text ? text : u"";
        return true;
    }
    static bool Format(Value value, SuiString& text) { return text.Assign(value); }
};

struct BooleanValue {
    using Value = bool;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseBoolean(text, &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return text.Assign(FormatBoolean(value)); }
};

template <int32_t (*Parser)(const char16_t*, bool*)>
struct IntegerValueOf {
    using Value = int32_t;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = Parser(text, &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return text.Format(u"%1!d!", value); }
};
using IntegerValue = IntegerValueOf<ParseIntegerText>;
using NonNegativeIntValue = IntegerValueOf<ParseNonNegativeInt>;
using PositiveIntValue = IntegerValueOf<ParsePositiveInt>;

struct ByteValue {
    using Value = uint8_t;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseByte(text, &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return text.Format(u"%1!u!", value); }
};

struct FloatValue {
    using Value = float;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseFloat(text, &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return FormatFloat(value, text); }
};

struct LengthValue {
    using Value = Length;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseLength(text, &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return FormatLength(value, text); }
};

struct ColorValue {
    using Value = Color;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseColor(text, ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return FormatColor(value, text); }
};

template <const auto& Table>
struct EnumValue {
    using Value = int32_t;
    static bool Parse(const char16_t* text, Value& value) {
        bool ok = false;
        value = ParseEnum(text, Table, std::size(Table), &ok);
        return ok;
    }
    static bool Format(Value value, SuiString& text) { return text.Assign(FormatEnum(value, Table, std::size(Table))); }
};
