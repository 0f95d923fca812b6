#pragma once
// Kinds of the simulated machine's drives (fixed disk, removable stick, optical disc, network
// share, RAM disk), and drives that arrive or leave while programs run. The drive letters and
// their folders are the disk's (host/sim/Disk.h); this adds what kind each one is.
//
// Attach it with machine.State<sim::DriveKinds>(). Scenario section "driveKinds":
// {"E": "removable" | "fixed" | "cdrom" | "network" | "ramdisk"}.
#include <filesystem>
#include <map>
#include <mutex>

namespace sim {

class Machine;

enum class DriveKind { Fixed, Removable, CdRom, Network, RamDisk };

class DriveKinds {
public:
    // The kind of a drive letter (either case); a drive without a recorded kind is fixed.
    DriveKind Kind(char letter) const;
    void SetKind(char letter, DriveKind kind);

private:
    mutable std::mutex mutex_;
    std::map<char, DriveKind> kinds_;  // upper-case letters
};

// A drive arrives (a stick is plugged in, a share is connected): the letter maps to the host
// folder (created when missing; relative to the machine's root), gets its kind, and
// DevicesChanged is announced.
void InsertDrive(Machine& machine, char letter, const std::filesystem::path& hostFolder,
                 DriveKind kind = DriveKind::Removable);
// The drive leaves: its letter is unmapped and DevicesChanged is announced.
void RemoveDrive(Machine& machine, char letter);

}  // namespace sim
