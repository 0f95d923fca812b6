// Modal sessions and sheets: a nested run loop in the modal panel mode for one window, and windows
// attached to others as their sheets.
#include "host/mac/NSApplication.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "host/mac/NSWindow.h"
#include "host/mac/world.h"

namespace {

// The sheets of one machine: each attached sheet with its parent and end handler.
struct SheetTable {
    struct Attached {
        NSWindow* sheet;   // retained
        NSWindow* parent;  // retained
        NSApplication::SheetEndHandler didEnd;
    };
    std::vector<Attached> attached;
    int refused = 0;
    ~SheetTable() {
        for (Attached& entry : attached) {
            entry.sheet->release();
            entry.parent->release();
        }
    }
};

SheetTable& Sheets() { return hostmac::CurrentMachine().State<SheetTable>(); }

}  // namespace

NSInteger NSApplication::runModalForWindow(NSWindow* window) {
    if (!window) return NSRunAbortedResponse;
    window->retain();
    modal_.push_back(ModalSession{window});
    size_t depth = modal_.size();
    if (!window->isVisible()) window->orderFront();
    window->makeKeyWindow();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    {
        hostmac::ScopedRunLoopMode session(NSModalPanelRunLoopMode);
        while (!modal_[depth - 1].stopped) loop->runModeBeforeDate(NSModalPanelRunLoopMode, 1e10);
    }
    NSInteger code = modal_[depth - 1].code;
    modal_.erase(modal_.begin() + static_cast<std::ptrdiff_t>(depth - 1));
    window->release();
    return code;
}

void NSApplication::stopModalWithCode(NSInteger code) {
    // The innermost session still running ends; its loop notices on its next turn.
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
        if (it->stopped) continue;
        it->stopped = true;
        it->code = code;
        CFRunLoopWakeUp(CFRunLoopGetCurrent());
        return;
    }
}

void NSApplication::stopModal() { stopModalWithCode(NSRunStoppedResponse); }
void NSApplication::abortModal() { stopModalWithCode(NSRunAbortedResponse); }

void NSApplication::beginSheet(NSWindow* sheet, NSWindow* parent, SheetEndHandler didEnd) {
    if (!sheet || !parent || sheet == parent) return;
    SheetTable& table = Sheets();
    for (const SheetTable::Attached& entry : table.attached)
        if (entry.sheet == sheet || entry.parent == parent) return;  // one sheet per window, once
    sheet->retain();
    parent->retain();
    table.attached.push_back({sheet, parent, std::move(didEnd)});
    // Centred under the top of the parent's content.
    NSRect content = parent->contentRectForFrameRect(parent->frame());
    NSRect frame = sheet->frame();
    sheet->setFrameOrigin(NSMakePoint(content.origin.x + (content.size.width - frame.size.width) / 2,
                                      NSMaxY(content) - frame.size.height));
    if (sheet->level() < parent->level()) sheet->setLevel(parent->level());
    sheet->makeKeyAndOrderFront();
}

void NSApplication::endSheet(NSWindow* sheet, NSInteger returnCode) {
    SheetTable& table = Sheets();
    auto it = std::find_if(table.attached.begin(), table.attached.end(), [&](const auto& entry) { return entry.sheet == sheet; });
    if (it == table.attached.end()) return;
    SheetTable::Attached entry = std::move(*it);
    table.attached.erase(it);
    if (entry.didEnd) entry.didEnd(sheet, returnCode);
    entry.sheet->release();
    entry.parent->release();
}

NSWindow* NSWindowAttachedSheet(const NSWindow* window) {
    for (const SheetTable::Attached& entry : Sheets().attached)
        if (entry.parent == window) return entry.sheet;
    return nullptr;
}

NSWindow* NSWindowSheetParent(const NSWindow* window) {
    for (const SheetTable::Attached& entry : Sheets().attached)
        if (entry.sheet == window) return entry.parent;
    return nullptr;
}

namespace hostmac {

bool AcceptsInput(NSWindow* window) {
    if (!window) return true;
    // A window with a sheet takes nothing until the sheet ends.
    for (const SheetTable::Attached& entry : Sheets().attached)
        if (entry.parent == window && entry.sheet->isVisible()) return false;
    NSWindow* modal = NSApplication::sharedApplication()->modalWindow();
    return !modal || modal == window;
}

void NoteRefusedEvent() { ++Sheets().refused; }
int RefusedEvents() { return Sheets().refused; }

}  // namespace hostmac
