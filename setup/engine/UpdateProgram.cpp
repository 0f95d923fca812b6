#include "setup/engine/UpdateProgram.h"

#include <mutex>

#include "setup/engine/UnpackedUpdate.h"

namespace {

std::mutex& UpdateProgramMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const UnpackedUpdate>& UpdateProgramLastUnpacked() {
    static std::shared_ptr<const UnpackedUpdate> update;
    return update;
}

}  // namespace

UpdateProgram WindowsUpdateProgram() {
    UpdateProgram program;
    program.program = Sxi::String("Setup.exe");
    program.requiredFiles.Append(program.program);
    program.versionOf = &Sxi::Version::FileVersion;
    program.runningVersion = &Sxi::Version::OfExecutable;
    return program;
}

UpdateProgram MacUpdateProgram() {
    UpdateProgram program;
    program.program = Sxi::String("Setup.app");
    // The relaunch starts MacOS/Setup; the next installation runs the Daemon files as root.
    for (const char* file : {"Setup.app/Contents/MacOS/Setup", "Setup.app/Contents/Info.plist",
                             "Setup.app/Contents/Daemon/SetupDaemon", "Setup.app/Contents/Daemon/InstallTool",
                             "Setup.app/Contents/Daemon/daemoninstaller.sh"})
        program.requiredFiles.Append(Sxi::String(file));
    program.versionOf = &Sxi::Version::FileVersion;
    program.runningVersion = &Sxi::Version::OfExecutable;
    return program;
}

UpdateProgram PlatformUpdateProgram() {
#if SXI_PLATFORM_MAC
    return MacUpdateProgram();
#else
    return WindowsUpdateProgram();
#endif
}

std::shared_ptr<const UnpackedUpdate> UnpackedUpdateIn(const Sxi::String& folder) {
    std::lock_guard lock(UpdateProgramMutex());
    const std::shared_ptr<const UnpackedUpdate>& update = UpdateProgramLastUnpacked();
    if (!update || folder.IsEmpty() || update->Folder() != folder) return nullptr;
    return update;
}

void RememberUnpackedUpdate(std::shared_ptr<const UnpackedUpdate> update) {
    // Its files and digests only: the folder is held by the run, which lets go of it at the
    // relaunch; a record kept for the rest of the process must not hold it longer.
    if (update && update->HeldFolder().IsHeld())
        update = std::make_shared<UnpackedUpdate>(update->Folder(), update->Files());
    std::lock_guard lock(UpdateProgramMutex());
    UpdateProgramLastUnpacked() = std::move(update);
}
