#pragma once
// The main menu of the bundle ("MainMenu.xml" in a language folder of Contents/Resources), as the
// application's main nib would make it: nested <menu title> and <item title tag action key
// modifiers> with <separator/>s.
// The actions are the standard ones the application answers ("terminate:", "hide:",
// "hideOtherApplications:", "unhideAllApplications:", "orderFrontStandardAboutPanel:",
// "orderFrontCharacterPalette:"); the edit actions ("cut:", "copy:", ...) are answered by the text
// field being edited through its own key equivalents, so their items carry no action here.
#include <string>

class NSMenu;

// The menu (one reference, the caller's), or null with `error` saying what is wrong.
NSMenu* LoadMainMenuXml(const std::string& xml, std::string& error);
