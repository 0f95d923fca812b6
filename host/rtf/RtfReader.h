#pragma once
// Reading RTF documents, the subset our documents use, for both stand-ins' faces (the rich-edit
// control's stream-in and attributed strings made from RTF). Knows nothing of Windows or Mac names.
//
// "{\rtf" opens the document (white space may come before it) and its closing brace ends it:
// nothing after that is read. Groups nest; a group's end restores what its start saw: the
// destination, \ucN and, through the face, the character format. Kept here: the font table
// (\fonttbl: \fN and the name up to ';'), the colour table (\colortbl: \redN\greenN\blueN; an
// empty entry is the automatic colour), \uN (signed 16-bit, then \ucN fallback characters
// skipped, 1 by default), \'hh (code page 1252), the symbols \\ \{ \} \~ \_ (\- and unknown
// symbols show nothing), \par (and a backslash before a line end), \line, \tab, the typographic
// words (\emdash \endash \bullet \lquote \rquote \ldblquote \rdblquote), and destinations marked
// \* or known to show nothing (stylesheet, info, pict, header...), skipped whole. Every other
// control word goes to the face, which keeps the character format and ignores what it does not
// know.
//
// The document is outside input: one larger than the face's byte limit, nested deeper than its
// depth limit, or damaged (not RTF, a group never closed, an escape cut short, a number of more
// than 10 digits) stops the reading with the reason. Nothing is read past the input's end; what
// the face was given before the fault is the face's to keep or drop.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rtf {

struct Colour {
    uint8_t red = 0, green = 0, blue = 0;
};

struct Limits {
    size_t maxBytes;  // a larger document is refused before any of it is read
    int maxDepth;     // groups open at once
};

// The characters a face's text uses for the two breaks.
struct Breaks {
    char16_t paragraph;  // \par
    char16_t line;       // \line
};

class Reader {
public:
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // True when the whole document was read; else false with the reason in error().
    bool Read(std::string_view input);
    const std::string& error() const { return error_; }
    // The font table: each number's name as far as it was read.
    const std::map<int, std::u16string>& fonts() const { return fonts_; }
    // The colour table in order; no colour for an automatic entry.
    const std::vector<std::optional<Colour>>& colours() const { return colours_; }

protected:
    Reader(Limits limits, Breaks breaks) : limits_(limits), breaks_(breaks) {}
    virtual ~Reader() = default;

    // A group opens (the face keeps its format) or closes (the face takes the kept one back).
    virtual void OpenGroup() = 0;
    virtual void CloseGroup() = 0;
    // A character of the document's text.
    virtual void Text(char16_t c) = 0;
    // A control word the reader does not keep itself: `value` is its number clamped to 32 bits (0
    // without one), `on` false only for an explicit 0 (\b0).
    virtual void FormatWord(std::string_view word, int value, bool on) = 0;

private:
    enum class Destination { Text, Skip, FontTable, ColourTable };
    struct Group {
        Destination destination = Destination::Text;
        int unicodeSkip = 1;
    };

    void Fail(std::string message);
    void Step();
    void EndGroup();
    void Character(char16_t c);
    void Produce(char16_t c);
    void Control();
    void Word(std::string_view word, std::optional<int64_t> parameter);

    Limits limits_;
    Breaks breaks_;
    std::string_view input_;
    size_t pos_ = 0;
    Group state_;
    std::vector<Group> stack_;
    bool done_ = false;
    int pendingSkip_ = 0;  // fallback characters still to skip after \uN
    std::map<int, std::u16string> fonts_;
    int definingFont_ = -1;
    std::u16string fontName_;
    std::vector<std::optional<Colour>> colours_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colourGiven_ = false;
    std::string error_;
};

// A run of text in one format.
template <class Format>
struct Run {
    std::u16string text;
    Format format;
    bool operator==(const Run&) const = default;
};

// A face whose text is runs in one format each, neighbours of one format joined; the face's
// FormatWord changes format().
template <class Format>
class RunReader : public Reader {
public:
    std::vector<Run<Format>> TakeRuns() { return std::move(runs_); }
    const std::vector<Run<Format>>& runs() const { return runs_; }

protected:
    RunReader(Limits limits, Breaks breaks, Format base) : Reader(limits, breaks), format_(std::move(base)) {}
    Format& format() { return format_; }

    void OpenGroup() override { saved_.push_back(format_); }
    void CloseGroup() override {
        format_ = std::move(saved_.back());
        saved_.pop_back();
    }
    void Text(char16_t c) override {
        if (runs_.empty() || !(runs_.back().format == format_)) runs_.push_back(Run<Format>{u"", format_});
        runs_.back().text.push_back(c);
    }

private:
    Format format_;
    std::vector<Format> saved_;
    std::vector<Run<Format>> runs_;
};

}  // namespace rtf
