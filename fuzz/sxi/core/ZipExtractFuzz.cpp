// Zip archives from outside, extracted from memory (as the update unpacks the bytes it verified)
// on the simulated machine's disk: any bytes are read without harm, nothing is ever written
// outside the destination folder, and what an extraction keeps stays within its (here small)
// limits and is listed with the digest of its bytes.
//
// The destination lies on a drive of its own. A name cannot leave its drive (a drive letter, a
// share or a leading separator is refused, and ".." stops at the drive's root), so that small
// drive is everything the extraction can touch, and the check lists it alone.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/sim/Machine.h"
#include "sxi/core/Hash.h"
#include "sxi/core/Zip.h"

namespace {

namespace fs = std::filesystem;

using fuzzsupport::Check;

// Everything on the drive, as paths relative to it with '/'.
std::set<std::string> Listing(const fs::path& drive) {
    const size_t prefix = drive.string().size() + 1;
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(drive)) paths.insert(entry.path().string().substr(prefix));
    return paths;
}

std::string ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    static sim::ScopedMachine* machine = [] {
        auto* made = new sim::ScopedMachine();
        (*made)->disk().MapDrive('F', "fuzz-drive");
        std::ofstream(*(*made)->disk().DriveFolder('F') / "kept.txt") << "kept";
        return made;
    }();
    const fs::path drive = *(*machine)->disk().DriveFolder('F');
    fs::remove_all(drive / "out");
    const std::set<std::string> before = Listing(drive);

    Sxi::ZipLimits limits;
    limits.maxEntries = 64;
    limits.maxEntryBytes = 1 << 20;
    limits.maxTotalBytes = 4 << 20;
    Sxi::Array<Sxi::ZipExtractedFile> written;
    const bool extracted = Sxi::Zip::ExtractFromMemory(Sxi::ByteArray(data, static_cast<int32_t>(size)),
                                                       "F:\\out\\dest", limits, &written);

    for (const std::string& path : Listing(drive))
        Check(before.count(path) || path == "out" || path == "out/dest" || path.rfind("out/dest/", 0) == 0);
    Check(ReadHost(drive / "kept.txt") == "kept");
    Check(extracted || written.IsEmpty());
    // Whatever was extracted stays within the limits, and each file listed holds what its digest says.
    if (extracted && fs::exists(drive / "out")) {
        uintmax_t total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(drive / "out"))
            if (entry.is_regular_file()) total += entry.file_size();
        Check(total <= static_cast<uintmax_t>(limits.maxTotalBytes));
        for (const Sxi::ZipExtractedFile& file : written) {
            const Sxi::ByteArray path = file.path.ToUtf8(Sxi::EncodeFlag::NoTerminator);
            const sim::ResolvedPath where = (*machine)->disk().Resolve(
                std::string(reinterpret_cast<const char*>(path.Data()), static_cast<size_t>(path.Size())));
            Check(static_cast<bool>(where));
            const std::string bytes = ReadHost(where.host);
            Check(Sxi::Crypto::Sha256OfBytes(bytes.data(), static_cast<int32_t>(bytes.size())) == file.sha256);
        }
    }
    return 0;
}
