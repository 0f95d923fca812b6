#pragma once
// The prepare step, the first of every run: it checks whether a newer setup program exists and,
// when there is one, downloads the archive into memory, checks the CRC-32 and the signature
// (SHA-256 with RSA, under the key the application gives) of those bytes, unpacks the same bytes
// into a new folder of an unguessable name in the held "<Temp>\Corvane" and hands the
// unpacked update on, with the digest of each of its files; the runner checks the files again and
// holds them, the run ends with S_E_UPDATE_DOWNLOADED and the UI starts the new program from
// there. Which program the update must hold and how its version is read is the platform's
// (UpdateProgram.h). A program started as an update skips the check, and without a signing key no
// update is looked for. Every failure of the update is logged and the run goes on with the running program;
// a cancel or back during the download ends the download.
#include <cstdint>
#include <memory>

#include "setup/engine/SetupUI.h"
#include "setup/engine/SetupWorker.h"
#include "setup/engine/UnpackedUpdate.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

// The controller of the prepare step's pages 0 and 1: only Cancel is offered while they show.
class PrepareSetupUI : public SetupUI {
public:
    using SetupUI::SetupUI;
    void RegisterPages() override;
    bool UpdatePage() override;
};

class PrepareSetupWorker : public SetupWorker {
public:
    explicit PrepareSetupWorker(SetupThread* thread) : SetupWorker(thread) {}

    // The prepare page, a second's pause, the check and, when an update is offered, the
    // downloading page and the download; always 0 (a failed update is only logged).
    int32_t Execute() override;
    // True when an update is offered (its address and CRC are kept).
    bool CheckForUpdate();
    // 0 when the update is unpacked (Update describes it), else a setup result code.
    int32_t DownloadAndExtract();
    std::shared_ptr<const UnpackedUpdate> Update() const override { return update_; }

private:
    std::shared_ptr<const UnpackedUpdate> update_;
    uint32_t expectedCrc_ = 0;
    Sxi::String downloadUrl_;
    Sxi::ByteArray trustedRoots_;
};

// Registers the prepare step's worker and controller in the step table.
void RegisterPrepareStep();
