#pragma once
// The page controller of the finalize step (key "FinalizeSetup"; pages 23 FirmwareUpdatePage,
// 24 SuccessPage and 25 CreateAccountPage). The success page shows twice: first as the summary of
// the new settings, then as the wizard's closing page, which alone lets the wizard close.
#include "setup/engine/SetupUI.h"

class FinalizeSetupUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleNext() override;
    bool HandleClose(bool* accept) override;

private:
    bool firstShow_ = true;
};
