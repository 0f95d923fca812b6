#pragma once
// The page controller of the WAN step (key "ConfigureWan"): page 19 (the WAN cable), page 20 (no
// internet behind the router: what to check, or skip) and page 21 (the ISP's PPPoE credentials,
// checked while they are typed, or skipped). It hands the user's answers into the waiting worker's
// record before it releases the worker.
#include "setup/engine/SetupUI.h"

class ConfigureWanUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleNext() override;
    bool HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) override;
    bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) override;
    bool HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) override;

private:
    bool BackAllowed() const;
};
