// Zip archives from outside, extracted on the simulated machine's disk: any bytes are read
// without harm, nothing is ever written outside the destination folder, and what an extraction
// keeps stays within its (here small) limits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sxi/core/Zip.h"

namespace {

namespace fs = std::filesystem;

using fuzzsupport::Check;

// Everything on the drive, as paths relative to it with '/'.
std::set<std::string> Listing(const fs::path& drive) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(drive))
        paths.insert(fs::relative(entry.path(), drive).generic_string());
    return paths;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static sim::ScopedMachine* machine = [] {
        std::freopen("/dev/null", "w", stdout);  // the "Unzip:" lines
        auto* made = new sim::ScopedMachine();
        Sxi::Zip::Extract("C:\\none.zip", "C:\\out");  // the machine lays out its folders on first use
        return made;
    }();
    fs::path drive = *(*machine)->disk().DriveFolder('C');
    fs::remove_all(drive / "out");
    std::ofstream(drive / "fuzz.zip", std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    std::set<std::string> before = Listing(drive);

    Sxi::ZipLimits limits;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    bool extracted = Sxi::Zip::Extract("C:\\fuzz.zip", "C:\\out\\dest", limits);

    for (const std::string& path : Listing(drive))
        Check(before.count(path) || path == "out" || path == "out/dest" || path.rfind("out/dest/", 0) == 0);
    // Whatever was extracted stays within the limits.
    if (extracted && fs::exists(drive / "out")) {
        uintmax_t total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(drive / "out"))
            if (entry.is_regular_file()) total += entry.file_size();
        Check(total <= static_cast<uintmax_t>(limits.maxTotalBytes));
    }
    return 0;
}
