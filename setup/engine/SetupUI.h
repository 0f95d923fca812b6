#pragma once
// A page controller: the UI-thread half of one step. It registers the pages of its step, sets the
// buttons when one of its pages is shown, reacts to the user's events on its pages and answers the
// setup thread's notifications. Setup asks the current step's controller first and DefaultSetupUI
// second, so a step controller overrides only what it needs; every handler answers true when it
// handled the event.
#include <cstdint>

#include "sxi/core/String.h"

class Setup;

class SetupUI {
public:
    explicit SetupUI(Setup* setup) : setup_(setup) {}
    virtual ~SetupUI() = default;
    SetupUI(const SetupUI&) = delete;
    SetupUI& operator=(const SetupUI&) = delete;

    // Calls Setup::AssociatePage(own key, page) for each page of the step.
    virtual void RegisterPages() = 0;
    // A notification of the setup thread (code and its data record, valid until the controller
    // completes it with Setup::CompleteNotification).
    virtual bool HandleNotification(int32_t code, void* data);
    // After a page change.
    virtual bool UpdatePage();
    virtual bool HandleBack();
    virtual bool HandleNext();
    // Sets *accept when the window may close.
    virtual bool HandleClose(bool* accept);
    virtual bool HandleButtonClicked(const Sxi::String& elementId);
    virtual bool HandleCheckBoxChecked(const Sxi::String& elementId, bool checked);
    virtual bool HandleTextChanged(const Sxi::String& elementId, const Sxi::String& text);
    virtual bool HandleFocusChanged(const Sxi::String& elementId, bool gotFocus);

protected:
    Setup* setup_;
};

// The controller of everything that belongs to no step: the licence, error, cancelling and the two
// start-up refusal pages, the documents and support links, the general notifications (current step,
// page requests, stress runs, end of run, progress) and the end of the wizard. Key "Default".
class DefaultSetupUI : public SetupUI {
public:
    using SetupUI::SetupUI;

    void RegisterPages() override {}
    bool HandleNotification(int32_t code, void* data) override;
    bool UpdatePage() override;
    bool HandleBack() override;
    bool HandleNext() override;
    bool HandleClose(bool* accept) override;
    bool HandleButtonClicked(const Sxi::String& elementId) override;
    bool HandleCheckBoxChecked(const Sxi::String& elementId, bool checked) override;
};
