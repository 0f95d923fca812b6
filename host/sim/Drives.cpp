/*
 * Records a kind for each drive letter in a locked map, and attaches or detaches drives at run
 * time by pairing the disk's letter mapping with a DevicesChanged event. Letters are stored
 * upper-case, so either case reaches the same entry. The driveKinds scenario section fills the
 * same map from JSON.
 */
#include "host/sim/Drives.h"

#include <cctype>

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"
#include "host/sim/SystemEvents.h"

namespace sim {

namespace {

// Casts through unsigned char so that a letter with the high bit set is a valid argument to
// std::toupper.
char Upper(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

}  // namespace

DriveKind DriveKinds::Kind(char letter) const {
    std::lock_guard lock(mutex_);
    auto it = kinds_.find(Upper(letter));
    // A letter never set reads as Fixed, e.g. Kind('c') with nothing recorded for C.
    return it == kinds_.end() ? DriveKind::Fixed : it->second;
}

void DriveKinds::SetKind(char letter, DriveKind kind) {
    std::lock_guard lock(mutex_);
    kinds_[Upper(letter)] = kind;
}

void InsertDrive(Machine& machine, char letter, const std::filesystem::path& hostFolder, DriveKind kind) {
    // The kind is recorded and the letter mapped before the event is raised, so a listener of
    // DevicesChanged already sees the drive and its kind.
    machine.State<DriveKinds>().SetKind(letter, kind);
    machine.disk().MapDrive(letter, hostFolder);
    machine.State<SystemEvents>().Raise(SystemEvent::DevicesChanged);
}

void RemoveDrive(Machine& machine, char letter) {
    // The recorded kind stays; a later InsertDrive of the same letter overwrites it.
    machine.disk().UnmapDrive(letter);
    machine.State<SystemEvents>().Raise(SystemEvent::DevicesChanged);
}

namespace {

void LoadDriveKinds(Machine& machine, const nlohmann::json& section, const ScenarioContext&) {
    if (!section.is_object()) throw ScenarioError("driveKinds must be an object");
    static const std::map<std::string, DriveKind> names{{"fixed", DriveKind::Fixed},
                                                        {"removable", DriveKind::Removable},
                                                        {"cdrom", DriveKind::CdRom},
                                                        {"network", DriveKind::Network},
                                                        {"ramdisk", DriveKind::RamDisk}};
    for (auto& [letter, kind] : section.items()) {
        // Keys must be one letter of either case, e.g. "e" is accepted and stored as 'E', while
        // "EF" or "1" throws.
        if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
            throw ScenarioError("driveKinds: '" + letter + "' is not a drive letter");
        // A value that is not a string makes nlohmann's get throw its own type error, not
        // ScenarioError.
        auto it = names.find(kind.get<std::string>());
        if (it == names.end()) throw ScenarioError("driveKinds: unknown kind '" + kind.get<std::string>() + "'");
        machine.State<DriveKinds>().SetKind(letter[0], it->second);
    }
}

// Ties the section named driveKinds to LoadDriveKinds, ordered with SectionOrder::kDisk.
ScenarioSection driveKindsSection("driveKinds", &LoadDriveKinds, SectionOrder::kDisk);

}  // namespace

}  // namespace sim
