#include "host/mac/NSAttributedStringRTF.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSFont.h"

namespace {

constexpr int kRtfMaxDigits = 10;
constexpr size_t kRtfMaxWord = 32;
constexpr int kRtfDefaultHalfPoints = 24;

// Code page 1252 where it differs from Latin-1 (0x80 to 0x9F); 0 keeps the byte's own value.
constexpr std::array<char16_t, 32> kRtfCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t RtfFromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kRtfCp1252High[byte - 0x80]) return kRtfCp1252High[byte - 0x80];
    return byte;
}

bool RtfIsSkippedDestination(std::string_view word) {
    static constexpr std::string_view kSkipped[] = {
        "stylesheet", "info",      "pict",    "header",    "footer",     "headerl",      "headerr",  "headerf",
        "footerl",    "footerr",   "footerf", "object",    "themedata",  "listtable",    "listoverridetable",
        "rsidtbl",    "generator", "fldinst", "footnote",  "annotation", "latentstyles", "filetbl",  "revtbl"};
    return std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped);
}

struct RtfFormat {
    bool bold = false, italic = false, underline = false;
    int font = -1;  // the font table's number; -1 for none
    int halfPoints = kRtfDefaultHalfPoints;
    int colour = 0;  // the colour table's index; 0 is the automatic colour
    bool operator==(const RtfFormat&) const = default;
};

enum class RtfDestination { Text, Skip, FontTable, ColourTable };

struct RtfGroup {
    RtfFormat format;
    RtfDestination destination = RtfDestination::Text;
    int unicodeSkip = 1;
};

struct RtfRun {
    std::u16string text;
    RtfFormat format;
};

struct RtfColour {
    int red, green, blue;
};

class RtfDocumentReader {
public:
    explicit RtfDocumentReader(std::string_view input) : input_(input) {}

    // False with the reason in error_ when the document is refused.
    bool Read() {
        if (input_.size() > hostmac::kRtfMaxBytes) return Fail("the document is larger than 1048576 bytes");
        size_t at = 0;
        while (at < input_.size() && (input_[at] == ' ' || input_[at] == '\r' || input_[at] == '\n' || input_[at] == '\t')) ++at;
        if (input_.substr(at, 5) != "{\\rtf") return Fail("not RTF: the document does not begin with {\\rtf");
        pos_ = at;
        while (pos_ < input_.size() && error_.empty() && !done_) Step();
        if (error_.empty() && !done_) Fail("a group is never closed");
        return error_.empty();
    }

    const std::string& error() const { return error_; }
    const std::vector<RtfRun>& runs() const { return runs_; }
    const std::map<int, std::u16string>& fonts() const { return fonts_; }
    const std::vector<std::optional<RtfColour>>& colours() const { return colours_; }

private:
    bool Fail(const char* message) {
        if (error_.empty()) error_ = message;
        return false;
    }

    void Step() {
        char c = input_[pos_];
        if (c == '{') {
            ++pos_;
            if (static_cast<int>(stack_.size()) >= hostmac::kRtfMaxDepth) {
                Fail("groups nested deeper than 64");
                return;
            }
            stack_.push_back(state_);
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
        if (c == '\r' || c == '\n') return;
        Character(RtfFromCp1252(static_cast<unsigned char>(c)));
    }

    void EndGroup() {
        if (state_.destination == RtfDestination::FontTable) {
            if (definingFont_ >= 0 && !fontName_.empty()) fonts_[definingFont_] = fontName_;
            definingFont_ = -1;
            fontName_.clear();
        }
        // The document's own group is the first one opened: its end ends the document.
        state_ = stack_.back();
        stack_.pop_back();
        pendingSkip_ = 0;
        if (stack_.empty()) done_ = true;
    }

    void Character(char16_t c) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        switch (state_.destination) {
            case RtfDestination::Skip: return;
            case RtfDestination::FontTable:
                if (c == u';') {
                    if (definingFont_ >= 0) fonts_[definingFont_] = fontName_;
                    fontName_.clear();
                } else if (c != u' ' || !fontName_.empty()) {
                    fontName_.push_back(c);
                }
                return;
            case RtfDestination::ColourTable:
                if (c == u';') {
                    colours_.push_back(colourGiven_ ? std::optional<RtfColour>(RtfColour{red_, green_, blue_}) : std::nullopt);
                    red_ = green_ = blue_ = 0;
                    colourGiven_ = false;
                }
                return;
            case RtfDestination::Text: Append(c); return;
        }
    }

    // A character a control word stands for (never a fallback character).
    void Produce(char16_t c) {
        if (state_.destination == RtfDestination::Text) Append(c);
    }

    void Append(char16_t c) {
        if (runs_.empty() || !(runs_.back().format == state_.format)) runs_.push_back(RtfRun{u"", state_.format});
        runs_.back().text.push_back(c);
    }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    void Control() {
        ++pos_;  // the backslash
        if (pos_ >= input_.size()) {
            Fail("an escape is cut short");
            return;
        }
        char c = input_[pos_];
        if (c == '\'') {
            if (pos_ + 2 >= input_.size()) {
                Fail("an escape is cut short");
                return;
            }
            int high = HexValue(input_[pos_ + 1]), low = HexValue(input_[pos_ + 2]);
            if (high < 0 || low < 0) {
                Fail("an escape \\' without two hexadecimal digits");
                return;
            }
            pos_ += 3;
            Character(RtfFromCp1252(static_cast<unsigned char>(high * 16 + low)));
            return;
        }
        if (!IsLetter(c)) {
            ++pos_;
            switch (c) {
                case '\\':
                case '{':
                case '}': Character(static_cast<char16_t>(c)); return;
                case '~': Character(u'\u00A0'); return;
                case '*': state_.destination = RtfDestination::Skip; return;
                case '\r':
                case '\n': Produce(u'\n'); return;  // a backslash before a line end is \par
                default: return;                    // \- \_ and unknown symbols show nothing here
            }
        }
        size_t start = pos_;
        while (pos_ < input_.size() && IsLetter(input_[pos_]) && pos_ - start < kRtfMaxWord) ++pos_;
        std::string_view word = input_.substr(start, pos_ - start);
        while (pos_ < input_.size() && IsLetter(input_[pos_])) ++pos_;  // an over-long word is cut
        bool negative = false;
        if (pos_ < input_.size() && input_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        int64_t value = 0;
        while (pos_ < input_.size() && input_[pos_] >= '0' && input_[pos_] <= '9') {
            if (++digits > kRtfMaxDigits) {
                Fail("a number of more than 10 digits");
                return;
            }
            value = value * 10 + (input_[pos_] - '0');
            ++pos_;
        }
        std::optional<int64_t> parameter;
        if (digits) parameter = negative ? -value : value;
        if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;
        Word(word, parameter);
    }

    void Word(std::string_view word, std::optional<int64_t> parameter) {
        const int n = parameter ? static_cast<int>(std::clamp<int64_t>(*parameter, INT32_MIN, INT32_MAX)) : 0;
        const bool on = !parameter || *parameter != 0;
        if (word == "fonttbl") {
            state_.destination = RtfDestination::FontTable;
            return;
        }
        if (word == "colortbl") {
            state_.destination = RtfDestination::ColourTable;
            colours_.clear();
            return;
        }
        if (RtfIsSkippedDestination(word)) {
            state_.destination = RtfDestination::Skip;
            return;
        }
        if (state_.destination == RtfDestination::FontTable) {
            if (word == "f") {
                definingFont_ = n;
                fontName_.clear();
            }
            return;
        }
        if (state_.destination == RtfDestination::ColourTable) {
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
        RtfFormat& format = state_.format;
        if (word == "uc") state_.unicodeSkip = std::clamp(n, 0, 16);
        else if (word == "par") Produce(u'\n');
        else if (word == "line") Produce(u'\u2028');
        else if (word == "tab") Produce(u'\t');
        else if (word == "b") format.bold = on;
        else if (word == "i") format.italic = on;
        else if (word == "ul") format.underline = on;
        else if (word == "ulnone") format.underline = false;
        else if (word == "plain") format = RtfFormat{};
        else if (word == "fs") {
            if (n > 0) format.halfPoints = std::min(n, 3276);
        } else if (word == "f") format.font = n;
        else if (word == "cf") format.colour = n;
    }

    std::string_view input_;
    size_t pos_ = 0;
    RtfGroup state_;
    std::vector<RtfGroup> stack_;
    bool done_ = false;
    int pendingSkip_ = 0;
    std::map<int, std::u16string> fonts_;
    int definingFont_ = -1;
    std::u16string fontName_;
    std::vector<std::optional<RtfColour>> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourGiven_ = false;
    std::vector<RtfRun> runs_;
    std::string error_;
};

NSString* RtfString(const std::u16string& text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text.data()), text.size());
}

NSDictionary* RtfAttributes(const RtfDocumentReader& reader, const RtfFormat& format) {
    const CGFloat size = format.halfPoints / 2.0;
    NSFont* font = nullptr;
    auto face = reader.fonts().find(format.font);
    if (face != reader.fonts().end()) font = NSFont::fontWithName(RtfString(face->second), size);
    if (!font) font = NSFont::fontWithName(NSString::stringWithUTF8String("Helvetica"), size);
    NSFontManager* manager = NSFontManager::sharedFontManager();
    if (format.bold) font = manager->convertFont(font, NSBoldFontMask);
    if (format.italic) font = manager->convertFont(font, NSItalicFontMask);
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    attributes->setObject(font, NSFontAttributeName);
    const auto& colours = reader.colours();
    if (format.colour > 0 && static_cast<size_t>(format.colour) < colours.size() && colours[static_cast<size_t>(format.colour)]) {
        const RtfColour& c = *colours[static_cast<size_t>(format.colour)];
        attributes->setObject(NSColor::colorWithCalibratedRed(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 1.0),
                              NSForegroundColorAttributeName);
    }
    if (format.underline) attributes->setObject(NSNumber::numberWithInt(NSUnderlineStyleSingle), NSUnderlineStyleAttributeName);
    return attributes;
}

}  // namespace

namespace hostmac {

NSAttributedString* ReadRtfDocument(std::string_view bytes, std::string* error) {
    RtfDocumentReader reader(bytes);
    if (!reader.Read()) {
        if (error) *error = reader.error();
        return nullptr;
    }
    auto* text = new NSMutableAttributedString(NSString::string(), nullptr);
    for (const RtfRun& run : reader.runs())
        text->appendAttributedString(NSAttributedString::Make(RtfString(run.text), RtfAttributes(reader, run.format)));
    return text;
}

}  // namespace hostmac

NSAttributedString* NSAttributedStringInitWithRTF(const NSData* data, NSDictionary** documentAttributes) {
    if (documentAttributes) *documentAttributes = nullptr;
    if (!data) return nullptr;
    NSAttributedString* text = hostmac::ReadRtfDocument(data->Bytes(), nullptr);
    if (text && documentAttributes) {
        NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
        attributes->setObject(NSString::stringWithUTF8String("NSRTF"), NSString::stringWithUTF8String("DocumentType"));
        *documentAttributes = attributes;
    }
    return text;
}
