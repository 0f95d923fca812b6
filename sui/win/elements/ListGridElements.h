#pragma once
// Registers the scroll bars, ScrollPanel, the grid panels, ListBox, DropDown and the sliders, and
// installs what the core's item elements and by-Id operations ask of them.
bool RegisterListGridElements();
