#pragma once
// What the program's main nib holds: the application delegate (a CorvaneConnectApp) and the main
// menu, whose standard items carry the tags LocalizeMenus titles them by (1 About, 2 Hide,
// 3 Hide Others, 4 Show All, 5 Quit; 6 Cut, 7 Copy, 8 Paste, 9 Delete, 10 Select All; the Special
// Characters item is untagged and known by its action).
class NSApplication;
class NSMenu;

// A new main menu (one reference, the caller's) with the English titles of the nib.
NSMenu* MakeCorvaneConnectMainMenu();
// The nib's loader for hostmac::SetMainNib: the delegate (one per process, kept) and the menu.
void LoadCorvaneConnectMainNib(NSApplication* application);
