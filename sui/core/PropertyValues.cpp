/*
 * Converts property texts to values and back: small digit helpers feed the integer parser, whose
 * whole-text and range-checked forms back the integer, byte and length types. Booleans, enums,
 * floats and ISO 8601 date-times have their own parsers. Every parser sets *ok itself and returns
 * a fixed fallback value when it refuses the text.
 */
#include "sui/core/PropertyValues.h"

#include <array>
#include <climits>

#include "sui/core/SuiText.h"

int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

int DecimalDigitValue(char16_t c) { return c >= u'0' && c <= u'9' ? c - u'0' : -1; }

int32_t ParseInteger(const char16_t* text, int* consumed, bool* ok) {
    *ok = false;
    if (consumed) *consumed = 0;
    if (!text) return 0;
    int at = 0;
    // Hexadecimal takes no sign and fills 32 bits unchecked: "0xFFFFFFFF" answers -1, "0x" with no
    // digit is refused, and a ninth digit refuses the whole number.
    if (text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        at = 2;
        uint32_t value = 0;
        int digits = 0;
        for (int d; (d = HexDigitValue(text[at])) >= 0; ++at) {
            if (++digits > 8) return 0;  // a ninth digit
            value = (value << 4) | static_cast<uint32_t>(d);
        }
        if (digits == 0) return 0;
        *ok = true;
        if (consumed) *consumed = at;
        return static_cast<int32_t>(value);
    }
    bool negative = text[0] == u'-';
    if (negative) at = 1;
    int64_t value = 0;
    int digits = 0;
    for (int d; (d = DecimalDigitValue(text[at])) >= 0; ++at, ++digits) {
        value = value * 10 + d;
        // Checking after each digit keeps the value at most 2^31 before the next multiply, so the
        // 64-bit sum never overflows; a minus sign allows one more, so "-2147483648" parses.
        if (value > (negative ? int64_t{2147483648} : int64_t{INT32_MAX})) return 0;  // overflow
    }
    if (digits == 0) return 0;
    *ok = true;
    if (consumed) *consumed = at;
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ParseIntegerText(const char16_t* text, bool* ok) {
    int consumed = 0;
    int32_t value = ParseInteger(text, &consumed, ok);
    // ParseInteger has already refused a null text, so text is only read here after a number was
    // found.
    if (*ok && text[consumed] != 0) *ok = false;
    return *ok ? value : 0;
}

int32_t ParseNonNegativeInt(const char16_t* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && value < 0) *ok = false;
    return *ok ? value : 0;
}

int32_t ParsePositiveInt(const char16_t* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && value <= 0) *ok = false;
    // A refused text answers 1, which still lies inside the positive range.
    return *ok ? value : 1;
}

uint8_t ParseByte(const char16_t* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && (value < 0 || value > 255)) *ok = false;
    return *ok ? static_cast<uint8_t>(value) : 0;
}

bool ParseBoolean(const char16_t* text, bool* ok) {
    const char16_t* p = SkipWhitespace(text ? text : u"");
    *ok = StringsEqual(p, u"true") || StringsEqual(p, u"false");
    // After the exact match, the first letter alone tells the two words apart; trailing white
    // space is refused.
    return *ok && p[0] == u't';
}

const char16_t* FormatBoolean(bool value) { return value ? u"true" : u"false"; }

int32_t ParseEnum(const char16_t* text, const EnumEntry* table, size_t rows, bool* ok) {
    for (size_t i = 0; i < rows; ++i) {
        // An empty or null text is refused even when a row's name is empty.
        if (StringsEqual(table[i].name, text) && !IsNullOrEmpty(text)) {
            *ok = true;
            return table[i].value;
        }
    }
    *ok = false;
    return -1;
}

const char16_t* FormatEnum(int32_t value, const EnumEntry* table, size_t rows) {
    for (size_t i = 0; i < rows; ++i)
        if (table[i].value == value) return table[i].name;
    return u"";
}

Length ParseLength(const char16_t* text, bool* ok) {
    *ok = false;
    if (IsNullOrEmpty(text)) return 0;
    bool pixels = text[0] == u'@';
    int32_t value = ParseNonNegativeInt(pixels ? text + 1 : text, ok);
    if (!*ok) return 0;
    // A refused number after "@" refuses the whole length, and "@0" gives 0, the same as "0".
    return pixels ? -value : value;
}

bool FormatLength(Length value, SuiString& text) {
    if (value >= 0) return text.Format(u"%1!d!", value);
    // Negating in 64 bits keeps the most negative Length from overflowing.
    return text.Format(u"@%1!I64d!", -static_cast<int64_t>(value));
}

float ParseFloat(const char16_t* text, bool* ok) {
    // Plain digits (a font size, a count) are a whole number that a float holds exactly, whatever
    // the platform's parser: spared its cost.
    if (text && *text) {
        int32_t whole = 0;
        int digits = 0;
        while (digits < 7 && text[digits] >= u'0' && text[digits] <= u'9') whole = whole * 10 + (text[digits++] - u'0');
        if (text[digits] == 0) {
            *ok = true;
            return static_cast<float>(whole);
        }
    }
    float value = 0;
    *ok = text && SuiParseFloat(text, &value);
    return *ok ? value : 0;
}

bool FormatFloat(float value, SuiString& text) { return SuiFormatFloat(value, text); }

bool IsCalendarDate(int year, int month, int day) {
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when divisible by 400.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int DayOfWeek(int year, int month, int day) {
    // Sakamoto's method over the Gregorian calendar.
    static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count in the previous year, so a leap day falls at the end of the
    // counted year and the month offsets hold.
    if (month < 3) year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

void ParseIso8601DateTime(const char16_t* text, SuiDateTime* result, bool* ok) {
    *result = SuiDateTime{};
    *ok = false;
    if (!text) return;
    const char16_t* p = text;
    // A field of exactly `digits` decimal digits.
    auto field = [&](int digits, int& value) {
        value = 0;
        for (int i = 0; i < digits; ++i, ++p) {
            int d = DecimalDigitValue(*p);
            if (d < 0) return false;
            value = value * 10 + d;
        }
        return true;
    };
    int year, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // Each optional part is read only when its separator follows, so the text may stop after the
    // year, month, day, minutes or seconds, but a "T" must bring both hour and minute.
    if (!field(4, year)) return;
    if (*p == u'-') {
        ++p;
        if (!field(2, month)) return;
        if (*p == u'-') {
            ++p;
            if (!field(2, day)) return;
            if (*p == u'T') {
                ++p;
                if (!field(2, hour) || *p++ != u':' || !field(2, minute)) return;
                if (*p == u':') {
                    ++p;
                    if (!field(2, second)) return;
                }
            }
        }
    }
    // Anything left over, such as a time zone or fractional seconds, refuses the text.
    if (*p != 0) return;
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return;
    if (!IsCalendarDate(year, month, day)) return;  // an impossible day (31 April)
    auto field16 = [](int value) { return static_cast<uint16_t>(value); };
    *result = SuiDateTime{field16(year),   field16(month),  field16(DayOfWeek(year, month, day)), field16(day),
                          field16(hour),   field16(minute), field16(second),                      0};
    *ok = true;
}
