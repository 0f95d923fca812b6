// Logical drives and their kinds in the Windows stand-in.
#include "host/win/drives.h"

#include <string>

#include "host/sim/Drives.h"
#include "host/sim/Machine.h"
#include "host/win/inject.h"

using namespace hostwin;

// Sets one bit per mapped letter from A to Z, skipping anything else. With drives A and C mapped,
// the mask is 0x5.
DWORD GetLogicalDrives() {
    if (Injected("GetLogicalDrives")) return 0;
    DWORD mask = 0;
    for (char letter : sim::Machine::Current().disk().Drives())
        if (letter >= 'A' && letter <= 'Z') mask |= 1u << (letter - 'A');
    SetLastError(ERROR_SUCCESS);
    return mask;
}

UINT GetDriveTypeW(LPCWSTR rootPathName) {
    sim::Machine& machine = sim::Machine::Current();
    std::u16string root;
    if (rootPathName) {
        root = rootPathName;
    } else {
        // Widens each byte of the current directory to one unit and keeps the first three, so
        // "C:\work" becomes "C:\".
        for (char c : machine.CurrentDirectory()) root += static_cast<char16_t>(c);
        root = root.substr(0, 3);
    }
    // A drive root is a letter and a colon, optionally followed by one separator.
    bool isRoot = root.size() >= 2 && root.size() <= 3 && root[1] == u':' &&
                  ((root[0] >= u'A' && root[0] <= u'Z') || (root[0] >= u'a' && root[0] <= u'z')) &&
                  (root.size() == 2 || root[2] == u'\\' || root[2] == u'/');
    if (!isRoot) return DRIVE_NO_ROOT_DIR;
    // Turns a lowercase letter into uppercase by subtracting 0x20, so 'e' becomes 'E'.
    char letter = static_cast<char>(root[0] >= u'a' ? root[0] - 0x20 : root[0]);
    // A well-formed root whose letter the disk does not map still answers DRIVE_NO_ROOT_DIR.
    if (!machine.disk().DriveFolder(letter)) return DRIVE_NO_ROOT_DIR;
    switch (machine.State<sim::DriveKinds>().Kind(letter)) {
    case sim::DriveKind::Fixed: return DRIVE_FIXED;
    case sim::DriveKind::Removable: return DRIVE_REMOVABLE;
    case sim::DriveKind::CdRom: return DRIVE_CDROM;
    case sim::DriveKind::Network: return DRIVE_REMOTE;
    case sim::DriveKind::RamDisk: return DRIVE_RAMDISK;
    }
    // Reached only for a kind outside the listed cases.
    return DRIVE_UNKNOWN;
}
