#pragma once
// The window half of sui-mac-window for a "Window" root: the element shows itself in its own
// window (title and buttons from its properties), placed where the tool puts its own windows, and
// the tool plays the script on it, then changes each global asked for in turn, one layout apart
// (the changes of --change). Its layout starts with a line for the window itself:
//   window "TITLE" style=titled[,closable][,miniaturizable][,resizable] content=WxH visible|hidden
// Every main-frame load of a web view while it is shown is printed as "load: URL" on stdout.
#include <functional>
#include <string>

#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

// Sets a global from a literal of the language; false with `error` for a bad literal.
using MacGlobalSetter = std::function<bool(const std::string& name, const std::string& literal, std::string& error)>;

// As ShowMacWindow, for a root that is a window element.
bool ShowMacWindowElement(SUIBaseElement* root, const MacMarkupOptions& options, const MacGlobalSetter& setGlobal,
                          std::string& output, std::string& error);
