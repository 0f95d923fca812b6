/*
 * Builds an application main menu from an XML description. LoadMainMenuXml parses the text and
 * requires a <menu> root. FillMainMenu then walks the children recursively: <separator> becomes a
 * separator, <item> becomes a menu item, and a <menu> inside an item becomes that item's submenu.
 * Each item's action name goes through a fixed table to a selector, and its key, tag and modifiers
 * come from attributes. An unexpected element, an unknown action, a non-numeric tag, an unknown
 * modifier word or nesting past the depth limit stops the build: a message goes into error and
 * null is returned.
 */
#include "apps/mac/Darwin/Source/Application/MainMenuXml.h"

#include <cstdlib>

#include "host/mac/CFData.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSError.h"
#include "host/mac/NSEvent.h"
#include "host/mac/NSMenu.h"
#include "host/mac/NSXMLDocument.h"

namespace {

// Pairs an action name as written in the XML with the selector the menu item is given.
struct MainMenuAction {
    const char* name;
    SEL action;
};

// The application actions map to their selectors. The five edit names are accepted with a null
// selector. Any other non-empty name sets known to false: "paste:" gives null with known true,
// while "undo:" gives null with known false.
SEL MainMenuSelector(const std::string& name, bool& known) {
    static const MainMenuAction kActions[] = {
        {"terminate:", sel(&NSApplication::terminateAction)},
        {"hide:", sel(&NSApplication::hide)},
        {"hideOtherApplications:", sel(&NSApplication::hideOtherApplications)},
        {"unhideAllApplications:", sel(&NSApplication::unhideAllApplications)},
        {"orderFrontStandardAboutPanel:", sel(&NSApplication::orderFrontStandardAboutPanel)},
        {"orderFrontCharacterPalette:", sel(&NSApplication::orderFrontCharacterPalette)},
    };
    known = true;
    for (const MainMenuAction& entry : kActions)
        if (name == entry.name) return entry.action;
    static const char* const kEditActions[] = {"cut:", "copy:", "paste:", "delete:", "selectAll:"};
    for (const char* edit : kEditActions)
        if (name == edit) return nullptr;
    // An item without an action attribute reads as an empty name, which is accepted and gets no
    // selector.
    known = name.empty();
    return nullptr;
}

// Returns the first attribute with that name. A missing attribute and an empty one both give an
// empty string, so callers treat them the same.
std::string MainMenuAttribute(const NSXMLNode* node, const char* name) {
    for (const NSXMLNode* attribute : node->Attributes())
        if (attribute->Name() == name) return attribute->Text();
    return std::string();
}

// Splits on single spaces and ORs one mask per word, so "command shift" yields command plus shift.
// An unknown word clears ok but the scan goes on. The empty words that doubled spaces produce are
// ignored.
NSUInteger MainMenuModifiers(const std::string& text, bool& ok) {
    NSUInteger mask = 0;
    size_t start = 0;
    ok = true;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (word == "command") mask |= NSCommandKeyMask;
        else if (word == "option") mask |= NSAlternateKeyMask;
        else if (word == "shift") mask |= NSShiftKeyMask;
        else if (word == "control") mask |= NSControlKeyMask;
        else if (!word.empty()) ok = false;
        start = end + 1;
    }
    return mask;
}

// The root is depth 0 and anything past depth 4 fails, so the root plus four nested submenu levels
// are allowed. Text and comment nodes are skipped.
bool FillMainMenu(NSMenu* menu, const NSXMLNode* element, int depth, std::string& error) {
    if (depth > 4) {
        error = "menus nest too deeply";
        return false;
    }
    for (const NSXMLNode* child : element->Children()) {
        if (child->kind() != NSXMLElementKind) continue;
        if (child->Name() == "separator") {
            menu->addItem(NSMenuItem::separatorItem());
            continue;
        }
        if (child->Name() != "item") {
            error = "unexpected <" + child->Name() + "> in a menu";
            return false;
        }
        const std::string title = MainMenuAttribute(child, "title");
        bool known = false;
        SEL action = MainMenuSelector(MainMenuAttribute(child, "action"), known);
        if (!known) {
            error = "item '" + title + "': unknown action '" + MainMenuAttribute(child, "action") + "'";
            return false;
        }
        CFStringRef titleText = hostmac::MakeString(title);
        CFStringRef key = hostmac::MakeString(MainMenuAttribute(child, "key"));
        // The item is added before its tag and modifiers are checked. A later failure leaves it in
        // the menu, which LoadMainMenuXml then releases whole.
        NSMenuItem* item = menu->addItemWithTitle(titleText, action, key);
        CFRelease(titleText);
        CFRelease(key);
        if (const std::string tag = MainMenuAttribute(child, "tag"); !tag.empty()) {
            char* end = nullptr;
            // The whole tag must be a base-10 number: "-3" passes, "12a" fails on the trailing
            // character.
            const long value = std::strtol(tag.c_str(), &end, 10);
            if (*end != '\0') {
                error = "item '" + title + "': the tag '" + tag + "' is no number";
                return false;
            }
            item->setTag(value);
        }
        if (const std::string modifiers = MainMenuAttribute(child, "modifiers"); !modifiers.empty()) {
            bool ok = false;
            // The mask is set before ok is checked. A bad word still aborts the build, so the
            // half-set item is never used.
            item->setKeyEquivalentModifierMask(MainMenuModifiers(modifiers, ok));
            if (!ok) {
                error = "item '" + title + "': unknown modifiers '" + modifiers + "'";
                return false;
            }
        }
        for (const NSXMLNode* inner : child->Children()) {
            if (inner->kind() != NSXMLElementKind) continue;
            if (inner->Name() != "menu") {
                error = "item '" + title + "' holds <" + inner->Name() + ">";
                return false;
            }
            CFStringRef menuTitle = hostmac::MakeString(MainMenuAttribute(inner, "title"));
            NSMenu* submenu = new NSMenu(menuTitle);
            CFRelease(menuTitle);
            item->setSubmenu(submenu);
            submenu->release();
            // The submenu is filled only after it is attached, so an error inside it leaves it
            // attached and ends the whole build.
            if (!FillMainMenu(submenu, inner, depth + 1, error)) return false;
        }
    }
    return true;
}

}  // namespace

NSMenu* LoadMainMenuXml(const std::string& xml, std::string& error) {
    // The XML bytes are copied into a CFData for the parser, and that data is released as soon as
    // the document exists.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml.data()), static_cast<CFIndex>(xml.size()));
    NSError* parseError = nullptr;
    NSXMLDocument* document = NSXMLDocument::initWithData(data, NSXMLNodeOptionsNone, &parseError);
    CFRelease(data);
    if (!document) {
        // Uses the parser's own error text when it gives one, else a generic message.
        error = parseError ? hostmac::Utf8(parseError->description()) : "not XML";
        return nullptr;
    }
    NSXMLElement* root = document->rootElement();
    NSMenu* menu = nullptr;
    if (!root || root->Name() != "menu") {
        error = "the root is not a <menu>";
    } else {
        CFStringRef title = hostmac::MakeString(MainMenuAttribute(root, "title"));
        menu = new NSMenu(title);
        CFRelease(title);
        // A failed fill releases the partial menu. On success the caller receives the one
        // reference from new.
        if (!FillMainMenu(menu, root, 0, error)) {
            menu->release();
            menu = nullptr;
        }
    }
    // The document is released on every path, since the menu holds none of its nodes.
    document->release();
    return menu;
}
