/*
 * Applies the format control words that the shared RTF reading core reports onto a RichFormat, and
 * collects the resulting runs. ReadRtf builds one reader from the control's default format and
 * reads the whole input. It returns the runs together with whatever error the core recorded. base_
 * keeps that default for colour references that name no table colour.
 */
#include "host/win/rtfreader.h"

#include <algorithm>
#include <cstdint>

namespace hostwin {

namespace {

// The control's documents are streamed in whole; only the nesting is bounded.
constexpr rtf::Limits kRichEditRtfLimits{SIZE_MAX, 200};

class RichEditRtfReader : public rtf::RunReader<RichFormat> {
public:
    // \par and \line come out as CR and VT, both of which the document's layout ends lines at.
    explicit RichEditRtfReader(const RichFormat& base) : RunReader(kRichEditRtfLimits, rtf::Breaks{u'\r', u'\v'}, base), base_(base) {}

private:
    void FormatWord(std::string_view word, int n, bool on) override {
        RichFormat& current = format();
        if (word == "b") current.weight = on ? FW_BOLD : FW_NORMAL;
        else if (word == "i") current.italic = on;
        else if (word == "ul") current.underline = on;
        else if (word == "ulnone") current.underline = false;
        else if (word == "plain") {
            current.weight = FW_NORMAL;
            current.italic = false;
            current.underline = false;
        } else if (word == "fs") {
            // Half-points become twips, so \fs24 gives 240. Values above 3276 are clamped, and
            // zero or negative values are ignored.
            if (n > 0) current.heightTwips = std::min(n, 3276) * 10;
        } else if (word == "f") {
            // An unknown font number leaves the face unchanged.
            auto it = fonts().find(n);
            if (it != fonts().end()) current.face = it->second;
        } else if (word == "cf") {
            // An index past the table, or the table's automatic entry, is the default colour.
            const bool known = n >= 0 && static_cast<size_t>(n) < colours().size() && colours()[static_cast<size_t>(n)];
            if (!known) {
                current.colour = base_.colour;
                return;
            }
            const rtf::Colour& colour = *colours()[static_cast<size_t>(n)];
            // Table colours become a plain RGB COLORREF.
            current.colour = RGB(colour.red, colour.green, colour.blue);
        }
    }

    RichFormat base_;
};

}  // namespace

RtfResult ReadRtf(std::string_view input, const RichFormat& base) {
    RichEditRtfReader reader(base);
    reader.Read(input);
    return RtfResult{reader.TakeRuns(), reader.error()};
}

}  // namespace hostwin
