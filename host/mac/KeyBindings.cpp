// The key bindings of NSResponder's interpretKeyEvents: which message a key-down sends.
#include "host/mac/NSResponder.h"

#include "host/mac/NSEvent.h"

namespace {

// Characters that KeyBindingSend turns into messages rather than typing. The arrow keys and
// forward delete use the NSEvent function-key constants instead.
enum : UniChar {
    kKeyBindingEnter = 0x03,
    kKeyBindingTab = 0x09,
    kKeyBindingReturn = 0x0D,
    kKeyBindingEscape = 0x1B,
    kKeyBindingBackTab = 0x19,
    kKeyBindingDelete = 0x7F,
};

// Sends the message bound to one special character; false for characters that are typed.
bool KeyBindingSend(NSResponder* responder, UniChar c, NSUInteger flags) {
    bool shift = (flags & NSShiftKeyMask) != 0, command = (flags & NSCommandKeyMask) != 0;
    switch (c) {
    case kKeyBindingReturn:
    case kKeyBindingEnter: responder->insertNewline(); return true;
    // Shift turns Tab into a backtab, the same message that the separate back-tab character sends.
    case kKeyBindingTab: shift ? responder->insertBacktab() : responder->insertTab(); return true;
    case kKeyBindingBackTab: responder->insertBacktab(); return true;
    case kKeyBindingEscape: responder->cancelOperation(); return true;
    case kKeyBindingDelete: responder->deleteBackward(); return true;
    case NSDeleteFunctionKey: responder->deleteForward(); return true;
    case NSUpArrowFunctionKey: responder->moveUp(); return true;
    case NSDownArrowFunctionKey: responder->moveDown(); return true;
    case NSLeftArrowFunctionKey:
        // With Command, the left arrow goes to the start of the line, and Shift adds the
        // selection. For example, Command-Shift-Left sends
        // moveToBeginningOfLineAndModifySelection.
        if (command)
            shift ? responder->moveToBeginningOfLineAndModifySelection() : responder->moveToBeginningOfLine();
        else
            shift ? responder->moveLeftAndModifySelection() : responder->moveLeft();
        return true;
    case NSRightArrowFunctionKey:
        if (command)
            shift ? responder->moveToEndOfLineAndModifySelection() : responder->moveToEndOfLine();
        else
            shift ? responder->moveRightAndModifySelection() : responder->moveRight();
        return true;
    default: break;
    }
    // The other function keys and control characters type nothing.
    return (c >= 0xF700 && c <= 0xF8FF) || c < 0x20;
}

}  // namespace

void NSResponder::interpretKeyEvents(const std::vector<NSEvent*>& events) {
    for (NSEvent* event : events) {
        // NULL events, events that are not key-downs and events without characters are skipped.
        if (!event || event->type() != NSKeyDown || !event->characters()) continue;
        const std::u16string& units = event->characters()->Units();
        std::u16string typed;
        for (char16_t unit : units) {
            // Bound keys send their message immediately, while the typed units are collected and
            // inserted once after the loop. For example, "a", Tab, "b" sends insertTab first, then
            // insertText("ab").
            if (KeyBindingSend(this, unit, event->modifierFlags())) continue;
            typed.push_back(unit);
        }
        // A Command key that no key equivalent took types nothing.
        if (!typed.empty() && !(event->modifierFlags() & NSCommandKeyMask))
            insertText(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(typed.data()), typed.size()));
    }
}
