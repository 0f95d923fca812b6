#include "host/rtf/RtfReader.h"

#include <algorithm>
#include <array>

namespace rtf {

namespace {

// Ten decimal digits always fit the int64_t accumulator; Word clamps the result to 32 bits
// afterwards.
constexpr int kMaxDigits = 10;
// Longer words are cut to this many letters, and the rest is still consumed.
constexpr size_t kMaxWord = 32;

// Code page 1252 where it differs from Latin-1 (0x80 to 0x9F); 0 keeps the byte's own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up keep their value, which is their Latin-1 code point; only the
// 32 bytes from 0x80 consult the table.
char16_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80]) return kCp1252High[byte - 0x80];
    return byte;
}

// Destinations whose text never shows, skipped whole also where a writer left out the \*.
bool IsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "stylesheet", "info",       "pict",       "header",     "footer",       "headerl",           "headerr",
        "headerf",    "footerl",    "footerr",    "footerf",    "object",       "themedata",         "listtable",
        "listoverridetable", "rsidtbl", "generator", "xmlnsstbl", "datastore",  "fldinst",           "nonshppict",
        "latentstyles", "colorschememapping", "filetbl", "revtbl", "bkmkstart", "bkmkend",           "footnote",
        "annotation"};
    // Matching is exact and case-sensitive.
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

// The characters that control words stand for, besides the breaks.
std::optional<char16_t> CharacterOfWord(std::string_view word) {
    static constexpr std::pair<std::string_view, char16_t> kWords[] = {
        {"tab", u'\t'},          {"emdash", u'\u2014'},    {"endash", u'\u2013'},    {"bullet", u'\u2022'},
        {"lquote", u'\u2018'},   {"rquote", u'\u2019'},    {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'}};
    for (const auto& [name, character] : kWords)
        if (word == name) return character;
    // No match sends the word on to FormatWord.
    return std::nullopt;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool Reader::Read(std::string_view input) {
    input_ = input;
    if (input_.size() > limits_.maxBytes) {
        Fail("the document is larger than " + std::to_string(limits_.maxBytes) + " bytes");
        return false;
    }
    size_t at = 0;
    while (at < input_.size() && (input_[at] == ' ' || input_[at] == '\r' || input_[at] == '\n' || input_[at] == '\t')) ++at;
    if (input_.substr(at, 5) != "{\\rtf") {
        Fail("not RTF: the document does not begin with {\\rtf");
        return false;
    }
    pos_ = at;
    while (pos_ < input_.size() && error_.empty() && !done_) Step();
    // Input ran out with a group still open.
    if (error_.empty() && !done_) Fail("a group is never closed");
    return error_.empty();
}

void Reader::Fail(std::string message) {
    // Only the first message is kept, so later faults cannot replace the reason reading stopped.
    if (error_.empty()) error_ = std::move(message);
}

void Reader::Step() {
    const char c = input_[pos_];
    if (c == '{') {
        ++pos_;
        // Depth is checked before pushing: with maxDepth 2, the third '{' open at once fails.
        if (static_cast<int>(stack_.size()) >= limits_.maxDepth) {
            Fail("groups nested deeper than " + std::to_string(limits_.maxDepth));
            return;
        }
        stack_.push_back(state_);
        OpenGroup();
        // A brace ends any unfinished fallback skip.
        pendingSkip_ = 0;
        return;
    }
    if (c == '}') {
        ++pos_;
        EndGroup();
        return;
    }
    if (c == '\\') {
        Control();
        return;
    }
    ++pos_;
    // Raw line breaks are not text; only \par or a backslash before a line end makes a break.
    if (c == '\r' || c == '\n') return;
    // Every other byte, spaces included, is read as code page 1252.
    Character(FromCp1252(static_cast<unsigned char>(c)));
}

void Reader::EndGroup() {
    // Reading stops at the end of the document's group, so a closing brace always has its group;
    // kept as a guard all the same.
    if (stack_.empty()) {
        Fail("a group is closed too often");
        return;
    }
    if (state_.destination == Destination::FontTable) {
        // A group in the font table ends the entry it holds.
        if (definingFont_ >= 0 && !fontName_.empty()) fonts_[definingFont_] = fontName_;
        definingFont_ = -1;
        fontName_.clear();
    }
    // Restored only after the font check, which must see the closing group's destination.
    state_ = stack_.back();
    stack_.pop_back();
    CloseGroup();
    pendingSkip_ = 0;
    // The document's own group is the first one opened: its end ends the document.
    if (stack_.empty()) done_ = true;
}

void Reader::Character(char16_t c) {
    if (pendingSkip_ > 0) {
        --pendingSkip_;
        return;
    }
    switch (state_.destination) {
        case Destination::Skip: return;
        case Destination::FontTable:
            // ';' ends a name; leading spaces are dropped because a space is kept only once the
            // name has begun.
            if (c == u';') {
                if (definingFont_ >= 0) fonts_[definingFont_] = fontName_;
                fontName_.clear();
            } else if (c != u' ' || !fontName_.empty()) {
                fontName_.push_back(c);
            }
            return;
        case Destination::ColourTable:
            if (c == u';') {
                // "\red255\green0\blue0;" adds Colour{255, 0, 0}; a bare ';' adds no colour, the
                // automatic entry.
                colours_.push_back(colourGiven_ ? std::optional<Colour>(Colour{static_cast<uint8_t>(red_), static_cast<uint8_t>(green_),
                                                                               static_cast<uint8_t>(blue_)})
                                                : std::nullopt);
                red_ = green_ = blue_ = 0;
                colourGiven_ = false;
            }
            return;
        case Destination::Text: Text(c); return;
    }
}

// A character a control word stands for: never a fallback character to skip.
void Reader::Produce(char16_t c) {
    if (state_.destination == Destination::Text) Text(c);
}

void Reader::Control() {
    ++pos_;  // the backslash
    if (pos_ >= input_.size()) {
        Fail("an escape is cut short");
        return;
    }
    const char c = input_[pos_];
    if (c == '\'') {
        // Both hex digits, at pos_ + 1 and pos_ + 2, must lie inside the input.
        if (pos_ + 2 >= input_.size()) {
            Fail("an escape is cut short");
            return;
        }
        const int high = HexValue(input_[pos_ + 1]), low = HexValue(input_[pos_ + 2]);
        if (high < 0 || low < 0) {
            Fail("an escape \\' without two hexadecimal digits");
            return;
        }
        pos_ += 3;
        // \'e9 gives 14 × 16 + 9 = 233.
        Character(FromCp1252(static_cast<unsigned char>(high * 16 + low)));
        return;
    }
    // A control symbol is the backslash and one non-letter.
    if (!IsLetter(c)) {
        ++pos_;
        switch (c) {
            case '\\':
            case '{':
            case '}': Character(static_cast<char16_t>(c)); return;
            case '~': Character(u'\u00A0'); return;
            case '_': Character(u'\u2011'); return;  // the non-breaking hyphen
            // Only the current group's destination changes; the one saved at '{' comes back at
            // '}'.
            case '*': state_.destination = Destination::Skip; return;
            case '\r':
            case '\n': Produce(breaks_.paragraph); return;  // a backslash before a line end is \par
            default: return;                                // \- (an optional hyphen) and unknown symbols show nothing
        }
    }
    const size_t start = pos_;
    while (pos_ < input_.size() && IsLetter(input_[pos_]) && pos_ - start < kMaxWord) ++pos_;
    const std::string_view word = input_.substr(start, pos_ - start);
    while (pos_ < input_.size() && IsLetter(input_[pos_])) ++pos_;  // an over-long word is cut
    bool negative = false;
    if (pos_ < input_.size() && input_[pos_] == '-') {
        negative = true;
        ++pos_;
    }
    int digits = 0;
    int64_t value = 0;
    while (pos_ < input_.size() && input_[pos_] >= '0' && input_[pos_] <= '9') {
        if (++digits > kMaxDigits) {
            Fail("a number of more than 10 digits");
            return;
        }
        value = value * 10 + (input_[pos_] - '0');
        ++pos_;
    }
    std::optional<int64_t> parameter;
    // A '-' without digits gives no parameter.
    if (digits) parameter = negative ? -value : value;
    // One space after the word is its delimiter and is consumed; any other delimiter remains to be
    // read.
    if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;
    Word(word, parameter);
}

void Reader::Word(std::string_view word, std::optional<int64_t> parameter) {
    const int n = parameter ? static_cast<int>(std::clamp<int64_t>(*parameter, INT32_MIN, INT32_MAX)) : 0;
    if (word == "fonttbl") {
        state_.destination = Destination::FontTable;
        return;
    }
    if (word == "colortbl") {
        state_.destination = Destination::ColourTable;
        // A second colour table replaces the entries of an earlier one.
        colours_.clear();
        return;
    }
    // Tested before the table branches, so a skipped destination inside a table still skips.
    if (IsSkippedDestination(word)) {
        state_.destination = Destination::Skip;
        return;
    }
    // Other words in the font table are dropped and never reach the face.
    if (state_.destination == Destination::FontTable) {
        if (word == "f") {
            definingFont_ = n;
            fontName_.clear();
        }
        return;
    }
    if (state_.destination == Destination::ColourTable) {
        // Components are clamped: \red300 gives 255.
        const int component = std::clamp(n, 0, 255);
        if (word == "red") red_ = component, colourGiven_ = true;
        else if (word == "green") green_ = component, colourGiven_ = true;
        else if (word == "blue") blue_ = component, colourGiven_ = true;
        return;
    }
    if (word == "u") {
        // A signed 16-bit code unit; the fallback characters after it are for readers without Unicode.
        Character(static_cast<char16_t>(static_cast<uint16_t>(n & 0xFFFF)));
        pendingSkip_ = state_.unicodeSkip;
        return;
    }
    if (pendingSkip_ > 0) {
        --pendingSkip_;  // a control word counts as one fallback character
        return;
    }
    if (word == "uc") state_.unicodeSkip = std::clamp(n, 0, 16);
    else if (word == "par") Produce(breaks_.paragraph);
    else if (word == "line") Produce(breaks_.line);
    else if (std::optional<char16_t> character = CharacterOfWord(word)) Produce(*character);
    else FormatWord(word, n, !parameter || *parameter != 0);
}

}  // namespace rtf
