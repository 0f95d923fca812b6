// A network's icon files on Windows: "NetworkList\Icons" in the system folder holds each network's
// icon in four sizes ("{GUID}_16.bin" ...), its "StockIcons" subfolder the three stock icons
// ("house_16.bin" ...). Which icon a network shows is told by comparing checksums at size 16.
#include <atomic>
#include <optional>

#include "sxi/core/Crc32.h"
#include "sxi/core/net/Network.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Wow64FsRedirection.h"

namespace Sxi::Networking {

namespace {

constexpr int kSizes[] = {16, 24, 32, 48};
const char* const kStockNames[] = {"house", "office", "bench"};

String IconFolder() { return Path::Combine(FileSystem::SystemFolder(), String("NetworkList\\Icons")); }

String StockIconFile(int icon, int size) {
    return Path::Combine(IconFolder(), String::Format("StockIcons\\%1_%2.bin", String(kStockNames[icon - 1]), String::Number(size)));
}

String NetworkIconFile(const Guid& id, int size) {
    return Path::Combine(IconFolder(), String::Format("%1_%2.bin", id.ToString(1), String::Number(size)));
}

// The checksum of a stock icon at size 16, kept once known; a missing file gives 0 and is looked at
// again next time. Two threads filling an entry at once store the same value.
uint32_t StockChecksum(int icon) {
    static std::atomic<uint32_t> known[3] = {0, 0, 0};
    uint32_t value = known[icon - 1];
    if (value == 0) {
        String file = StockIconFile(icon, 16);
        value = File::Exists(file) ? Crc32::OfFile(file) : 0;
        known[icon - 1] = value;
    }
    return value;
}

// Puts one size of a network's icon into the state of `icon` (1..3 a stock icon, 4 none).
bool PutIcon(const Guid& id, int icon, int size) {
    String target = NetworkIconFile(id, size);
    if (icon == kNetworkIconNone) return !File::Exists(target) || FileSystem::DeleteFile(target);
    return FileSystem::CopyFile(StockIconFile(icon, size), target);
}

// Puts one size back as it was: its earlier bytes, or no file.
bool PutBack(const Guid& id, int size, const std::optional<ByteArray>& earlier) {
    String target = NetworkIconFile(id, size);
    if (!earlier) return !File::Exists(target) || FileSystem::DeleteFile(target);
    return File::WriteAll(target, *earlier);
}

}  // namespace

int Network::GetIcon() const {
    if (IsNull() || System::OsKind() < System::kOsWindowsVista) return 0;
    Wow64FsRedirectionGuard redirection;
    String own = NetworkIconFile(id_, 16);
    if (!File::Exists(own)) return kNetworkIconNone;
    uint32_t checksum = Crc32::OfFile(own);
    for (int icon = kNetworkIconHouse; icon <= kNetworkIconBench; ++icon)
        if (StockChecksum(icon) == checksum) return icon;
    return kNetworkIconOwn;
}

bool Network::SetIcon(int icon) {
    if (IsNull() || icon < kNetworkIconHouse || icon > kNetworkIconNone || System::OsKind() < System::kOsWindowsVista)
        return false;
    Wow64FsRedirectionGuard redirection;
    if (GetIcon() == icon) return true;
    // The network's own files are kept, so that a failure can put back exactly what was there
    // (an icon of its own cannot be made again from the stock icons).
    std::optional<ByteArray> earlier[std::size(kSizes)];
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        String file = NetworkIconFile(id_, kSizes[i]);
        if (File::Exists(file)) earlier[i] = File::ReadAll(file);
    }
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        if (PutIcon(id_, icon, kSizes[i])) continue;
        for (size_t back = i + 1; back-- > 0;) PutBack(id_, kSizes[back], earlier[back]);
        return false;
    }
    return true;
}

}  // namespace Sxi::Networking
