// A file's bytes through the Windows framework string's decoding (byte-order marks, IsTextUnicode,
// the ANSI code page): nothing may crash, and a failed decoding leaves the string empty.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiStringSources.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false);
    (void)machine;
    (void)started;
    if (size > (1 << 16)) return 0;
    SuiString decoded;
    int encoding = 0;
    if (DecodeText(decoded, data, static_cast<int>(size), &encoding))
        Check(encoding == SuiString::kEncodingAnsi || encoding == SuiString::kEncodingUtf8 ||
              encoding == SuiString::kEncodingUtf16LE);
    else
        Check(decoded.IsEmpty());
    return 0;
}
