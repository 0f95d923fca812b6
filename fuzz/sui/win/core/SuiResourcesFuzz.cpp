// Arbitrary resource files through the resource reader and publishing into a fresh global scope:
// nothing may crash or leak; a failed file publishes nothing.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/ElementResources.h"
#include "sui/win/core/ResourceParser.h"
#include "sui/win/core/SuiRuntime.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    if (size > (1 << 16)) return 0;
    Check(SuiInitialize(false));  // a fresh global scope and named-colour list for every input
    int coloursBefore = GetColorCount();
    {
        ResourceParser parser;
        bool parsed = parser.ParseBuffer(data, size);
        Check(parsed == !parser.HasError());
        ResourceScope* global = GetGlobalResourceScope();
        if (!parsed) {
            Check(GetColorCount() == coloursBefore);
            Check(!global || global->GetCount() == 0);
        }
    }
    SuiUninitialize();
    return 0;
}
