#pragma once
// The RTF reader of the rich-edit stand-in: the subset our documents use, read by the RTF reading
// core both stand-ins share (host/rtf/RtfReader.h says what it keeps), into runs of the control's
// character format. The format words: \b \i \ul (with 0 to end them) \ulnone, \plain (weight,
// italic and underline back to normal; face, size and colour stay), \fN (the font table's face;
// an unknown number changes nothing), \fsN (half-points, at most 3276) and \cfN (the colour
// table's colour; the automatic entry or an index past the table is the control's default
// colour); other control words are ignored. Breaks are CR for \par, VT for \line.
//
// Broken input never crashes and is never read past its end: the text read so far is kept and the
// error says what broke (a group never closed, a number of more than 10 digits, an escape cut
// short, groups nested deeper than 200, input that is not RTF).
#include <string>
#include <string_view>
#include <vector>

#include "host/rtf/RtfReader.h"
#include "host/win/richedit.document.h"

namespace hostwin {

using RtfRun = rtf::Run<RichFormat>;  // text with CR for \par, VT for \line, TAB for \tab

struct RtfResult {
    std::vector<RtfRun> runs;  // neighbours of one format are joined
    std::string error;         // empty when the input was well formed
};

// Reads the document; `base` is the format before any control word (the control's default).
RtfResult ReadRtf(std::string_view input, const RichFormat& base);

}  // namespace hostwin
