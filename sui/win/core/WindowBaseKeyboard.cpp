// Focus and keyboard navigation of the window host: the focused element and its memory across
// deactivation, the message-loop filter (SuiIsDialogMessage), Tab order, the default and cancel
// buttons, access keys and accelerators.
#include "host/win/user.focus.h"
#include <cstdint>
#include <vector>

#include "host/win/resources.h"
#include "host/win/user.input.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/core/WindowBase.h"

namespace {

// An accelerator-table resource of the module the identifier names: 8-byte entries (flags, key,
// command, padding), the last one flagged 0x80.
HACCEL LoadAcceleratorTableFromIdentifier(const WCHAR* identifier) {
    // Gives no table for an empty identifier, for one naming no module or resource, or for a
    // resource that cannot be found or locked.
    if (!identifier || !*identifier) return nullptr;
    ResourceReference reference(identifier);
    if (!reference.IsValid() || !reference.HasResourceName() || !reference.GetModule()) return nullptr;
    HMODULE module = reference.GetModule();
    HRSRC found = FindResourceW(module, reference.GetResourceName().c_str(), RT_ACCELERATOR);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    DWORD size = found ? SizeofResource(module, found) : 0;
    if (!bytes) return nullptr;
    std::vector<ACCEL> entries;
    // Bytes 0, 2–3 and 4–5 of each entry give the flags, key and command, little-endian, and byte
    // 1 is skipped. A trailing piece under 8 bytes is ignored, so a 20-byte resource yields at
    // most 2 entries.
    for (DWORD offset = 0; offset + 8 <= size; offset += 8) {
        const uint8_t* entry = bytes + offset;
        entries.push_back(ACCEL{static_cast<BYTE>(entry[0] & 0x7F), static_cast<WORD>(entry[2] | entry[3] << 8),
                                static_cast<WORD>(entry[4] | entry[5] << 8)});
        // The flagged entry is kept, with its 0x80 bit masked off above, and it ends the table, so
        // 24 bytes flagged on the second entry give 2 accelerators.
        if (entry[0] & 0x80) break;
    }
    return entries.empty() ? nullptr : CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

}  // namespace

namespace {
// F6 moves the focus back to where the window starts it.
constexpr int kKeyF6 = 0x75;
}  // namespace

// ---- Focus ------------------------------------------------------------------------------------

void WindowBase::SetFocusedElement(Element* element) {
    if (element && !element->CanInteract()) return;
    HWND hwnd = GetHwnd();
    HWND own = element ? element->GetHwnd() : nullptr;
    // An element with its own native window takes the OS focus itself. Otherwise the window's HWND
    // must hold it, and focusGuard_ is raised so that RestoreFocus and OnChildFocus ignore the
    // focus notifications SetFocus sends meanwhile. A null element focuses the window and records
    // null.
    if (own && own != hwnd) {
        ::SetFocus(own);
    } else if (hwnd && ::GetFocus() != hwnd) {
        ++focusGuard_;
        ::SetFocus(hwnd);
        --focusGuard_;
    }
    ::SetFocusedElement(element);
}

void WindowBase::RestoreFocus() {
    if (focusGuard_ != 0) return;
    // The saved focus is a serial number and is cleared, so it is restored only once. An element
    // that is gone or cannot interact falls back to the initial focus element, and then to the
    // window itself.
    Element* element = savedFocusId_ ? FindElementBySerialNumber(static_cast<int32_t>(savedFocusId_)) : nullptr;
    savedFocusId_ = 0;
    if (!element || !element->CanInteract()) element = FindInitialFocusElement();
    ShowKeyboardCues();
    (element ? element : this)->SetFocus();
}

void WindowBase::OnChildFocus(Element* element) {
    if (focusGuard_ == 0) ::SetFocusedElement(element);
}

// ---- Navigation -------------------------------------------------------------------------------

bool WindowBase::MoveFocus(bool backwards) {
    Element* focused = GetFocusedElement();
    // With something focused the result is true even when no tab stop follows, so Tab is always
    // consumed. A focused element that can no longer interact then hands the focus to the window.
    if (!focused) return false;
    Element* next = backwards ? focused->FindPreviousTabStop() : focused->FindNextTabStop();
    if (next) {
        next->SetFocus();
    } else if (!focused->CanInteract()) {
        SetFocus();
    }
    return true;
}

bool WindowBase::SwitchTab(bool backwards) {
    const ButtonServices& services = GetButtonServices();
    Element* focused = GetFocusedElement();
    // False lets PreTranslateMessage fall back to plain Tab movement. Once a container is found,
    // the key counts as handled even if the container has no tab stop.
    if (!focused || !services.switchTab) return false;
    Element* container = services.switchTab(focused, backwards);
    if (!container) return false;
    if (Element* next = container->FindNextTabStop()) next->SetFocus();
    return true;
}

namespace {

struct DefaultSearch {
    Element* found = nullptr;
    bool cancel = false;  // looking for the Cancel button instead
};

int FindButton(Element* element, void* context) {
    auto* search = static_cast<DefaultSearch*>(context);
    if (!IsButtonElement(element) || !element->CanInteract()) return 0;
    const ButtonServices& services = GetButtonServices();
    // The Cancel search wants knownButton to return 2, and the default search wants
    // isCurrentDefault to accept the button; a missing service means no match.
    bool match = search->cancel ? services.knownButton && services.knownButton(element) == 2
                                : services.isCurrentDefault && services.isCurrentDefault(element);
    if (!match) return 0;
    search->found = element;
    return 1;
}

void ClickButton(Element* button) {
    if (const auto click = GetButtonServices().click) click(button);
}

}  // namespace

bool WindowBase::PressDefaultButton() {
    Element* focused = GetFocusedElement();
    // A focused button of this window beats the default button, so Enter clicks the focused one.
    Element* button = IsButtonElement(focused) && focused->GetRootWindow() == this ? focused : nullptr;
    if (!button) {
        DefaultSearch search;
        VisitSubtree(&FindButton, &search);
        button = search.found;
    }
    if (!button) return false;
    ClickButton(button);
    return true;
}

void WindowBase::PressCancelButton() {
    DefaultSearch search;
    search.cancel = true;
    VisitSubtree(&FindButton, &search);
    // With no Cancel button, command 2 goes to the window instead.
    if (search.found)
        ClickButton(search.found);
    else
        SendCommand(2);
}

bool WindowBase::ActivateMnemonic(WCHAR character) {
    struct Search {
        WCHAR key;
        Element* found = nullptr;
    } search{ToUpperChar(character)};
    ForEachFollowing(
        [](Element* element, void* context) {
            auto* s = static_cast<Search*>(context);
            if (!element->CanInteract() || element->GetMnemonic() == 0) return 0;
            if (ToUpperChar(element->GetMnemonic()) != s->key) return 0;
            s->found = element;
            return 1;
        },
        &search);
    if (!search.found) return false;
    search.found->OnMnemonic();
    return true;
}

// ---- Key filter -------------------------------------------------------------------------------

bool WindowBase::PreTranslateMessage(const MSG* message) {
    // Order matters: F6 first, then accelerators, then the focused element's own filter, then Tab,
    // Enter and Escape.
    if (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) return false;
    auto key = static_cast<int>(message->wParam);
    HWND hwnd = GetHwnd();
    // Alt+F6 arrives as WM_SYSKEYDOWN and is not treated as F6.
    if (key == kKeyF6 && message->message == WM_KEYDOWN) {
        ShowKeyboardCues();
        Element* initial = FindInitialFocusElement();
        (initial ? initial : this)->SetFocus();
        return true;
    }
    if (acceleratorTable_ && hwnd && TranslateAcceleratorW(hwnd, acceleratorTable_, const_cast<MSG*>(message))) return true;
    Element* focused = GetFocusedElement();
    // The window itself holds the focus when it has nothing focusable: asking it again would recurse.
    if (focused && focused != this && focused->PreTranslateMessage(message)) return true;
    ModifierKeys modifiers = GetModifierKeys();
    // Mask value 2 is read as Shift and 1 as Ctrl.
    bool shift = (modifiers.mask & 2) != 0, ctrl = (modifiers.mask & 1) != 0;
    switch (key) {
        case VK_TAB:
            // Returning false hands the key on to be dispatched to the focused element. Ctrl+Tab
            // tries a tab container switch first, and Shift reverses either movement.
            if (focused && focused->WantsTabKey(modifiers)) return false;
            ShowKeyboardCues();
            if (!ctrl || !SwitchTab(shift)) MoveFocus(shift);
            return true;
        case VK_RETURN:
            if (focused && focused->WantsEnterKey(modifiers)) return false;
            // Enter is consumed even when no button is found.
            PressDefaultButton();
            return true;
        case VK_ESCAPE:
            if (focused && focused->WantsEscapeKey(modifiers)) return false;
            if (escapeKeyAction_ == 0) return false;
            SendCommand(static_cast<UINT>(escapeKeyAction_));
            return true;
        default:
            return false;
    }
}

void WindowBase::LoadAcceleratorTable() {
    // Destroying the old table first lets this be called again after acceleratorTableId_ changes.
    if (acceleratorTable_) {
        DestroyAcceleratorTable(acceleratorTable_);
        acceleratorTable_ = nullptr;
    }
    // Accelerator resources are looked up in a loaded module; none is shipped with the framework,
    // so an identifier that names no loaded module's table leaves the window without one.
    acceleratorTable_ = LoadAcceleratorTableFromIdentifier(acceleratorTableId_.c_str());
}

bool SuiIsDialogMessage(HWND foreground, MSG* message) {
    // True means the message was handled here, dispatch included, so the caller must not dispatch
    // it again.
    if (!message) return false;
    UINT kind = message->message;
    bool key = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    bool character = kind == WM_CHAR || kind == WM_SYSCHAR;
    if (!key && !character && kind != WM_MOUSEWHEEL) return false;
    // The owning element of the foreground HWND picks the root window, not the message's own hwnd.
    // Unbound HWNDs, and HWNDs of another thread, are not filtered.
    Element* owner = foreground ? GetOwningElement(foreground) : nullptr;
    WindowBase* window = owner ? owner->GetRoot()->As<WindowBase>() : nullptr;
    if (!window) return false;
    if (key) {
        window->ShowKeyboardCues();
        if (window->PreTranslateMessage(message)) return true;
        TranslateMessage(message);
        DispatchMessageW(message);
        return true;
    }
    if (character) {
        Element* focused = GetFocusedElement();
        // Access keys are tried when nothing is focused, for Alt+letter, or when the focused
        // element takes no typed characters.
        if (!focused || kind == WM_SYSCHAR || !focused->WantsCharacters())
            if (window->ActivateMnemonic(static_cast<WCHAR>(message->wParam))) return true;
        TranslateMessage(message);
        DispatchMessageW(message);
        return true;
    }
    // The high word of wParam is a signed delta, so 0xFF88 becomes -120.
    window->HandleMouseWheel(static_cast<int16_t>(HIWORD(message->wParam)), message->pt);
    return true;
}
