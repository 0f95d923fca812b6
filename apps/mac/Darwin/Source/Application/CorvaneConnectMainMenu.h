#pragma once
// What the program's main nib holds: the application delegate (a CorvaneConnectApp) and the main
// menu, whose standard items carry the tags LocalizeMenus titles them by (1 About, 2 Hide,
// 3 Hide Others, 4 Show All, 5 Quit; 6 Cut, 7 Copy, 8 Paste, 9 Delete, 10 Select All; the Special
// Characters item is untagged and known by its action).
class NSApplication;
class NSMenu;

// A new main menu (one reference, the caller's) with English titles: what the program shows when
// the bundle's menu cannot be read.
NSMenu* MakeCorvaneConnectMainMenu();
// The nib's loader for hostmac::SetMainNib: the delegate (one per process, kept) and the main menu
// of the bundle's "MainMenu.xml", found as every resource is (the running program's language
// folder, then English's), so that the menu bar follows the language the program started in. A
// menu that is missing or cannot be read is said in the system log, and the English menu above
// takes its place.
void LoadCorvaneConnectMainNib(NSApplication* application);
