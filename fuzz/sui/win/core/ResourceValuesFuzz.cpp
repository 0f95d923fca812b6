// Arbitrary text through the framework's readers of markup values that name or carry resources:
// registry value paths, Base64 bitmap data and Defaults base lists. Nothing may crash; a parsed
// value path has a root and parts no longer than the text; Base64 gives at most 3 bytes for every
// 4 characters of the alphabet.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ElementResources.h"
#include "sui/win/core/Registry.h"
#include "sui/win/core/SuiRuntime.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool started = SuiInitialize(false);
    (void)machine;
    (void)started;
    if (size > (1 << 16)) return 0;

    // The bytes as UTF-16 units (any odd byte dropped), cut at the first NUL.
    std::u16string text(size / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(WCHAR));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    const WCHAR* input = text.c_str();
    int length = TextLength(input);

    HKEY root = nullptr;
    SuiString key, value;
    if (ParseRegistryValuePath(input, root, key, value)) {
        Check(root != nullptr);
        Check(key.GetLength() + value.GetLength() <= length);
        Check(LookupRegistryRootName(input) == root || FindChar(input, u'\\') >= 0);
    } else {
        Check(root == nullptr && key.IsEmpty() && value.IsEmpty());
    }

    std::vector<uint8_t> bytes(static_cast<size_t>(length) + 1);
    int decoded = DecodeBase64Skipping(input, bytes.data(), length);
    int alphabet = 0;
    for (int i = 0; i < length; ++i) {
        WCHAR c = input[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/')
            ++alphabet;
    }
    Check(decoded == alphabet * 6 / 8);

    BitmapElementResource bitmap;
    Check(bitmap.SetProperty(u"Base64Data", input) == kSuiOk);
    Check(bitmap.GetBitmap().GetDataSize() == decoded);

    DefaultsElementResource defaults;
    if (defaults.SetProperty(u"Base", input) == kSuiOk) {
        int separators = 0;
        for (int i = 0; i < length; ++i) separators += input[i] == u',';
        // An empty list names no base; otherwise every name between separators is one.
        Check(defaults.GetBases().GetCount() == (length == 0 ? 0 : separators + 1));
    }
    return 0;
}
