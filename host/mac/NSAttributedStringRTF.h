#pragma once
// RTF for attributed strings: [[NSAttributedString alloc] initWithRTF:documentAttributes:] over the
// subset our documents use, read by the RTF reading core both stand-ins share (host/rtf/RtfReader.h
// says what it keeps). The format words: \b \i \ul (0 ends them) \ulnone, \plain (back to the
// default: no font, 12 points, the automatic colour), \fN, \fsN (half-points, at most 3276) and
// \cfN; other control words are ignored. \par ends a paragraph ("\n"), \line breaks a line (U+2028).
//
// Runs carry the font (the font table's family, Helvetica when it names none the machine has, at
// the size, made bold or italic through the font manager), the colour (none for the automatic one)
// and a single underline.
//
// The document is outside input: one larger than kRtfMaxBytes, nested deeper than kRtfMaxDepth, or
// damaged (not RTF, a group never closed, an escape cut short, a number of more than 10 digits) is
// refused whole: nil, never a part of it, and nothing is read past its end.
// Not kept: paragraph formatting, tables, pictures, fields, style sheets, other code pages.
#include "host/mac/types.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "host/mac/CFData.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/NSAttributedString.h"

namespace hostmac {

constexpr size_t kRtfMaxBytes = 1 << 20;
constexpr int kRtfMaxDepth = 64;

// The document's text (one reference, the caller's), or nil with the reason in `error` (when given).
NSAttributedString* ReadRtfDocument(std::string_view bytes, std::string* error);

}  // namespace hostmac

// [[NSAttributedString alloc] initWithRTF:documentAttributes:]: one reference, the caller's, or nil
// for data that is no readable RTF. `documentAttributes` (when given) receives an autoreleased
// dictionary with "DocumentType" "NSRTF" (nil on failure).
NSAttributedString* NSAttributedStringInitWithRTF(const NSData* data, NSDictionary** documentAttributes);
