/*
 * Models property-list trees and reads and writes their XML form. ReadPlistXml runs expat over the
 * bytes with a Reader that keeps a stack of open elements. Each closing tag turns its frame's text
 * or children into a PlistValue, and Place hands that value to the enclosing frame as an array
 * item, as a dictionary entry under the pending key, or as the root. The first error stops the
 * parser and becomes the result's error text, with a line number. WritePlistXml walks a value
 * recursively, sorts dictionary keys, and writes reals and dates in forms the reader's parsers
 * accept back.
 */
#include "host/sim/PropertyList.h"

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/sim/Base64.h"
#include "host/sim/TimeZone.h"

namespace sim {

// Each factory sets kind and only the field that kind uses; the other fields keep their defaults,
// which operator== never looks at.
PlistValue PlistValue::String(std::string text) {
    PlistValue v;
    v.kind = Kind::String;
    v.text = std::move(text);
    return v;
}

PlistValue PlistValue::Integer(int64_t value) {
    PlistValue v;
    v.kind = Kind::Integer;
    v.integer = value;
    return v;
}

PlistValue PlistValue::Real(double value) {
    PlistValue v;
    v.kind = Kind::Real;
    v.real = value;
    return v;
}

PlistValue PlistValue::Boolean(bool value) {
    PlistValue v;
    v.kind = Kind::Boolean;
    v.boolean = value;
    return v;
}

// Dates keep their seconds in real, the same field Real uses, so only kind tells the two apart.
PlistValue PlistValue::Date(double secondsSince2001) {
    PlistValue v;
    v.kind = Kind::Date;
    v.real = secondsSince2001;
    return v;
}

// Data reuses text for raw bytes, which may include NULs.
PlistValue PlistValue::Data(std::string bytes) {
    PlistValue v;
    v.kind = Kind::Data;
    v.text = std::move(bytes);
    return v;
}

// Empty containers go through the vector overloads with no elements.
PlistValue PlistValue::Array() { return Array(std::vector<PlistValue>()); }

PlistValue PlistValue::Dictionary() { return Dictionary(std::vector<PlistEntry>()); }

PlistValue PlistValue::Array(std::vector<PlistValue> items) {
    PlistValue v;
    v.kind = Kind::Array;
    v.items = std::move(items);
    return v;
}

PlistValue PlistValue::Dictionary(std::vector<PlistEntry> entries) {
    PlistValue v;
    v.kind = Kind::Dictionary;
    v.entries = std::move(entries);
    return v;
}

// A linear scan in entry order that returns the first exact, case-sensitive match; on a
// non-dictionary, entries is empty, so the result is null.
const PlistValue* PlistValue::Find(std::string_view key) const {
    for (const PlistEntry& entry : entries)
        if (entry.key == key) return &entry.value;
    return nullptr;
}

// Only the field that belongs to kind is compared, so two Integers with different leftover text
// are still equal.
bool PlistValue::operator==(const PlistValue& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
    case Kind::String:
    case Kind::Data: return text == other.text;
    case Kind::Integer: return integer == other.integer;
    case Kind::Real:
    // NaN never equals itself under ==, so two NaNs are matched explicitly; a value holding NaN
    // then still compares equal after a write and read, because the writer emits "nan" and the
    // reader turns that back into NaN.
    case Kind::Date: return real == other.real || (std::isnan(real) && std::isnan(other.real));
    case Kind::Boolean: return boolean == other.boolean;
    // Vector equality compares items in order and recurses through this operator.
    case Kind::Array: return items == other.items;
    case Kind::Dictionary:  // members in any order, as dictionaries compare
        // Equal sizes, plus each key of this dictionary found in the other with an equal value, so
        // {a:1, b:2} equals {b:2, a:1}.
        if (entries.size() != other.entries.size()) return false;
        for (const PlistEntry& entry : entries) {
            const PlistValue* value = other.Find(entry.key);
            if (!value || !(*value == entry.value)) return false;
        }
        return true;
    }
    return false;
}

namespace {

// 100-ns ticks from 1601-01-01 to 2001-01-01.
constexpr int64_t k2001AsFileTime = 126227808000000000LL;

// Also true for an empty view; only XML's four whitespace characters count.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Strips one character at a time from each end; text that is all blank becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.substr(0, 1))) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.substr(text.size() - 1))) text.remove_suffix(1);
    return text;
}

// Trims whitespace and takes an optional sign, then decimal or hex after a 0x or 0X prefix; the
// magnitude is parsed unsigned so that INT64_MIN's magnitude fits. For example, " -0x10 " gives
// -16.
std::optional<int64_t> ParseInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // Requiring more than two characters means a bare "0x" is not treated as hex; it then fails as
    // decimal at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    // The empty check refuses input that is empty or only a sign, and the end check refuses
    // trailing characters such as "12abc".
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) {
        // A negative value may reach one past the maximum: "-9223372036854775808" has magnitude
        // 2^63, and 0 - magnitude in unsigned arithmetic converts to INT64_MIN.
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) return std::nullopt;
        return static_cast<int64_t>(0 - magnitude);
    }
    // Without a minus sign the same magnitude, 9223372036854775808, is refused.
    if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

// The special names are matched case-insensitively on a lowered copy before any numeric parse, so
// "+Infinity" gives +inf and "NaN" gives a quiet NaN.
std::optional<double> ParseReal(std::string_view text) {
    text = Trim(text);
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity")
        return std::numeric_limits<double>::infinity();
    if (lower == "-inf" || lower == "-infinity") return -std::numeric_limits<double>::infinity();
    // std::from_chars accepts no leading plus, so it is dropped here: "+1.5" gives 1.5.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, so "1.5x" and an empty text are refused.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "2012-05-01T10:30:00Z" to seconds since 2001.
std::optional<double> ParseDate(std::string_view text) {
    text = Trim(text);
    // Only the exact 20-character form ending in Z passes; fractional seconds or an offset such as
    // +02:00 change the length and are refused before ParseUtcText sees them.
    if (text.size() != 20 || text[19] != 'Z') return std::nullopt;
    auto ticks = ParseUtcText(text);
    if (!ticks) return std::nullopt;
    // The ticks count 100-ns units from the same origin as k2001AsFileTime, so subtracting and
    // then dividing by 1e7 gives seconds since 2001. For example, 2001-01-01T00:01:00Z is
    // 600,000,000 ticks past the origin and gives 60.0; earlier dates give negative seconds.
    return static_cast<double>(static_cast<int64_t>(*ticks) - k2001AsFileTime) / 1e7;
}

std::string FormatDate(double secondsSince2001) {
    // floor rounds toward the earlier time, so 59.9 prints as 00:00:59 and -0.5 prints as
    // 2000-12-31T23:59:59Z.
    double seconds = std::floor(secondsSince2001);
    // Non-finite values and values outside the fixed bounds print as 2001-01-01T00:00:00Z; the
    // lower bound keeps the tick sum non-negative for the unsigned conversion.
    if (!std::isfinite(seconds) || seconds < -12622780800.0 || seconds > 252423993599.0) seconds = 0;
    auto civil = CivilFromFileTime(static_cast<uint64_t>(k2001AsFileTime + static_cast<int64_t>(seconds) * 10000000LL));
    char text[32];
    // The year is a signed int; the other fields are unsigned.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02uZ", civil.year, civil.month, civil.day, civil.hour,
                  civil.minute, civil.second);
    return text;
}

// The special values are spelled in forms ParseReal accepts; a finite value gets to_chars'
// shortest text that reads back to the same double, such as "0.1" or "1e+300".
std::string FormatReal(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "+infinity" : "-infinity";
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    // If the shortest form ever failed to fit in the buffer, "0" would be written instead.
    return error == std::errc() ? std::string(text, end) : "0";
}

// Holds one expat parser for one document. frames_ is the stack of open elements, root_ the
// finished top value, error_ the first failure, and containers_ the number of dict and array
// elements currently open.
class Reader {
public:
    Reader() : parser_(XML_ParserCreate("UTF-8")) {
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Reader::Start, &Reader::End);
        XML_SetCharacterDataHandler(parser_, &Reader::Text);
        // Any entity declaration fails the read, even one that is never referenced.
        XML_SetEntityDeclHandler(parser_, &Reader::EntityDeclared);
    }
    ~Reader() { XML_ParserFree(parser_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    PlistReadResult Read(std::string_view bytes) {
        while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
        PlistReadResult result;
        // XML_Parse takes an int length, so larger input is refused rather than truncated.
        if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
            result.error = "XML parser error:\n\tthe data is too large";
            return result;
        }
        // The whole input is passed as the final chunk, so expat reports unclosed elements as a
        // failure of this call.
        if (XML_Parse(parser_, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) != XML_STATUS_OK) {
            // If a handler already failed, XML_StopParser has made this call fail too and that
            // first message is kept; otherwise expat's own error text goes through Fail to get the
            // line number.
            if (error_.empty())
                Fail(std::string(XML_ErrorString(XML_GetErrorCode(parser_))));
            result.error = error_;
            return result;
        }
        // Only a placed value sets root_, so success without one is reported here.
        if (!root_) {
            result.error = "XML parser error:\n\tthe document holds no property list";
            return result;
        }
        result.value = std::move(*root_);
        return result;
    }

private:
    // One per open element; value is used only by dict and array, and text gathers the character
    // data of scalar elements.
    struct Frame {
        std::string element;
        PlistValue value;
        std::string text;
        std::optional<std::string> key;  // a dictionary's key waiting for its value
        bool holdsValue = false;         // a <plist> that already has its one value
    };

    // Expat calls these plain functions with the user data set in the constructor; attributes are
    // ignored, so plist's version is not checked.
    static void Start(void* data, const XML_Char* name, const XML_Char**) { static_cast<Reader*>(data)->OnStart(name); }
    static void End(void* data, const XML_Char*) { static_cast<Reader*>(data)->OnEnd(); }
    static void Text(void* data, const XML_Char* text, int length) {
        static_cast<Reader*>(data)->OnText(std::string_view(text, static_cast<size_t>(length)));
    }
    static void EntityDeclared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                               const XML_Char*, const XML_Char*, const XML_Char*) {
        static_cast<Reader*>(data)->Fail("entity declarations are not allowed");
    }

    // Only the first message is kept; XML_FALSE makes the stop final, so XML_Parse returns an
    // error once the current handler returns.
    void Fail(const std::string& what) {
        if (error_.empty())
            error_ = "XML parser error:\n\t" + what + " on line " + std::to_string(XML_GetCurrentLineNumber(parser_));
        XML_StopParser(parser_, XML_FALSE);
    }

    void OnStart(std::string_view name) {
        // Once failed, later callbacks are ignored; this matters because a refused start tag
        // pushes no frame, yet its end tag could still arrive and would otherwise pop the wrong
        // frame.
        if (!error_.empty()) return;
        static constexpr std::string_view kKnown[] = {"plist",  "dict", "array", "key",  "string", "data",
                                                      "date",   "integer", "real", "true", "false"};
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown))
            return Fail("Encountered unknown tag <" + std::string(name) + ">");
        if (name == "plist" && !frames_.empty()) return Fail("Encountered <plist> inside a property list");
        if (!frames_.empty()) {
            const Frame& parent = frames_.back();
            // Only containers hold child elements, so something like <string><true/></string> is
            // refused.
            bool container = parent.element == "plist" || parent.element == "dict" || parent.element == "array";
            if (!container) return Fail("Encountered <" + std::string(name) + "> inside <" + parent.element + ">");
            if (parent.element == "plist" && parent.holdsValue) return Fail("Encountered a second value in <plist>");
            // A dictionary alternates key and value. With a key pending, a <key> makes both sides
            // true and fails; with none pending, a <string> makes both sides false and fails as a
            // value without a key.
            if (parent.element == "dict" && (name == "key") == parent.key.has_value())
                return Fail(name == "key" ? "Found a key where a value was expected" : "Found a value without a key");
            if (parent.element != "dict" && name == "key") return Fail("Found <key> outside a dictionary");
        } else if (root_) {
            return Fail("Encountered a second top-level element");
        } else if (name == "key") {
            return Fail("Found <key> outside a dictionary");
        }
        // Short-circuiting counts only dict and array, and plist is not counted: the 513th nested
        // container is refused at the default limit.
        if ((name == "dict" || name == "array") && ++containers_ > kMaxPlistDepth)
            return Fail("Property list nested deeper than " + std::to_string(kMaxPlistDepth) + " levels");
        Frame frame;
        frame.element = std::string(name);
        // Containers start empty in their own kind; scalar frames keep the default value, which
        // OnEnd builds from text.
        if (name == "dict") frame.value = PlistValue::Dictionary();
        if (name == "array") frame.value = PlistValue::Array();
        frames_.push_back(std::move(frame));
    }

    // Expat may split one element's character data over several calls, so scalar text is appended
    // rather than assigned.
    void OnText(std::string_view text) {
        if (!error_.empty() || frames_.empty()) return;
        Frame& frame = frames_.back();
        const std::string& e = frame.element;
        if (e == "string" || e == "key" || e == "data" || e == "date" || e == "integer" || e == "real") {
            frame.text.append(text);
        } else if (!IsBlank(text)) {
            Fail("Encountered text inside <" + e + ">");
        }
    }

    void OnEnd() {
        if (!error_.empty()) return;
        // The frame is moved out and popped first, so frames_.back() below is the parent.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        const std::string& e = frame.element;
        if (e == "plist") {
            // <plist> places nothing itself; its child already set root_ when it closed.
            if (!frame.holdsValue) return Fail("Encountered an empty <plist>");
            return;  // its value is already the root
        }
        // Decremented before the dictionary check, so the count covers only containers still open.
        if (e == "dict" || e == "array") --containers_;
        if (e == "dict" && frame.key) return Fail("Found a key without a value");
        if (e == "key") {
            // OnStart only lets <key> open directly inside a dict with no key pending, so the
            // parent exists and the slot is free.
            frames_.back().key = std::move(frame.text);
            return;
        }
        PlistValue value;
        if (e == "dict" || e == "array") {
            value = std::move(frame.value);
        } else if (e == "string") {
            value = PlistValue::String(std::move(frame.text));
        } else if (e == "true" || e == "false") {
            value = PlistValue::Boolean(e == "true");
        } else if (e == "integer") {
            auto number = ParseInteger(frame.text);
            if (!number) return Fail("Encountered misformatted integer");
            value = PlistValue::Integer(*number);
        } else if (e == "real") {
            auto number = ParseReal(frame.text);
            if (!number) return Fail("Encountered misformatted real");
            value = PlistValue::Real(*number);
        } else if (e == "date") {
            auto date = ParseDate(frame.text);
            if (!date) return Fail("Could not interpret <date>");
            value = PlistValue::Date(*date);
        } else if (e == "data") {
            // Which base64 text, including its line breaks, is accepted is up to TryDecodeBase64.
            auto bytes = TryDecodeBase64(frame.text);
            if (!bytes) return Fail("Could not interpret <data>");
            value = PlistValue::Data(std::move(*bytes));
        }
        Place(std::move(value));
    }

    // With no parent, a bare top-level value becomes the root; inside <plist>, holdsValue is set
    // so that a second value is refused.
    void Place(PlistValue value) {
        if (frames_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& parent = frames_.back();
        if (parent.element == "plist") {
            parent.holdsValue = true;
            root_ = std::move(value);
        } else if (parent.element == "array") {
            parent.value.items.push_back(std::move(value));
        } else {
            // The remaining parent kind is dict, and OnStart ensured a key is pending, so
            // dereferencing it is valid.
            std::string key = std::move(*parent.key);
            parent.key.reset();
            auto& entries = parent.value.entries;
            auto it = std::find_if(entries.begin(), entries.end(), [&](const PlistEntry& e) { return e.key == key; });
            // For example, keys a=1, b=2, a=3 leave entries a:3 then b:2; the repeated key keeps
            // its first position.
            if (it != entries.end())
                it->value = std::move(value);  // a repeated key keeps the last value
            else
                entries.push_back(PlistEntry{std::move(key), std::move(value)});
        }
    }

    XML_Parser parser_;
    std::vector<Frame> frames_;
    std::optional<PlistValue> root_;
    std::string error_;
    int containers_ = 0;
};

// Escaping covers element content only; quotes stay as they are because nothing is written into
// attributes.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\r')
            out += "&#13;";  // a raw one would read back as a line feed
        else
            out += c;
    }
}

// Writes the value's indentation and element; children go one level deeper, and multi-line closing
// tags use this level's indentation.
void Write(std::string& out, const PlistValue& value, int level) {
    const std::string indent(static_cast<size_t>(level), '\t');
    out += indent;
    switch (value.kind) {
    case PlistValue::Kind::String:
        out += "<string>";
        AppendEscaped(out, value.text);
        out += "</string>\n";
        break;
    case PlistValue::Kind::Integer: out += "<integer>" + std::to_string(value.integer) + "</integer>\n"; break;
    case PlistValue::Kind::Real: out += "<real>" + FormatReal(value.real) + "</real>\n"; break;
    case PlistValue::Kind::Boolean: out += value.boolean ? "<true/>\n" : "<false/>\n"; break;
    case PlistValue::Kind::Date: out += "<date>" + FormatDate(value.real) + "</date>\n"; break;
    case PlistValue::Kind::Data: {
        out += "<data>\n";
        // With standard padding, 100 bytes give 136 characters, written as lines of 76 and 60 at
        // this level's indentation; empty data puts </data> directly after <data>.
        std::string encoded = EncodeBase64(value.text);
        constexpr size_t kLine = 76;
        for (size_t at = 0; at < encoded.size(); at += kLine) out += indent + encoded.substr(at, kLine) + "\n";
        out += indent + "</data>\n";
        break;
    }
    case PlistValue::Kind::Array:
        // Empty containers are written self-closing.
        if (value.items.empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const PlistValue& item : value.items) Write(out, item, level + 1);
        out += indent + "</array>\n";
        break;
    case PlistValue::Kind::Dictionary: {
        if (value.entries.empty()) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        // Pointers are sorted so that the value's own entry order is left untouched; std::string's
        // < compares bytes, so "B" sorts before "a", and stable_sort keeps equal keys in order.
        std::vector<const PlistEntry*> sorted;
        for (const PlistEntry& entry : value.entries) sorted.push_back(&entry);
        std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->key < b->key; });
        for (const PlistEntry* entry : sorted) {
            // The key sits one tab deeper than <dict>, matching its value written at level + 1.
            out += indent + "\t<key>";
            AppendEscaped(out, entry->key);
            out += "</key>\n";
            Write(out, entry->value, level + 1);
        }
        out += indent + "</dict>\n";
        break;
    }
    }
}

}  // namespace

// Each call uses a fresh Reader, because its parser has already been given its final chunk.
PlistReadResult ReadPlistXml(std::string_view bytes) { return Reader().Read(bytes); }

std::string WritePlistXml(const PlistValue& value) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    // The top value is written at level 0, so it is not indented inside <plist>.
    Write(out, value, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace sim
