#pragma once
// Text for the web: the percent-encoding of the metric values in the metrics request, and HTML
// text with break opportunities in long runs.
#include <cstdint>

#include "sxi/core/String.h"

// Every character but the ASCII letters and digits as '%' and two upper-case hexadecimal digits
// of each byte of its UTF-8 form: "a b&c" gives "a%20b%26c", "1.2.3" gives "1%2E2%2E3" and "é"
// gives "%C3%A9".
Sxi::String UrlEncode(const Sxi::String& text);

// The text as HTML: & > < " ' as references, every space after the first of a run as "&nbsp;",
// and, when maxRun is above 0 and below the text's length, "<wbr/>" before a character that would
// make a run without spaces longer than maxRun characters.
Sxi::String MakeBreakableHtml(const Sxi::String& text, int32_t maxRun);
