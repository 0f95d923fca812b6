#pragma once
// The page controller of the router-password step (page 18, key "ValidateHotspotSettings"): shows
// the last entry, checks the password while it is typed and hands it into the waiting worker's
// record on Next.
#include "setup/engine/SetupUI.h"

class ValidateHotspotSettingsUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleNext() override;
    bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) override;
    bool HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) override;
};
