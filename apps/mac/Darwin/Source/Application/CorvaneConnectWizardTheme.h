#pragma once
// The theme files of the wizard's markup: "Setup" then "SableBase", each with the extension "prc",
// found by the program's resource lookup; the list ends at the first file that is not found. The
// bundle carries the theme the Windows program reads unchanged, under the extension "src" (the
// same format, which the Mac reader reads as well), so a "prc" file that is missing is looked up
// once more as "src". The wizard, its sheets (through their host) and the screen gallery all read
// this one list.
#include "sxi/core/Locale.h"
#include "sxi/core/String.h"

class NSArray;

// File URLs of the theme files, in order (autoreleased; empty when "Setup" is missing).
NSArray* CorvaneConnectThemeResourceURLs(const Sxi::String& resources, Sxi::Locale locale);
