#pragma once
// The page controller of the wiring step (pages 2 to 7, key "WiringInstructionsUI"). The worker
// waits in notification 4 for the whole walk through the detail pages: the controller moves between
// pages 3 to 7 itself and answers only when the user leaves (Next on page 2 or 7) or asks for the
// WAN cable details.
#include "setup/engine/SetupUI.h"

class WiringInstructionsUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleBack() override;
    bool HandleNext() override;
    bool HandleButtonClicked(const Sxi::String& elementId) override;

private:
    // The pending request's choice = choice, and the worker is released (nothing without one).
    void SetChoice(int32_t choice);
    bool WiredAddressFound() const;
};
