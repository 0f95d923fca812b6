// Arbitrary bytes as the CF_HDROP block of a data object from elsewhere, read with
// GetFileListFromDataObject: nothing is read outside the block, a block it accepts gives names
// without terminators inside them, and the same block read as text stays inside it too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/win/core/DataObjects.h"
#include "tests/support/ForeignDataObject.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    if (size > (1 << 16)) return 0;
    testsupport::ForeignDataObject object(std::vector<unsigned char>(data, data + size));
    StringList names;
    if (GetFileListFromDataObject(&object, names)) {
        size_t total = 0;
        for (int i = 0; i < names.GetCount(); ++i) {
            const SuiString& name = *names.GetAt(i);
            Check(name.GetLength() > 0);
            for (int k = 0; k < name.GetLength(); ++k) Check(name.GetAt(k) != 0);
            total += (static_cast<size_t>(name.GetLength()) + 1) * sizeof(WCHAR);
        }
        Check(total <= size);
    } else {
        Check(names.GetCount() == 0);
    }
    SuiString text;
    if (GetTextFromDataObject(&object, CF_UNICODETEXT, text)) Check(static_cast<size_t>(text.GetLength()) * 2 <= size);
    GetTextFromDataObject(&object, CF_TEXT, text);
    return 0;
}
