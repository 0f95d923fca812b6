// Any bytes as the bundle's main menu ("MainMenu.xml"): a menu, or none with a reason; a menu read
// holds only items with a known action and submenus no deeper than the reader allows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/mac/Darwin/Source/Application/MainMenuXml.h"
#include "fuzz/FuzzCheck.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSMenu.h"
#include "host/mac/NSObject.h"
#include "host/sim/Machine.h"

using fuzzsupport::Check;

namespace {

// The depth of the deepest submenu under `menu` (0 for a menu without submenus).
int MainMenuFuzzDepth(NSMenu* menu) {
    int deepest = 0;
    for (NSMenuItem* item : menu->itemArray())
        if (NSMenu* submenu = item->submenu()) deepest = std::max(deepest, 1 + MainMenuFuzzDepth(submenu));
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::string error;
    NSMenu* menu = LoadMainMenuXml(std::string(reinterpret_cast<const char*>(data), size), error);
    Check((menu != nullptr) == error.empty());
    if (menu) {
        Check(MainMenuFuzzDepth(menu) <= 5);
        menu->release();
    }
    pool->drain();
    return 0;
}
