#pragma once
// The screen gallery stepped through from end to end: every state of every item of the bundle's
// "ShowAll.xml", in document order, each pictured once it is laid out. A pop-up state is pictured
// from inside its sheet's modal loop, which the step then ends, so no state waits for a person.
// The pictures are named "NNN-ITEM-STATE.png" (NNN from 001; any unit of a name other than a
// letter, a digit, ".", "-" or "_" becomes "_", so a name cannot leave the folder).
#include <functional>
#include <string>
#include <vector>

class NSWindow;

// Writes the picture of a state: the wizard's window, and the sheet's panel over it when the state
// shows a pop-up (null otherwise); false when the file could not be written.
using ShowAllPngWriter = std::function<bool(NSWindow* wizard, NSWindow* sheet, const std::string& path)>;

struct ShowAllGalleryRun {
    int states = 0;                    // the states shown
    std::vector<std::string> written;  // the files written, in order
    std::vector<std::string> failed;   // the files the writer refused
    // The pop-up states whose sheet cuts some of its content off (an element reaching out of the
    // element that holds it), each as its picture's path and the first such element.
    std::vector<std::string> clipped;
    // The pop-up states that show a value their description left out (a shown text "undefined",
    // what a binding that names no value gives), each as its picture's path and the element.
    std::vector<std::string> undefinedValues;
    // The texts that do not fit their place in any state (a page's or a pop-up's): a text whose
    // lines break inside a word, a button whose caption wraps inside it; each as its picture's path,
    // the element and the place ("...RESPO|NDING...").
    std::vector<std::string> textsThatDoNotFit;
};

// The pseudo-localization mode of a factor: "1" or "none" 0, "random" 1, "1.5" 3, "2" 4, "3" 5
// (a trailing ".0" allowed); -1 for any other text.
int ShowAllPseudoModeForFactor(const std::string& factor);

// Runs the gallery on the main thread; false with `error` when the description cannot be found or
// read (a state whose picture could not be written is listed in run.failed, and the run goes on).
bool RunScreenGallery(const std::string& outDir, int pseudoMode, const ShowAllPngWriter& writer, ShowAllGalleryRun& run,
                      std::string& error);
