#pragma once
// The input scripts of sui-window and sui-mac-window (library input_script): one step a line,
// played through the machine's input stream.
//   move X Y      the pointer to a screen point
//   click X Y     move there, press and release the left button
//   key NAME      press and release a key: TAB, ENTER, ESCAPE, SPACE, BACKSPACE, DELETE, LEFT,
//                 RIGHT, UP, DOWN, HOME, END, F1..F12, KEYPAD_ENTER (the keypad's Enter, not
//                 Return), a letter or a digit; "+"-joined SHIFT, CTRL,
//                 ALT and CMD (the Mac's Command, the Windows key) hold modifiers (key SHIFT+TAB)
//   type "TEXT"   the text typed as Unicode (\" and \\ inside)
//   hold KEY MS   press the key (as for key) and hold it MS milliseconds while the keyboard repeats it
// Steps by name, found in the window when the step's turn comes: on Windows the accessible name
// (the name as read, an access key's "&" left out); on the Mac an element's Id, else its shown text:
//   click "NAME"          click the element's centre (refused when unavailable or covered)
//   move "NAME"           the pointer to the element's centre, as click finds it
//   type "NAME" "TEXT"    give the element the focus, then type the text
//   expect "NAME"         an element of that name must be there
//   drag "FROM" "TO"      press on one element, move in steps to the other, release there
//   choose "NAME" "TEXT"  the Mac only: choose the drop-down item or list row of that text
//   wait MS       the simulated clock moves on
//   png FILE      the window written as PNG once everything before it was handled
//   screen FILE   the same for the whole simulated screen (pop-ups and tooltips included)
// Blank lines and lines starting with "#" are skipped.
#include <cstdint>
#include <string>
#include <vector>

namespace suiwindow {

struct ScriptStep {
    enum class Kind { Move, Click, Key, Type, Wait, Png, ScreenPng, ClickNamed, MoveNamed, TypeNamed, Expect, Drag, Hold, Choose };
    Kind kind = Kind::Wait;
    int32_t x = 0, y = 0;
    std::vector<int> modifiers;  // virtual keys held around `key`
    int key = 0;
    std::u16string text;
    uint64_t milliseconds = 0;
    std::string path;
    std::u16string name;    // the element of a named step
    std::u16string target;  // the element a drag ends on
    int line = 0;
};

// False with "line N: what is wrong" in `error` at the first malformed line.
bool ParseInputScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error);

}  // namespace suiwindow
