// An input is the text of a picture manifest in an output folder (the earlier run's, or whatever a
// person or another program left under its name). It never crashes, and every name it gives is a
// plain picture name of the folder, the first field of a whole line of the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "tools/setup-run/lib/PictureManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& name : setuprun::ParsePictureManifest(text)) {
        fuzzsupport::Check(setuprun::IsPlainPictureName(name));
        fuzzsupport::Check(name.find('\n') == std::string::npos && name.find('\t') == std::string::npos);
        bool found = false;
        for (const char* end : {"\t", "\n"})
            found = found || text.rfind(name + end, 0) == 0 || text.find("\n" + name + end) != std::string_view::npos;
        fuzzsupport::Check(found);
    }
    return 0;
}
