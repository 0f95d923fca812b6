#pragma once
// The page controller of the connect-to-router step (pages 8 to 17, key "ConnectToHotspotUI"): it
// answers the worker's notifications 5 to 8 and its problem pages, sets the buttons of each page,
// checks the network name and key typed on page 14 while they are typed, and hands the user's
// answers into the waiting worker's record before it releases the worker.
#include "setup/engine/SetupUI.h"

class ConnectToHotspotUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override;
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleNext() override;
    bool HandleButtonClicked(const Sxi::String& elementId) override;
    bool HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) override;
    bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text) override;
    bool HandleFocusChanged(const Sxi::String& elementId, bool gotFocus) override;

private:
    // Back is offered unless an earlier pass of the run found the router configured.
    bool BackAllowed() const;
    // The text of an edit field of page 14 without surrounding blanks: the pages check, and the
    // worker gets, exactly that.
    Sxi::String FieldText(const char* elementId) const;
};
