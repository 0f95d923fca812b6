#pragma once
// The text attributes an element draws its text with: its font, its text colour (disabled,
// highlighted or normal), a single underline when Underline is true on a system that offers the
// underline style (10.5 and later), and a paragraph style: right-aligned with a right-to-left
// writing direction under right-to-left layout; word wrapping when WordWrap is true, else truncation
// at the tail for an ellipsis TextClipping (CharacterEllipsis, WordEllipsis, PathEllipsis: each
// ends a cut line in "…"), else plain clipping.
#include "host/mac/NSAttributedString.h"

class SUIBaseElement;

// The element's text attributes (autoreleased). Made once per element and whole-tree layout run:
// kept in the run's layout cache under SUICachedTextAttributesKey, which a change of the
// element's values or of its highlight drops; outside a run made afresh.
NSDictionary* SUITextAttributesOf(SUIBaseElement* element);
// "CachedTextAttributes".
CFStringRef SUICachedTextAttributesKey();
// The element's text with its text attributes (autoreleased).
NSAttributedString* SUIAttributedTextOf(SUIBaseElement* element);
// Whether the system's minor version (Gestalt 'sys2') can be read and is above 4.
bool SUIAllowUnderlineStyle();
