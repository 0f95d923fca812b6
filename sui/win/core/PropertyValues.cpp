/*
 * Converts property values between text and typed form: integers (decimal, or hex after 0x),
 * booleans, enum names through name/value tables, lengths, floats and ISO 8601 date-times. The
 * integer parsers are layered: ParseInteger reads a prefix, ParseIntegerText demands the whole
 * text, and the other wrappers narrow the range. A Length is a non-negative amount that DPI
 * scaling converts, or a negative pixel count written with a leading '@'. LengthToPixels scales
 * through the shared g_dpi state, whose table for 1..256 is rebuilt when scaling or the override
 * changes, or after ForgetScreenDpi.
 */
#include "sui/win/core/PropertyValues.h"

#include <array>
#include <climits>

#include "host/win/nls.h"
#include "host/win/time.h"
#include "host/win/variant.h"
#include "sui/win/core/FrameworkChanges.h"
#include "sui/win/core/ScreenMetrics.h"
#include "sui/win/core/SuiText.h"

int HexDigitValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

int DecimalDigitValue(WCHAR c) { return c >= u'0' && c <= u'9' ? c - u'0' : -1; }

// Hex takes at most 8 digits and no sign, so "0xFFFFFFFF" answers -1 through the cast; decimal
// allows one leading '-'. A lone "-" or "0x" fails with no digits, and `consumed` reports how far
// the number ran.
int32_t ParseInteger(const WCHAR* text, int* consumed, bool* ok) {
    *ok = false;
    if (consumed) *consumed = 0;
    if (!text) return 0;
    int at = 0;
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
        // The 64-bit running value is checked after each digit; the negative limit is one larger,
        // so "-2147483648" passes while "2147483648" fails.
        if (value > (negative ? int64_t{2147483648} : int64_t{INT32_MAX})) return 0;  // overflow
    }
    if (digits == 0) return 0;
    *ok = true;
    if (consumed) *consumed = at;
    return static_cast<int32_t>(negative ? -value : value);
}

int32_t ParseIntegerText(const WCHAR* text, bool* ok) {
    int consumed = 0;
    int32_t value = ParseInteger(text, &consumed, ok);
    // Text after the number fails, so "12px" is rejected; a null text never reaches the index
    // because ParseInteger already failed.
    if (*ok && text[consumed] != 0) *ok = false;
    return *ok ? value : 0;
}

int32_t ParseNonNegativeInt(const WCHAR* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && value < 0) *ok = false;
    return *ok ? value : 0;
}

int32_t ParsePositiveInt(const WCHAR* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && value <= 0) *ok = false;
    // A failure answers 1 rather than 0.
    return *ok ? value : 1;
}

uint8_t ParseByte(const WCHAR* text, bool* ok) {
    int32_t value = ParseIntegerText(text, ok);
    if (*ok && (value < 0 || value > 255)) *ok = false;
    return *ok ? static_cast<uint8_t>(value) : 0;
}

bool ParseBoolean(const WCHAR* text, bool* ok) {
    // Leading whitespace is skipped but nothing trailing is, and only "true" starts with 't'.
    const WCHAR* p = SkipWhitespace(text ? text : u"");
    *ok = StringsEqual(p, u"true") || StringsEqual(p, u"false");
    return *ok && p[0] == u't';
}

const WCHAR* FormatBoolean(bool value) { return value ? u"true" : u"false"; }

int32_t ParseEnum(const WCHAR* text, const EnumEntry* table, size_t rows, bool* ok) {
    for (size_t i = 0; i < rows; ++i) {
        // An empty text never matches, even a row whose name is empty; a failed lookup answers -1.
        if (StringsEqual(table[i].name, text) && !IsNullOrEmpty(text)) {
            *ok = true;
            return table[i].value;
        }
    }
    *ok = false;
    return -1;
}

const WCHAR* FormatEnum(int32_t value, const EnumEntry* table, size_t rows) {
    for (size_t i = 0; i < rows; ++i)
        if (table[i].value == value) return table[i].name;
    // A value with no row formats as an empty string.
    return u"";
}

Length ParseLength(const WCHAR* text, bool* ok) {
    *ok = false;
    if (IsNullOrEmpty(text)) return 0;
    // "@12" answers -12; "@", "@-3" and "-3" fail, and "@0" equals "0".
    bool pixels = text[0] == u'@';
    int32_t value = ParseNonNegativeInt(pixels ? text + 1 : text, ok);
    if (!*ok) return 0;
    return pixels ? -value : value;
}

bool FormatLength(Length value, SuiString& text) {
    if (value >= 0) return text.Format(u"%1!d!", value);
    // Widening before negating lets INT32_MIN format as "@2147483648".
    return text.Format(u"@%1!I64d!", -static_cast<int64_t>(value));
}

namespace {

// The table is indexed by the amount itself, so index 0 stays unused.
struct DpiScaling {
    bool on = false;
    int override = 0;
    int screen = 0;  // read once from the screen
    int effective = 96;
    std::array<int32_t, 257> table{};
};

DpiScaling g_dpi;

// A negative amount or one that would not fit in int32 is returned unscaled; 100 at 144 DPI gives
// 150.
int32_t Scale(int64_t n, int dpi) {
    int64_t scaled = n * dpi / 96;
    return scaled < 0 || scaled > INT32_MAX ? static_cast<int32_t>(n) : static_cast<int32_t>(scaled);
}

void RebuildTable() {
    if (g_dpi.screen == 0) g_dpi.screen = GetScreenDpi();
    // An override equal to the screen DPI counts as no override.
    g_dpi.effective = g_dpi.override != 0 && g_dpi.override != g_dpi.screen ? g_dpi.override : g_dpi.screen;
    for (int n = 1; n <= 256; ++n) g_dpi.table[static_cast<size_t>(n)] = Scale(n, g_dpi.effective);
}

void RebuildScaling() {
    RebuildTable();
    // Listeners are notified only after the table already holds the new values.
    NotifyFrameworkChange(FrameworkChange::Settings);
}

}  // namespace

void SetDpiScaling(bool on) {
    if (g_dpi.on == on) return;
    g_dpi.on = on;
    RebuildScaling();
}

void SetDpiOverride(int dpi) {
    // A negative override is clamped to 0, which means none.
    dpi = dpi < 0 ? 0 : dpi;
    if (g_dpi.override == dpi) return;
    g_dpi.override = dpi;
    RebuildScaling();
}

void ForgetScreenDpi() { g_dpi.screen = 0; }

int32_t LengthToPixels(Length value) {
    if (value == 0 || value == kNoLimit) return value;
    // INT32_MIN has no positive int32, so it maps to INT32_MAX; -5 gives 5 pixels.
    if (value < 0) return value == INT32_MIN ? INT32_MAX : -value;
    // ForgetScreenDpi only clears the cached DPI, so the next scaled lookup rereads it and
    // rebuilds.
    if (g_dpi.on && g_dpi.screen == 0) RebuildTable();  // the screen changed since the table was made
    // With scaling off, an override has no effect.
    if (!g_dpi.on || g_dpi.effective == 96) return value;
    // 10 at 120 DPI gives 12 (12.5 truncated); amounts above 256 are scaled directly.
    return value <= 256 ? g_dpi.table[static_cast<size_t>(value)] : Scale(value, g_dpi.effective);
}

float ParseFloat(const WCHAR* text, bool* ok) {
    float value = 0;
    *ok = text && SUCCEEDED(VarR4FromStr(text, LOCALE_INVARIANT, 0, &value));
    return *ok ? value : 0;
}

bool FormatFloat(float value, SuiString& text) {
    BSTR converted = nullptr;
    if (FAILED(VarBstrFromR4(value, LOCALE_INVARIANT, 0, &converted))) return false;
    // The BSTR is freed whether or not the copy succeeds.
    bool done = text.Assign(converted, static_cast<int>(SysStringLen(converted)));
    SysFreeString(converted);
    return done;
}

// Accepts YYYY, YYYY-MM, YYYY-MM-DD, YYYY-MM-DDTHH:MM and YYYY-MM-DDTHH:MM:SS with nothing after;
// missing parts default to month 1, day 1 and zero time, and a failure leaves the result zeroed.
void ParseIso8601DateTime(const WCHAR* text, SYSTEMTIME* result, bool* ok) {
    *result = SYSTEMTIME{};
    *ok = false;
    if (!text) return;
    const WCHAR* p = text;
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
    if (!field(4, year)) return;
    if (*p == u'-') {
        ++p;
        if (!field(2, month)) return;
        if (*p == u'-') {
            ++p;
            if (!field(2, day)) return;
            if (*p == u'T') {
                ++p;
                // The post-increment consumes the ':' whether it matches or not; a mismatch fails
                // anyway.
                if (!field(2, hour) || *p++ != u':' || !field(2, minute)) return;
                if (*p == u':') {
                    ++p;
                    if (!field(2, second)) return;
                }
            }
        }
    }
    if (*p != 0) return;
    // 1601 is the first year a FILETIME can hold.
    if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return;
    // Day of week and milliseconds start at 0; the round trip below fills in the day of week.
    SYSTEMTIME parsed{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                      static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second), 0};
    // Through a file time and back: an impossible day (31 April) does not convert.
    FILETIME fileTime;
    SYSTEMTIME normalised;
    if (!SystemTimeToFileTime(&parsed, &fileTime) || !FileTimeToSystemTime(&fileTime, &normalised)) return;
    *result = normalised;
    *ok = true;
}
