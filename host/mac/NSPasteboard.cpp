/*
 * Keeps each machine's general pasteboard contents in a per-machine PasteboardOfMachine state,
 * while generalPasteboard hands out one shared object that reaches that state anew on each call.
 * Every method locks the state's mutex, so calls from several threads see a consistent list of
 * (type, text) pairs and a consistent change count.
 */
#include "host/mac/NSPasteboard.h"

#include <mutex>
#include <string>
#include <utility>

#include "host/mac/world.h"

const CFStringRef NSPasteboardTypeString = hostmac::ConstantString("public.utf8-plain-text");
// Both names are the same constant, so text put under either type is found under the other.
const CFStringRef NSStringPboardType = NSPasteboardTypeString;

// What the general pasteboard of one machine holds.
struct PasteboardOfMachine {
    std::mutex mutex;
    // Holds at most one pair per type, because setString replaces an existing type's text in
    // place; so types() keeps the order in which each type was first put.
    std::vector<std::pair<std::u16string, std::u16string>> items;  // type, text
    NSInteger changeCount = 0;
};

namespace {

PasteboardOfMachine& PasteboardStore() { return hostmac::CurrentMachine().State<PasteboardOfMachine>(); }

}  // namespace

NSPasteboard* NSPasteboard::generalPasteboard() {
    // Created once and never freed. It holds no contents itself, so this one object serves
    // whichever machine is current.
    static NSPasteboard* pasteboard = new NSPasteboard;
    return pasteboard;
}

NSInteger NSPasteboard::clearContents() {
    PasteboardOfMachine& store = PasteboardStore();
    std::lock_guard lock(store.mutex);
    store.items.clear();
    // Answers the new count: a fresh store counts 0, so its first clear answers 1. Only clearing
    // counts a change; setString does not.
    return ++store.changeCount;
}

NSInteger NSPasteboard::declareTypes(const std::vector<CFStringRef>& types, NSObject* owner) {
    (void)types;  // the types are taken as their data is put
    (void)owner;
    return clearContents();
}

bool NSPasteboard::setString(CFStringRef text, CFStringRef type) {
    // The failure switch is checked before locking, so an armed switch leaves the items untouched.
    if (!text || !type || hostmac::Injected("NSPasteboard setString")) return false;
    PasteboardOfMachine& store = PasteboardStore();
    std::lock_guard lock(store.mutex);
    for (auto& item : store.items) {
        if (item.first == type->Units()) {
            item.second = text->Units();
            return true;
        }
    }
    store.items.emplace_back(type->Units(), text->Units());
    return true;
}

NSString* NSPasteboard::stringForType(CFStringRef type) const {
    if (!type) return nullptr;
    PasteboardOfMachine& store = PasteboardStore();
    std::lock_guard lock(store.mutex);
    for (const auto& item : store.items) {
        if (item.first != type->Units()) continue;
        NSString* text = NSString::Make(item.second);
        // A new string on each call, autoreleased so the caller holds no reference of its own.
        text->autorelease();
        return text;
    }
    return nullptr;
}

std::vector<CFStringRef> NSPasteboard::types() const {
    PasteboardOfMachine& store = PasteboardStore();
    std::lock_guard lock(store.mutex);
    std::vector<CFStringRef> types;
    for (const auto& item : store.items) {
        NSString* type = NSString::Make(item.first);
        type->autorelease();
        types.push_back(type);
    }
    return types;
}

NSInteger NSPasteboard::changeCount() const {
    PasteboardOfMachine& store = PasteboardStore();
    std::lock_guard lock(store.mutex);
    return store.changeCount;
}
