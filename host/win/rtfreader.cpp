#include "host/win/rtfreader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>

namespace hostwin {

namespace {

constexpr int kMaxDepth = 200;
constexpr int kMaxDigits = 10;
constexpr size_t kMaxWord = 32;

// Code page 1252 where it differs from Latin-1 (0x80 to 0x9F); 0 leaves the byte's own value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char16_t FromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kCp1252High[byte - 0x80]) return kCp1252High[byte - 0x80];
    return byte;
}

enum class Destination { Text, Skip, FontTable, ColourTable };

struct GroupState {
    RichFormat format;
    Destination destination = Destination::Text;
    int unicodeSkip = 1;
};

bool IsSkippedDestination(std::string_view word) {
    static const std::string_view kSkipped[] = {
        "stylesheet", "info",   "pict",          "header",       "footer",    "headerl",   "headerr",   "headerf",
        "footerl",    "footerr", "footerf",      "object",       "themedata", "listtable", "listoverridetable",
        "rsidtbl",    "generator", "xmlnsstbl",  "datastore",    "fldinst",   "nonshppict", "latentstyles",
        "colorschememapping", "filetbl", "revtbl", "bkmkstart", "bkmkend", "footnote", "annotation"};
    for (std::string_view skipped : kSkipped)
        if (word == skipped) return true;
    return false;
}

class RtfreaderReader {
public:
    RtfreaderReader(std::string_view input, const RichFormat& base) : input_(input) { state_.format = base; }

    RtfResult Read() {
        size_t at = 0;
        while (at < input_.size() && (input_[at] == ' ' || input_[at] == '\r' || input_[at] == '\n' || input_[at] == '\t')) ++at;
        if (input_.substr(at, 5) != "{\\rtf") {
            result_.error = "not RTF: the document does not begin with {\\rtf";
            return std::move(result_);
        }
        pos_ = at;
        while (pos_ < input_.size() && result_.error.empty() && !done_) Step();
        if (result_.error.empty() && !done_) result_.error = "a group is never closed";
        return std::move(result_);
    }

private:
    std::string_view input_;
    size_t pos_ = 0;
    GroupState state_;
    std::vector<GroupState> stack_;
    bool done_ = false;
    int pendingSkip_ = 0;  // substitute characters still to skip after \uN
    std::map<int, std::u16string> fonts_;
    int definingFont_ = -1;
    std::u16string fontName_;
    std::vector<std::optional<COLORREF>> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourGiven_ = false;
    RtfResult result_;

    void Fail(const char* message) { result_.error = message; }

    void Step() {
        char c = input_[pos_];
        if (c == '{') {
            ++pos_;
            if (static_cast<int>(stack_.size()) >= kMaxDepth) return Fail("groups nested too deeply");
            stack_.push_back(state_);
            pendingSkip_ = 0;
            return;
        }
        if (c == '}') {
            ++pos_;
            if (stack_.empty()) return Fail("a group is closed too often");
            EndGroup();
            return;
        }
        if (c == '\\') return Control();
        ++pos_;
        if (c == '\r' || c == '\n') return;
        Character(FromCp1252(static_cast<unsigned char>(c)));
    }

    void EndGroup() {
        if (state_.destination == Destination::FontTable && definingFont_ >= 0 && !fontName_.empty())
            fonts_[definingFont_] = fontName_;
        if (state_.destination == Destination::FontTable && (stack_.back().destination != Destination::FontTable)) {
            definingFont_ = -1;
            fontName_.clear();
        }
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
            case Destination::Skip:
                return;
            case Destination::FontTable:
                if (c == u';') {
                    if (definingFont_ >= 0) fonts_[definingFont_] = fontName_;
                    fontName_.clear();
                } else if (c != u' ' || !fontName_.empty()) {
                    fontName_.push_back(c);
                }
                return;
            case Destination::ColourTable:
                if (c == u';') {
                    colours_.push_back(colourGiven_ ? std::optional<COLORREF>(RGB(static_cast<BYTE>(red_), static_cast<BYTE>(green_),
                                                                                    static_cast<BYTE>(blue_)))
                                                    : std::nullopt);
                    red_ = green_ = blue_ = 0;
                    colourGiven_ = false;
                }
                return;
            case Destination::Text:
                Append(c);
                return;
        }
    }

    void Append(char16_t c) {
        if (result_.runs.empty() || !(result_.runs.back().format == state_.format))
            result_.runs.push_back(RtfRun{u"", state_.format});
        result_.runs.back().text.push_back(c);
    }

    // A text character that a control produced (it is not skipped as a \uN substitute).
    void Produce(char16_t c) {
        if (state_.destination == Destination::Text) Append(c);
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
        if (pos_ >= input_.size()) return Fail("an escape is cut short");
        char c = input_[pos_];
        if (c == '\'') {
            if (pos_ + 2 >= input_.size()) return Fail("an escape is cut short");
            int high = HexValue(input_[pos_ + 1]), low = HexValue(input_[pos_ + 2]);
            if (high < 0 || low < 0) return Fail("an escape \\' without two hexadecimal digits");
            pos_ += 3;
            Character(FromCp1252(static_cast<unsigned char>(high * 16 + low)));
            return;
        }
        if (!IsLetter(c)) {
            ++pos_;
            switch (c) {
                case '\\':
                case '{':
                case '}':
                    return Character(static_cast<char16_t>(c));
                case '~':
                    return Character(u'\u00A0');
                case '_':
                    return Character(u'\u2011');
                case '*':
                    state_.destination = Destination::Skip;
                    return;
                case '\r':
                case '\n':
                    return Produce(u'\r');  // a backslash before a line end is \par
                default:
                    return;  // \- (optional hyphen) and unknown symbols show nothing
            }
        }
        size_t start = pos_;
        while (pos_ < input_.size() && IsLetter(input_[pos_]) && pos_ - start < kMaxWord) ++pos_;
        std::string_view word = input_.substr(start, pos_ - start);
        while (pos_ < input_.size() && IsLetter(input_[pos_])) ++pos_;  // an over-long word is cut
        bool negative = false;
        std::optional<int64_t> parameter;
        if (pos_ < input_.size() && input_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        int64_t value = 0;
        while (pos_ < input_.size() && input_[pos_] >= '0' && input_[pos_] <= '9') {
            if (++digits > kMaxDigits) return Fail("a number of more than 10 digits");
            value = value * 10 + (input_[pos_] - '0');
            ++pos_;
        }
        if (digits) parameter = negative ? -value : value;
        if (pos_ < input_.size() && input_[pos_] == ' ') ++pos_;
        Word(word, parameter);
    }

    static int Clamp32(int64_t value) {
        if (value > INT32_MAX) return INT32_MAX;
        if (value < INT32_MIN) return INT32_MIN;
        return static_cast<int>(value);
    }

    void Word(std::string_view word, std::optional<int64_t> parameter) {
        int n = parameter ? Clamp32(*parameter) : 0;
        bool on = !parameter || *parameter != 0;
        RichFormat& format = state_.format;
        if (word == "fonttbl") {
            state_.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            state_.destination = Destination::ColourTable;
            colours_.clear();
            return;
        }
        if (IsSkippedDestination(word)) {
            state_.destination = Destination::Skip;
            return;
        }
        if (state_.destination == Destination::FontTable) {
            if (word == "f") {
                definingFont_ = n;
                fontName_.clear();
            }
            return;
        }
        if (state_.destination == Destination::ColourTable) {
            int component = std::clamp(n, 0, 255);
            if (word == "red") red_ = component, colourGiven_ = true;
            else if (word == "green") green_ = component, colourGiven_ = true;
            else if (word == "blue") blue_ = component, colourGiven_ = true;
            return;
        }
        if (word == "u") {
            // A signed 16-bit value; the substitutes that follow are for readers without Unicode.
            Character(static_cast<char16_t>(static_cast<uint16_t>(n & 0xFFFF)));
            pendingSkip_ = state_.unicodeSkip;
            return;
        }
        if (pendingSkip_ > 0) {
            --pendingSkip_;  // a control word stands in as one substitute character
            return;
        }
        if (word == "uc") state_.unicodeSkip = std::clamp(n, 0, 16);
        else if (word == "par") Produce(u'\r');
        else if (word == "line") Produce(u'\v');
        else if (word == "tab") Produce(u'\t');
        else if (word == "emdash") Produce(u'\u2014');
        else if (word == "endash") Produce(u'\u2013');
        else if (word == "bullet") Produce(u'\u2022');
        else if (word == "lquote") Produce(u'\u2018');
        else if (word == "rquote") Produce(u'\u2019');
        else if (word == "ldblquote") Produce(u'\u201C');
        else if (word == "rdblquote") Produce(u'\u201D');
        else if (word == "b") format.weight = on ? FW_BOLD : FW_NORMAL;
        else if (word == "i") format.italic = on;
        else if (word == "ul") format.underline = on;
        else if (word == "ulnone") format.underline = false;
        else if (word == "plain") {
            format.weight = FW_NORMAL;
            format.italic = false;
            format.underline = false;
        } else if (word == "fs") {
            if (n > 0) format.heightTwips = std::min(n, 3276) * 10;
        } else if (word == "f") {
            auto it = fonts_.find(n);
            if (it != fonts_.end()) format.face = it->second;
        } else if (word == "cf") {
            // An index past the table, or the table's automatic entry, is the default colour.
            bool known = n >= 0 && static_cast<size_t>(n) < colours_.size() && colours_[static_cast<size_t>(n)];
            format.colour = known ? *colours_[static_cast<size_t>(n)] : base().colour;
        }
    }

    const RichFormat& base() const { return stack_.empty() ? state_.format : stack_.front().format; }
};

}  // namespace

RtfResult ReadRtf(std::string_view input, const RichFormat& base) { return RtfreaderReader(input, base).Read(); }

}  // namespace hostwin
