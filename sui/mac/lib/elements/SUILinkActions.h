#pragma once
// What the links of rich text and the hyperlink element share: a click opens a web address
// (a Target beginning "http:" or "https:") with the system's default handler, and anything else
// is reported to the host with controlHit; a hover colour is set as the colour's text.
#include <string>

#include "host/mac/NSColor.h"

class SUIBaseElement;

// Opens the element's web Target or tells its host of the click.
void SUIFollowLink(SUIBaseElement* link);
// "#rrggbb" of the colour's red, green and blue components (each x 255.99998, truncated).
std::u16string SUIColorText(const NSColor* color);
