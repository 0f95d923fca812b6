#pragma once
// The theme files of the wizard's markup: "Setup" then "SableBase", each with the extension "prc",
// found by the program's resource lookup; the list ends at the first file that is not found. The
// bundle ships the Mac's own theme under these names (Setup.prc: the wizard's looks; SableBase.prc:
// the base looks they build on). The wizard, its sheets (through their host) and the screen
// gallery all read this one list.
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

class NSArray;

// File URLs of the theme files, in order (autoreleased; empty when "Setup" is missing).
NSArray* CorvaneConnectThemeResourceURLs(const Sxi::String& resources, Sxi::Locale locale);
