// The File Manager's volume parameters (PBHGetVolParmsSync).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "host/mac/Files.h"
#include "host/mac/world.h"

namespace {

// The device ids handed out: C strings that live as long as the program, as the system's do.
const char* KeptName(const std::string& name) {
    static std::mutex mutex;
    static auto* names = new std::set<std::string>;
    std::lock_guard lock(mutex);
    return names->insert(name).first->c_str();
}

}  // namespace

OSErr PBHGetVolParmsSync(HParmBlkPtr block) {
    if (!block) return paramErr;
    HIOParam& io = block->ioParam;
    if (auto status = hostmac::InjectedStatus("PBHGetVolParmsSync")) return io.ioResult = static_cast<OSErr>(*status);
    if (!io.ioBuffer || io.ioReqCount < 0) return io.ioResult = paramErr;
    auto volume = hostmac::Disk().Volume(io.ioVRefNum);
    if (!volume) return io.ioResult = nsvErr;
    GetVolParmsInfoBuffer parameters{};
    parameters.vMVersion = 4;
    parameters.vMDeviceID = const_cast<char*>(KeptName(volume->bsdName));
    size_t count = std::min(static_cast<size_t>(io.ioReqCount), sizeof parameters);
    std::memcpy(io.ioBuffer, &parameters, count);
    io.ioActCount = static_cast<SInt32>(count);
    return io.ioResult = noErr;
}
