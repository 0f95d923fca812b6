#pragma once
// Reads a markup document or a resource file with the Mac framework's readers on a simulated Mac,
// for people and tests: the tree as the markup fixtures' dump writes it, or the resolved values of
// the properties the document set. The files come from the host's file system: FILE, the files of
// its folder and of the resources folder are placed at the same paths on the simulated Mac's disk;
// names (includes) resolve in the resources folder (its "lcid/N" folder first with an LCID), else
// in FILE's folder. Needs a current Mac machine and a started framework (SUIInitialize).
// With a window asked for, the tool is the root's host: the root's view goes into a titled window,
// one coalesced updateLayoutAll runs per run-loop turn after scheduleUpdate, and each host report
// is printed on stdout in order ("controlHit: ID", "controlDoubleClicked: ID",
// "handleFocusChanged: ID YES|NO", "canElement:changeTextTo: ID \"TEXT\"",
// "handleKeystroke:inElement: \"C\" ID", "openURL: ADDRESS"; a masked field's texts as "*" each).
#include <string>
#include <utility>
#include <vector>

struct MacMarkupOptions {
    std::string file;
    bool dump = false;
    bool values = false;
    bool resourceFile = false;
    std::string resourcesFolder;
    std::vector<std::pair<std::string, std::string>> globals;  // name, literal of the language
    int lcid = 0;
    // Showing the root in a titled window (MacWindowShow.cpp).
    std::string png;        // the window as PNG once drawn
    std::string screenPng;  // the whole screen as PNG
    bool layout = false;    // each element's rectangles on stdout
    int width = 0, height = 0;  // the content size (0: the root's measured size)
    bool fixedFont = false;  // the display's fixed font for every face (set on the machine by the caller)
    std::string input;       // an input script (tools/sui-window/InputScript.h), played on the window
    // A Window root in its own window (MacWindowElementShow.h): the host answers NO when asked
    // whether the window may close, and these globals change in turn after the script.
    bool refuseClose = false;
    std::vector<std::pair<std::string, std::string>> changes;  // name, literal of the language
    // Mirror the window on the X11 display and run until it is closed (the caller sets the
    // machine's display to "x11"; without a server the tool goes on headless).
    bool present = false;
    bool inspect = false;  // the element inspector docked to the right of the window
    // The element ids for which the host vetoes every text change (canElement:changeTextTo: NO)
    // and consumes every keystroke (handleKeystroke:inElement: YES).
    std::string vetoText, consumeKeys;
    bool Shows() const { return !png.empty() || !screenPng.empty() || layout || !input.empty() || present || inspect; }
};

struct MacMarkupResult {
    bool read = false;            // a root (or a resource file whose XML read)
    std::string output;           // the dump or the values
    std::vector<std::string> problems;  // each logged line, in order
    std::string error;            // why the tool could not run (a bad literal, a missing file)
};

MacMarkupResult RunMacMarkupTool(const MacMarkupOptions& options);
