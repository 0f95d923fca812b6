#pragma once
// The page controller of the LAN step (page 22, key "ConfigureLan"): shows the worker's proposals
// for the Wi-Fi name, Wi-Fi key and administrator password, checks each while it is typed (one
// hint at a time; while one value is invalid the others cannot be edited) and hands the trimmed
// values into the waiting worker's record on Next.
#include "setup/engine/SetupUI.h"

class ConfigureLanUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleNext() override;
    bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) override;
    bool HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) override;

private:
    Sxi::String FieldText(const char* elementId) const;
};
