#pragma once
// Pop-ups of the wizard: questions and information drawn inside the wizard window over its dimmed
// frame, each a markup container hosted by the window's "PopupContainer" and run in a nested
// message loop until one of its buttons ends it with a result (1 Ok, 2 Cancel, 6 Yes, 7 No).
// A pop-up object is made by the operation that shows it and shown at most once.
#include <cstdint>

#include "sui/win/core/Panels.h"

class WinSetup;

class Popup : public Container {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    Popup();

    // Only a PopupContentHolder (or none) may be the parent.
    int SetParent(Element* parent) override;
    // Escape ends with 2 (Cancel).
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    // "Ok" ends with 1, "Cancel" with 2; the event goes no further.
    bool OnButtonClicked(Element* source) override;
    virtual void OnModalStart() {}
    virtual void OnModalEnd(int32_t) {}

    // Shows the pop-up in the window and returns its result when it has ended. A pop-up that could
    // not be shown (no open window, the window refused it, or it was shown before and never
    // started again) answers 2 (Cancel) at once, so a prompt that never appeared is never taken
    // as confirmed; an ended pop-up asked again answers its result.
    int32_t ShowModal(WinSetup* window);
    // Ends a shown pop-up with 1, 2, 6 or 7; other values are ignored.
    void EndModal(int32_t result);
    bool IsShown() const { return owner_ != nullptr; }
    int32_t GetResult() const { return result_; }
    // The markup file the content came from ("SetupCancelPrompt.sui"); empty for none.
    const WCHAR* GetMarkupFile() const { return markupFile_.c_str(); }

protected:
    // Loads the content from a markup file and remembers its name.
    bool LoadMarkup(const WCHAR* markupFile);

private:
    SuiString markupFile_;
    WinSetup* owner_ = nullptr;
    int32_t result_ = 1;
    bool started_ = false;
    bool endRequested_ = false;
};

// A pop-up whose content is the markup file given.
class SimplePopup : public Popup {
    SUI_DECLARE_ELEMENT_TYPE()

public:
    explicit SimplePopup(const WCHAR* markupFile);
    bool IsLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// "CustomerSupport.sui": the support site and the FAQ topics.
class CustomerSupportPopup : public Popup {
public:
    CustomerSupportPopup();
    bool OnButtonClicked(Element* source) override;
    // The FAQ topic of a button Id "LaunchHotspotFAQ_<topic>": the Id without its first 17
    // characters; empty for the prefix alone (or the prefix and one character).
    static SuiString FaqTopicOfId(const WCHAR* id);
    bool IsLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};

// "ErrorDetails.sui": a result code with what is known of the router and the connection; the
// details can be copied to the clipboard.
class ErrorDetailsPopup : public Popup {
public:
    explicit ErrorDetailsPopup(int32_t errorCode);
    bool OnButtonClicked(Element* source) override;
    bool OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) override;
    // The text of the visible rows of "DetailsGrid", one line each ending in CR LF.
    SuiString DetailsText();
    // Puts the details on the clipboard and, when that worked, says so in a message box.
    void CopyDetails();
    bool IsLoaded() const { return loaded_; }

private:
    bool loaded_ = false;
};
