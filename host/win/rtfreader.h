#pragma once
// The RTF reader of the rich-edit stand-in: the subset our documents use. "{\rtf1" opens the
// document; groups nest (a group's end restores the format it began with); the font table
// (\fonttbl: \fN and the name up to ';') and colour table (\colortbl: \redN\greenN\blueN;, an empty
// entry for the automatic colour); \b \i \ul (with 0 to end them) \ulnone \plain \fN \fsN
// (half-points) \cfN; \par and \line break, \tab; \uN (signed 16-bit, then \ucN substitute
// characters skipped, 1 by default) and \'hh (code page 1252); the control symbols \\ \{ \} \~ \-
// \_; destinations marked \* and the known ones we do not show (stylesheet, info, pict, header,
// footer...) are skipped whole; other control words are ignored.
//
// Broken input never crashes and is never read past its end: the text read so far is kept and the
// error says what broke (a group closed too often or never, a number of more than 10 digits, an
// escape cut short, groups nested deeper than 200, input that is not RTF).
#include <string>
#include <string_view>
#include <vector>

#include "host/win/richedit.document.h"

namespace hostwin {

struct RtfRun {
    std::u16string text;  // CR for \par, VT for \line, TAB for \tab
    RichFormat format;
    bool operator==(const RtfRun&) const = default;
};

struct RtfResult {
    std::vector<RtfRun> runs;  // neighbours of one format are joined
    std::string error;         // empty when the input was well formed
};

// Reads the document; `base` is the format before any control word (the control's default).
RtfResult ReadRtf(std::string_view input, const RichFormat& base);

}  // namespace hostwin
