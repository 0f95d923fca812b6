#pragma once
// The window half of sui-mac-window: the root element's view shown in a titled window of the
// simulated Mac, laid out, drawn and written as PNG files, and its layout printed:
//   NAME[#ID] element=X,Y WxH border=X,Y WxH window=L,T,R,B [bg=#RRGGBB] [line=#RRGGBB] [rounded]
//   [hidden]
// element and border are the element's rectangles as the layout keeps them (y-up, the border
// relative to the element); window is the border view's pixels in the window's PNG (top-down,
// right and bottom exclusive), which tools/sui-mac-window/reference.py draws from.
#include <memory>
#include <string>

#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "tools/sui-mac-window/MacMarkupTool.h"

class NSWindow;

// Shows the root (its host must schedule through ScheduleMacLayout); false with `error` when the
// window cannot be made or a PNG cannot be written. The layout lines go to `output`. Presented
// (options.present, and a presenter that reaches its X server), it returns once the window was
// closed, after the script and the files.
bool ShowMacWindow(SUIBaseElement* root, const MacMarkupOptions& options, const std::string& title, std::string& output,
                   std::string& error);
// One updateLayoutAll of the root on the next run-loop turn, however often it is asked for
// before then (also inside nested run-loop modes).
void ScheduleMacLayout(SUIBaseElement* root, const MacMarkupOptions& options);
// Drops the root's pending layout pass (and the reference it holds) when the showing ends.
void CancelMacLayout(SUIBaseElement* root);

// The steps of showing that a window element's own window shares (MacWindowElementShow.h).
void LayOutShownRoot(SUIBaseElement* root, const MacMarkupOptions& options);
void DescribeShownLayout(SUIBaseElement* root, NSWindow* window, std::string& output);
bool PlayShownScript(SUIBaseElement* root, NSWindow* window, const std::string& path, std::string& error);
// The X11 mirror of the shown windows when options.present asks for it (null when headless).
std::shared_ptr<void> StartShownPresenter(const MacMarkupOptions& options);
// Writes the PNG files the options ask for and, presented, runs the window until it is closed;
// `ok` false skips both. Ends the presenter.
// With --inspect, the element inspector on the shown root, docked to the right of its window
// (null otherwise); closed and released by CloseShownInspector.
class SUIInspector;
SUIInspector* OpenShownInspector(SUIBaseElement* root, NSWindow* window, const MacMarkupOptions& options);
void CloseShownInspector(SUIInspector* inspector);
bool FinishShownWindow(NSWindow* window, const MacMarkupOptions& options, std::shared_ptr<void>& presenter, bool ok,
                       std::string& error);
