// Text forms of the value types: the parsers (strict and not strict) and the writers.
#include "quill/runtime/Values.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "quill/runtime/Log.h"
#include "quill/runtime/Schema.h"

namespace {

// The cast keeps bytes with the high bit set from reaching isspace as negative values, which is
// undefined behaviour.
bool IsBlank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
// Only ASCII digits count, whatever the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Answers -1 for any non-hex character, NUL included, so callers use it both as the validity test
// and as the value, and a scan stops at the end of the text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading blank space: skipped when not strict, invalid when strict. Answers false when invalid.
bool SkipLeading(const char*& s, bool strict) {
    // In strict mode the pointer is not moved; a leading blank simply fails.
    if (strict) return !IsBlank(*s);
    while (IsBlank(*s)) ++s;
    return true;
}

// The rest after a value: blank space (not strict) and then the end of the text.
bool AtEnd(const char* s, bool strict) {
    // Trailing blanks are skipped only when not strict, so "42 " passes loose parsing and fails
    // strict parsing.
    if (!strict) {
        while (IsBlank(*s)) ++s;
    }
    return *s == '\0';
}

// Exact lower-case match with no blank skipping in either mode: " true", "True" and "1" are all
// refused.
bool ParseBool(int32_t* out, const char* text) {
    if (strcmp(text, "true") == 0) {
        *out = 1;
        return true;
    }
    if (strcmp(text, "false") == 0) {
        *out = 0;
        return true;
    }
    return false;
}

// Decimal integer with an optional sign; a value outside [minimum, maximum] is refused rather than
// silently clamped.
bool ParseInteger(int64_t* out, const char* text, bool strict, int64_t minimum, int64_t maximum) {
    const char* s = text;
    // The digit scan below checks the syntax first, so strtoll only sees an optional sign followed
    // by digits.
    if (!SkipLeading(s, strict)) return false;
    const char* start = s;
    if (*s == '+' || *s == '-') ++s;
    if (!IsDigit(*s)) return false;
    while (IsDigit(*s)) ++s;
    if (!AtEnd(s, strict)) return false;
    // errno is cleared so that an ERANGE left by an earlier call is not taken as overflow here.
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(start, &end, 10);
    // The value is range-checked in 64 bits. For example, "2147483648" parses as a long long but
    // exceeds INT32_MAX, so the Int reader refuses it.
    if (errno == ERANGE || value < minimum || value > maximum) return false;
    *out = value;
    return true;
}

// Needs exactly count digits. It stops at the first non-digit, NUL included, so it never reads
// past the text, and it advances s only on success.
bool ReadDigits(const char*& s, int count, int* value) {
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (!IsDigit(s[i])) return false;
        v = v * 10 + (s[i] - '0');
    }
    s += count;
    *value = v;
    return true;
}

bool ParseDateTime(int64_t* out, const char* text, bool strict) {
    const char* s = text;
    if (!SkipLeading(s, strict)) return false;
    int year, month, day, hour, minute, second;
    // Accepts YYYY-MM-DDTHH:MM:SS. The short-circuit order stops at the first mismatch, so a text
    // ending early reaches its NUL and fails without reading further.
    if (!ReadDigits(s, 4, &year) || *s++ != '-' || !ReadDigits(s, 2, &month) || *s++ != '-' ||
        !ReadDigits(s, 2, &day) || *s++ != 'T' || !ReadDigits(s, 2, &hour) || *s++ != ':' ||
        !ReadDigits(s, 2, &minute) || *s++ != ':' || !ReadDigits(s, 2, &second)) {
        return false;
    }
    if (*s == '.') {
        // Any number of fraction digits, including none, is skipped, so the result has whole
        // seconds only.
        ++s;
        while (IsDigit(*s)) ++s;  // fractions of a second are ignored
    }
    // With no zone suffix the time is taken as local time through mktime; with Z or an offset it
    // goes through timegm as UTC.
    enum { kLocal, kUtc, kOffset } zone = kLocal;
    int offsetSeconds = 0;
    if (*s == 'Z') {
        zone = kUtc;
        ++s;
    } else if (*s == '+' || *s == '-') {
        int sign = *s++ == '-' ? -1 : 1;
        int hours, minutes;
        if (!ReadDigits(s, 2, &hours) || *s++ != ':' || !ReadDigits(s, 2, &minutes)) return false;
        zone = kOffset;
        // For example, "+02:00" gives 7200. The clock time 12:00 read by timegm is then reduced by
        // 7200 at the end to 10:00 UTC.
        offsetSeconds = sign * (hours * 3600 + minutes * 60);
    }
    if (!AtEnd(s, strict)) return false;

    // No field is range-checked here; the values read are handed to the C time functions as they
    // are.
    struct tm fields = {};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A value of -1 lets mktime decide whether daylight saving applies to a local time.
    fields.tm_isdst = -1;
    errno = 0;
    time_t value = zone == kLocal ? mktime(&fields) : timegm(&fields);
    // -1 is also the valid instant one second before the epoch, so it counts as failure only when
    // the call also set errno.
    if (value == static_cast<time_t>(-1) && errno != 0) return false;
    *out = static_cast<int64_t>(value) - offsetSeconds;
    return true;
}

// Four dotted groups of one to three digits, each at most 255; advances s past them.
bool ParseDotted(const char*& s, uint8_t* out) {
    for (int group = 0; group < 4; ++group) {
        if (group > 0) {
            if (*s != '.') return false;
            ++s;
        }
        int digits = 0, value = 0;
        while (IsDigit(*s) && digits < 3) {
            value = value * 10 + (*s - '0');
            ++s;
            ++digits;
        }
        if (digits == 0 || IsDigit(*s) || value > 255) return false;
        out[group] = static_cast<uint8_t>(value);
    }
    return true;
}

bool ParseIPAddress(uint8_t* out, const char* text, bool strict) {
    const char* s = text;
    if (!SkipLeading(s, strict)) return false;
    if (*s == '\0' || (!strict && AtEnd(s, false))) {
        if (strict) return false;
        memset(out, 0, 4);
        return true;
    }
    // Groups are parsed into a local array, so out is untouched when the text fails.
    uint8_t bytes[4];
    if (!ParseDotted(s, bytes) || !AtEnd(s, strict)) return false;
    memcpy(out, bytes, 4);
    return true;
}

bool ParseMACAddress(uint8_t* out, const char* text, bool strict) {
    const char* s = text;
    if (!SkipLeading(s, strict)) return false;
    if (*s == '\0') {
        if (strict) return false;
        memset(out, 0, 6);
        return true;
    }
    uint8_t bytes[6];
    // Six pairs of hex digits in either case, separated by ':', such as 00:1A:2B:3C:4D:5E; a
    // single-digit group fails.
    for (int group = 0; group < 6; ++group) {
        if (group > 0 && *s++ != ':') return false;
        int high = HexValue(s[0]);
        // The second digit is read only when the first is valid, so the byte after a NUL is never
        // touched.
        int low = high < 0 ? -1 : HexValue(s[1]);
        if (high < 0 || low < 0) return false;
        bytes[group] = static_cast<uint8_t>(high << 4 | low);
        s += 2;
    }
    if (!AtEnd(s, strict)) return false;
    memcpy(out, bytes, 6);
    return true;
}

bool ParseUUID(uint8_t* out, const char* text, bool strict) {
    const char* s = text;
    if (!SkipLeading(s, strict)) return false;
    // Group widths in hex digits, 8-4-4-4-12, which give 16 bytes. There is no empty-text
    // shortcut, so an empty UUID fails even when not strict.
    static const int kGroups[5] = {8, 4, 4, 4, 12};
    uint8_t bytes[16];
    int n = 0;
    for (int group = 0; group < 5; ++group) {
        if (group > 0 && *s++ != '-') return false;
        for (int i = 0; i < kGroups[group]; i += 2) {
            int high = HexValue(s[0]);
            int low = high < 0 ? -1 : HexValue(s[1]);
            if (high < 0 || low < 0) return false;
            bytes[n++] = static_cast<uint8_t>(high << 4 | low);
            s += 2;
        }
    }
    if (!AtEnd(s, strict)) return false;
    memcpy(out, bytes, 16);
    return true;
}

bool ParseIPv6Address(uint8_t* out, const char* text, bool strict) {
    const char* s = text;
    if (!SkipLeading(s, strict)) return false;
    // When not strict, an empty or all-blank text stands for the all-zero address.
    if (*s == '\0' || (!strict && AtEnd(s, false))) {
        if (strict) return false;
        memset(out, 0, 16);
        return true;
    }
    // Groups are stored big-endian in order. compression holds the byte offset where "::" appeared
    // and is expanded once the scan is done.
    uint8_t bytes[16] = {};
    int count = 0;
    int compression = -1;
    bool needGroup = false;
    bool ipv4Tail = false;
    if (*s == ':') {
        if (s[1] != ':') return false;  // a single ':' before any group
        compression = 0;
        s += 2;
    }
    for (;;) {
        const char* group = s;
        unsigned value = 0;
        int digits = 0;
        // The loop stops after a fifth digit so that an over-long group is seen and refused below
        // rather than silently shifted.
        while (HexValue(*s) >= 0) {
            value = (value << 4) | static_cast<unsigned>(HexValue(*s));
            ++s;
            if (++digits > 4) break;
        }
        // A missing group ends the address only after "::" or at the start; after a single ':' (as
        // in "1:") it fails.
        if (digits == 0) {
            if (needGroup) return false;
            break;
        }
        if (*s == '.') {
            // An embedded dotted IPv4 address ends the address.
            const char* dotted = group;
            uint8_t v4[4];
            if (!ParseDotted(dotted, v4) || !AtEnd(dotted, strict) || count + 4 > 16) return false;
            memcpy(bytes + count, v4, 4);
            count += 4;
            ipv4Tail = true;
            break;
        }
        if (digits > 4 || count + 2 > 16) return false;
        bytes[count++] = static_cast<uint8_t>(value >> 8);
        bytes[count++] = static_cast<uint8_t>(value);
        // Any other character ends the groups, and AtEnd then decides whether it is trailing blank
        // space or junk.
        if (*s != ':') break;
        if (s[1] == ':') {
            // Only one "::" may appear.
            if (compression >= 0) return false;
            compression = count;
            s += 2;
            needGroup = false;
        } else {
            ++s;
            needGroup = true;
        }
    }
    // The IPv4 branch has already checked the end of the text.
    if (!ipv4Tail && !AtEnd(s, strict)) return false;
    // A text yielding no groups, such as "::", is refused.
    if (count == 0) return false;
    if (compression < 0) {
        if (count != 16) return false;
    } else {
        // With "::" at most 15 bytes may be given, so the gap always stands for at least one zero
        // group.
        if (count > 15) return false;
        // Worked example: for "2001:db8::1", the bytes are 20 01 0d b8 00 01, compression is 4 and
        // count is 6. The tail of 2 bytes moves to 14..15, and bytes 4..13 are zeroed.
        int tail = count - compression;
        // memmove is used because the tail's old and new places can overlap.
        memmove(bytes + 16 - tail, bytes + compression, static_cast<size_t>(tail));
        memset(bytes + compression, 0, static_cast<size_t>(16 - tail - compression));
    }
    memcpy(out, bytes, 16);
    return true;
}

// Base64 decoding into a counting sink or into a caller's buffer.
struct BlobFill {
    // Caller-owned target of capacity bytes; length counts the bytes stored so far.
    uint8_t* data;
    size_t capacity;
    size_t length;
};

// Discards the bytes and accepts every chunk, so a decode through it only checks the text and
// measures the output.
int CountingSink(size_t* written, void*, const char*, size_t count) {
    if (written) *written = count;
    return 1;
}

int FillSink(size_t* written, void* context, const char* bytes, size_t count) {
    auto* fill = static_cast<BlobFill*>(context);
    // A chunk that would pass capacity is refused, which fails the decode rather than truncating
    // it.
    if (fill->length + count > fill->capacity) return 0;
    memcpy(fill->data + fill->length, bytes, count);
    fill->length += count;
    if (written) *written = count;
    return 1;
}

// First pass: invalid base64 fails here before anything is allocated, and the size comes from what
// QUILL_Base64_Decode reports through written.
bool DecodedSize(const char* text, size_t* size) {
    QUILL_Base64Stream stream = {CountingSink, nullptr, 0, 0};
    size_t written = 0;
    if (!QUILL_Base64_Decode(&written, &stream, text, strlen(text)) || !QUILL_Base64_DecodeEnd(&stream)) return false;
    *size = written;
    return true;
}

// Second pass into the buffer; it also requires exactly size bytes, so success means every byte
// was filled.
bool DecodeInto(const char* text, uint8_t* buffer, size_t size) {
    BlobFill fill = {buffer, size, 0};
    QUILL_Base64Stream stream = {FillSink, &fill, 0, 0};
    return QUILL_Base64_Decode(nullptr, &stream, text, strlen(text)) && QUILL_Base64_DecodeEnd(&stream) &&
           fill.length == size;
}

bool StrictBlobText(const char* text) {
    size_t length = strlen(text);
    // In strict mode a blank at either end is refused; the empty text passes, and inner characters
    // are left to the decoder.
    return length == 0 || (!IsBlank(text[0]) && !IsBlank(text[length - 1]));
}

// List numbers start at 1. The standalone enum functions pass -enumType, so enum type -3 selects
// lists[2], and 0 or a missing table selects nothing.
const char* const* EnumList(QUILL_EnumLists lists, int32_t listNumber) {
    if (!lists || listNumber < 1) return nullptr;
    return lists[listNumber - 1];
}

const char* EnumText(QUILL_EnumLists lists, int32_t listNumber, int32_t value) {
    const char* const* list = EnumList(lists, listNumber);
    if (!list || value < 0) return nullptr;
    // The list is walked rather than indexed, so a value beyond the null terminator answers null
    // without reading past the list.
    for (int32_t i = 0; list[i]; ++i) {
        if (i == value) return list[i];
    }
    return nullptr;
}

// Logs a text that a codec refused; with QUILL_VALUE_QUIET only the type, as the text may be secret.
void LogRejected(int flags, const char* type, const char* text) {
    if (flags & QUILL_VALUE_QUIET) {
        QUILL_Log(0, "Failed to deserialize %s value\n", type);
    } else {
        QUILL_Log(0, "Failed to deserialize %s value:\n%s\n", type, text);
    }
}

bool ParseEnum(int32_t* out, QUILL_EnumLists lists, int32_t listNumber, const char* text, int flags) {
    bool strict = flags & QUILL_VALUE_STRICT;
    if (const char* const* list = EnumList(lists, listNumber)) {
        // The answer is the index of the first exact, case-sensitive match.
        for (int32_t i = 0; list[i]; ++i) {
            if (strcmp(list[i], text) == 0) {
                *out = i;
                return true;
            }
        }
    }
    LogRejected(flags, "enum", text);
    // When not strict, unmatched text becomes -1, the unknown value, and still counts as success
    // after being logged.
    if (strict) return false;
    *out = -1;
    return true;
}

// ---- Writing ----

int Emit(size_t* written, QUILL_Sink sink, void* context, const char* text, size_t length, int addNul) {
    // With addNul the sink is asked for length+1 bytes, so text[length] must be the NUL. The
    // string literals and snprintf buffers used here satisfy that.
    size_t count = 0;
    if (!sink(&count, context, text, length + (addNul ? 1 : 0))) return 0;
    // written reports the count requested, not the count the sink returned.
    if (written) *written = length + (addNul ? 1 : 0);
    return 1;
}

int EmitText(size_t* written, QUILL_Sink sink, void* context, const char* text, int addNul) {
    return Emit(written, sink, context, text, strlen(text), addNul);
}

// Always written in UTC with Z and whole seconds, so a value parsed as "12:00+02:00" is written
// back as 10:00Z. For example, 0 gives 1970-01-01T00:00:00Z. It fails only when gmtime_r cannot
// represent the value.
int FormatDateTime(char* buffer, size_t size, int64_t value) {
    time_t t = static_cast<time_t>(value);
    struct tm fields;
    if (!gmtime_r(&t, &fields)) return 0;
    snprintf(buffer, size, "%04d-%02d-%02dT%02d:%02d:%02dZ", fields.tm_year + 1900, fields.tm_mon + 1,
             fields.tm_mday, fields.tm_hour, fields.tm_min, fields.tm_sec);
    return 1;
}

int FormatBytes(char* buffer, size_t size, int type, const uint8_t* v) {
    switch (type) {
    case QUILL_TYPE_IPADDRESS:
        return snprintf(buffer, size, "%d.%d.%d.%d", v[0], v[1], v[2], v[3]);
    // The MAC writer uses upper-case hex and the UUID writer lower-case hex.
    case QUILL_TYPE_MACADDRESS:
        return snprintf(buffer, size, "%02X:%02X:%02X:%02X:%02X:%02X", v[0], v[1], v[2], v[3], v[4], v[5]);
    case QUILL_TYPE_UUID:
        return snprintf(buffer, size, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", v[0],
                        v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14],
                        v[15]);
    // The default case is the IPv6 form: eight groups of four lower-case hex digits with no "::"
    // compression, as parsed back by ParseIPv6Address.
    default:
        return snprintf(buffer, size, "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x", v[0],
                        v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14],
                        v[15]);
    }
}

int SerializeBytes(size_t* written, QUILL_Sink sink, void* context, int type, const uint8_t* value, int addNul) {
    // The longest form, IPv6, is 39 characters, so 64 bytes always hold the text and its NUL.
    char text[64];
    int length = FormatBytes(text, sizeof text, type, value);
    return Emit(written, sink, context, text, static_cast<size_t>(length), addNul);
}

}  // namespace

// ---- Rows of the type table ----

int QUILL_Value_DeserializeBlob(QUILL_Member* node, const char* text, int flags) {
    size_t size = 0;
    uint8_t* data = nullptr;
    // The decoded size is capped at UINT32_MAX because the blob's length field is 32 bits.
    bool ok = ((flags & QUILL_VALUE_STRICT) == 0 || StrictBlobText(text)) && DecodedSize(text, &size) &&
              size <= UINT32_MAX;
    if (ok) {
        // One byte is allocated for an empty blob, so that a null result can only mean allocation
        // failure.
        data = static_cast<uint8_t*>(malloc(size ? size : 1));
        ok = data && DecodeInto(text, data, size);
    }
    if (!ok) {
        free(data);
        LogRejected(flags, "blob", text);
        return 0;
    }
    // The old data is freed only after the new data decoded, so on failure the member keeps its
    // blob.
    free(node->value.blobValue.data);
    node->value.blobValue.data = data;
    node->value.blobValue.length = static_cast<uint32_t>(size);
    return 1;
}

int QUILL_Value_DeserializeBool(QUILL_Member* node, const char* text, int flags) {
    // ParseBool writes only on a match, so a refused text leaves the old value; flags serve only
    // the log.
    if (!ParseBool(&node->value.boolValue, text)) {
        LogRejected(flags, "Bool", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeDateTime(QUILL_Member* node, const char* text, int flags) {
    if (!ParseDateTime(&node->value.dateTimeValue, text, flags & QUILL_VALUE_STRICT)) {
        LogRejected(flags, "DateTime", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeInt(QUILL_Member* node, const char* text, int flags) {
    int64_t value;
    // The 32-bit range is enforced while parsing in 64 bits, so out-of-range text fails instead of
    // wrapping.
    if (!ParseInteger(&value, text, flags & QUILL_VALUE_STRICT, INT32_MIN, INT32_MAX)) {
        LogRejected(flags, "Int", text);
        return 0;
    }
    node->value.intValue = static_cast<int32_t>(value);
    return 1;
}

int QUILL_Value_DeserializeLong(QUILL_Member* node, const char* text, int flags) {
    if (!ParseInteger(&node->value.longValue, text, flags & QUILL_VALUE_STRICT, INT64_MIN, INT64_MAX)) {
        LogRejected(flags, "Long", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeString(QUILL_Member* node, const char* text, int) {
    char* copy = strdup(text);
    if (!copy) return 0;
    free(node->value.stringValue);
    node->value.stringValue = copy;
    return 1;
}

int QUILL_Value_DeserializeIPAddress(QUILL_Member* node, const char* text, int flags) {
    // The address parsers copy into the member only on success, so a refused text leaves the old
    // bytes.
    if (!ParseIPAddress(node->value.ipAddressValue, text, flags & QUILL_VALUE_STRICT)) {
        LogRejected(flags, "IPAddress", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeMACAddress(QUILL_Member* node, const char* text, int flags) {
    if (!ParseMACAddress(node->value.macAddressValue, text, flags & QUILL_VALUE_STRICT)) {
        LogRejected(flags, "MACAddress", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeUUID(QUILL_Member* node, const char* text, int flags) {
    if (!ParseUUID(node->value.uuidValue, text, flags & QUILL_VALUE_STRICT)) {
        LogRejected(flags, "UUID", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeIPv6Address(QUILL_Member* node, const char* text, int flags) {
    if (!ParseIPv6Address(node->value.ipv6AddressValue, text, flags & QUILL_VALUE_STRICT)) {
        LogRejected(flags, "IPv6Address", text);
        return 0;
    }
    return 1;
}

int QUILL_Value_DeserializeEnum(QUILL_EnumLists lists, int32_t listNumber, QUILL_Member* node, const char* text,
                                int flags) {
    // When not strict this answers 1 even for unmatched text, storing -1.
    return ParseEnum(&node->value.enumValue, lists, listNumber, text, flags) ? 1 : 0;
}

int QUILL_Value_SerializeBlob(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_Blob(written, sink, context, node->value.blobValue.data, node->value.blobValue.length, 0);
}

int QUILL_Value_SerializeBool(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_Bool(written, sink, context, node->value.boolValue, 0);
}

int QUILL_Value_SerializeDateTime(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_DateTime(written, sink, context, node->value.dateTimeValue, 0);
}

int QUILL_Value_SerializeInt(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_Int(written, sink, context, node->value.intValue, 0);
}

int QUILL_Value_SerializeLong(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_Long(written, sink, context, node->value.longValue, 0);
}

int QUILL_Value_SerializeString(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return QUILL_Serialize_String(written, sink, context, node->value.stringValue, 0);
}

int QUILL_Value_SerializeIPAddress(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_IPADDRESS, node->value.ipAddressValue, 0);
}

int QUILL_Value_SerializeMACAddress(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_MACADDRESS, node->value.macAddressValue, 0);
}

int QUILL_Value_SerializeUUID(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node, int) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_UUID, node->value.uuidValue, 0);
}

int QUILL_Value_SerializeIPv6Address(size_t* written, QUILL_Sink sink, void* context, const QUILL_Member* node,
                                     int) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_IPV6ADDRESS, node->value.ipv6AddressValue, 0);
}

int QUILL_Value_SerializeEnum(QUILL_EnumLists lists, int32_t listNumber, size_t* written, QUILL_Sink sink,
                              void* context, const QUILL_Member* node, int flags) {
    const char* text = EnumText(lists, listNumber, node->value.enumValue);
    // -1 is the unknown value stored by ParseEnum for unmatched text.
    if (!text) {
        // The unknown value (and, defensively, any index outside the list) is the empty text.
        if (flags & QUILL_VALUE_STRICT) return 0;
        text = "";
    }
    return EmitText(written, sink, context, text, 0);
}

// ---- Standalone parsing ----

int QUILL_Parse_Bool(int32_t* out, const char* text) {
    // Each standalone parser runs the row codec on a zeroed temporary member with flags 0: loose
    // parsing, with the text logged on failure. *out is written only on success.
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeBool(&node, text, 0)) return 0;
    *out = node.value.boolValue;
    return 1;
}

int QUILL_Parse_DateTime(int64_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeDateTime(&node, text, 0)) return 0;
    *out = node.value.dateTimeValue;
    return 1;
}

int QUILL_Parse_Int(int32_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeInt(&node, text, 0)) return 0;
    *out = node.value.intValue;
    return 1;
}

int QUILL_Parse_Long(int64_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeLong(&node, text, 0)) return 0;
    *out = node.value.longValue;
    return 1;
}

int QUILL_Parse_IPAddress(uint8_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeIPAddress(&node, text, 0)) return 0;
    memcpy(out, node.value.ipAddressValue, 4);
    return 1;
}

int QUILL_Parse_MACAddress(uint8_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeMACAddress(&node, text, 0)) return 0;
    memcpy(out, node.value.macAddressValue, 6);
    return 1;
}

int QUILL_Parse_UUID(uint8_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeUUID(&node, text, 0)) return 0;
    memcpy(out, node.value.uuidValue, 16);
    return 1;
}

int QUILL_Parse_IPv6Address(uint8_t* out, const char* text) {
    QUILL_Member node = {};
    if (!QUILL_Value_DeserializeIPv6Address(&node, text, 0)) return 0;
    memcpy(out, node.value.ipv6AddressValue, 16);
    return 1;
}

int QUILL_Parse_Blob(uint8_t* buffer, uint32_t* length, const char* text) {
    size_t size = 0;
    // This path never applies the strict end-blank check and logs the text directly.
    if (!DecodedSize(text, &size) || size > UINT32_MAX) {
        QUILL_Log(0, "Failed to deserialize blob value:\n%s\n", text);
        return 0;
    }
    uint32_t capacity = *length;
    *length = static_cast<uint32_t>(size);
    if (!buffer || capacity < size) return 0;
    return DecodeInto(text, buffer, size) ? 1 : 0;
}

int QUILL_Parse_Enum(int32_t* out, const QUILL_Schema* schema, int32_t enumType, const char* text) {
    // With flags 0 this never fails: unmatched text, or a null schema, stores -1 and answers 1.
    return ParseEnum(out, schema ? schema->enumLists : nullptr, -enumType, text, 0) ? 1 : 0;
}

// ---- Standalone writing ----

int QUILL_Serialize_Blob(size_t* written, QUILL_Sink sink, void* context, const uint8_t* data, uint32_t length,
                         int addNul) {
    QUILL_Base64Stream stream = {sink, context, 0, 0};
    size_t body = 0, tail = 0;
    // *written is zeroed first so it holds 0 after any failure.
    if (written) *written = 0;
    // Empty data skips the encode step, but the end step still runs so the stream is closed.
    if (length && !QUILL_Base64_Encode(&body, &stream, data, length)) return 0;
    if (!QUILL_Base64_EncodeEnd(&tail, &stream)) return 0;
    size_t total = body + tail;
    if (addNul) {
        size_t count = 0;
        // The NUL goes out as a separate one-byte write, taken from the terminator of the empty
        // literal.
        if (!sink(&count, context, "", 1)) return 0;
        ++total;
    }
    if (written) *written = total;
    return 1;
}

int QUILL_Serialize_Bool(size_t* written, QUILL_Sink sink, void* context, int32_t value, int addNul) {
    return EmitText(written, sink, context, value ? "true" : "false", addNul);
}

int QUILL_Serialize_DateTime(size_t* written, QUILL_Sink sink, void* context, int64_t value, int addNul) {
    char text[64];
    if (!FormatDateTime(text, sizeof text, value)) return 0;
    return EmitText(written, sink, context, text, addNul);
}

int QUILL_Serialize_Int(size_t* written, QUILL_Sink sink, void* context, int32_t value, int addNul) {
    char text[16];
    // 16 bytes fit the longest int, "-2147483648", which is 11 characters plus the NUL.
    int length = snprintf(text, sizeof text, "%d", value);
    return Emit(written, sink, context, text, static_cast<size_t>(length), addNul);
}

int QUILL_Serialize_Long(size_t* written, QUILL_Sink sink, void* context, int64_t value, int addNul) {
    char text[32];
    // 32 bytes fit the longest 64-bit decimal, 20 characters plus the NUL.
    int length = snprintf(text, sizeof text, "%" PRId64, value);
    return Emit(written, sink, context, text, static_cast<size_t>(length), addNul);
}

int QUILL_Serialize_String(size_t* written, QUILL_Sink sink, void* context, const char* value, int addNul) {
    // A null string is written as the empty text.
    return EmitText(written, sink, context, value ? value : "", addNul);
}

int QUILL_Serialize_IPAddress(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_IPADDRESS, value, addNul);
}

int QUILL_Serialize_MACAddress(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_MACADDRESS, value, addNul);
}

int QUILL_Serialize_UUID(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_UUID, value, addNul);
}

int QUILL_Serialize_IPv6Address(size_t* written, QUILL_Sink sink, void* context, const uint8_t* value, int addNul) {
    return SerializeBytes(written, sink, context, QUILL_TYPE_IPV6ADDRESS, value, addNul);
}

int QUILL_Serialize_Enum(size_t* written, QUILL_Sink sink, void* context, const QUILL_Schema* schema,
                         int32_t enumType, int32_t value, int strict, int addNul) {
    // Strictness is passed directly here instead of through flags; the enum type is negated into a
    // list number as in QUILL_Parse_Enum.
    const char* text = EnumText(schema ? schema->enumLists : nullptr, -enumType, value);
    if (!text) {
        if (strict) return 0;
        text = "";
    }
    return EmitText(written, sink, context, text, addNul);
}
