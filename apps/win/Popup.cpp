/*
 * Runs the wizard's pop-ups as modal content inside the wizard window. ShowModal hands the pop-up
 * to the WinSetup window and pumps a nested message loop until EndModal sets endRequested_;
 * EndModal is reached from an Ok or Cancel click, from Escape or from a subclass. The pop-up is
 * then hidden and result_ is returned. The flags started_, owner_ and endRequested_ are shared by
 * these two methods, and they decide whether a repeated ShowModal shows the pop-up, refuses it or
 * just answers. ErrorDetailsPopup fills expression properties before loading its markup, and it
 * can copy its visible detail rows to the clipboard.
 */
#include "apps/win/Popup.h"

#include <new>

#include "apps/win/WinSetup.h"
#include "host/win/messagebox.h"
#include "host/win/messages.h"
#include "host/win/user.focus.h"
#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/router/Hotspot.h"
#include "sui/core/SuiResult.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/SuiStringSources.h"
#include "sui/win/elements/Button.h"
#include "sui/win/elements/GridPanels.h"
#include "sui/win/elements/RichText.h"
#include "sui/win/elements/Text.h"

SUI_DEFINE_ELEMENT_TYPE(Popup, Container, u"Popup")
SUI_DEFINE_ELEMENT_TYPE(SimplePopup, Popup, u"SimplePopup")

namespace {

constexpr int32_t kPopupOk = 1;
constexpr int32_t kPopupCancel = 2;
constexpr UINT kPopupEscapeKey = 27;
constexpr UINT kPopupCopyKey = 67;  // C
constexpr int kPopupControlOnly = 1;

int PopupNotShownResult() {
    static const int result = RegisterSuiResultMessage(u"'Popup' elements can only be shown using ShowModal().");
    return result;
}

// Visitor for VisitSubtree. It drops the known-button role of each Button that has one, and it
// answers 0 for every element, Button or not.
int PopupClearKnownButton(Element* element, void*) {
    if (Button* button = element->As<Button>())
        if (button->GetKnownButton() != 0) button->SetKnownButton(0);
    return 0;
}

Sxi::String PopupText(const SuiString& text) { return Sxi::String(text.c_str(), text.GetLength()); }
SuiString PopupSui(const Sxi::String& text) { return SuiString(text.Units(), text.Length()); }

}  // namespace

Popup::Popup() {
    SetFillHorizontal(true);
    SetFillVertical(true);
}

// A null parent passes through, so the pop-up can still be detached. Any other parent that is not
// a PopupContentHolder gets the registered error code, and the base class is never called.
int Popup::SetParent(Element* parent) {
    if (parent && !parent->As<PopupContentHolder>()) return PopupNotShownResult();
    return Container::SetParent(parent);
}

bool Popup::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    // Escape ends the pop-up itself instead of going on to the container. EndModal does nothing
    // when the pop-up is not shown.
    if (key == kPopupEscapeKey) {
        EndModal(kPopupCancel);
        return false;
    }
    return Container::OnKeyDown(key, modifiers, source);
}

bool Popup::OnButtonClicked(Element* source) {
    // Buttons are told apart by Id alone. A click on any other button changes nothing here.
    if (source && source->HasId(u"Ok")) EndModal(kPopupOk);
    else if (source && source->HasId(u"Cancel")) EndModal(kPopupCancel);
    return false;
}

int32_t Popup::ShowModal(WinSetup* window) {
    if (!window || !window->IsOpen()) return kPopupCancel;
    // The pop-up's buttons never act as the window's default or cancel button: it handles its Ok
    // and Cancel by Id.
    VisitSubtree(&PopupClearKnownButton, nullptr);
    // A new pop-up (started_ false, owner_ null) goes on. A call while it is shown (owner_ set)
    // answers 2. A call after it ended (started_ left true, owner_ null) answers the stored
    // result_ and does not show it again.
    if (started_ || owner_) return started_ && !owner_ ? result_ : kPopupCancel;
    started_ = true;
    // Ok is the starting result. If the window refuses the pop-up, the result becomes Cancel and
    // started_ stays true, so a later call answers that Cancel.
    result_ = kPopupOk;
    if (!window->ShowPopup(this)) {
        result_ = kPopupCancel;
        return result_;
    }
    owner_ = window;
    endRequested_ = false;
    OnModalStart();
    bool quit = false;
    WPARAM exitCode = 0;
    // WaitMessage keeps the loop from spinning while the queue is empty. endRequested_ is checked
    // only after each dispatched message returns, so an EndModal inside a click handler ends the
    // loop on its next turn.
    while (!endRequested_) {
        MSG message{};
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is taken out of the queue here, so it is posted again after the loop.
            // Without that, the GetMessageW loop in RunUi would never see it and would keep
            // running.
            if (message.message == WM_QUIT) {
                quit = true;
                exitCode = message.wParam;
                break;
            }
            if (!SuiIsDialogMessage(GetActiveWindow(), &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        } else {
            WaitMessage();
        }
    }
    if (quit) {
        PostQuitMessage(static_cast<int>(exitCode));
        // Ended from outside the pop-up: nothing was confirmed.
        if (!endRequested_) result_ = kPopupCancel;
    }
    // started_ is set again because EndModal cleared it. This marks the pop-up as ended for any
    // later ShowModal call.
    endRequested_ = false;
    owner_ = nullptr;
    window->HidePopup();
    started_ = true;
    return result_;
}

void Popup::EndModal(int32_t result) {
    // Only the results 1, 2, 6 and 7 are accepted, and only while a loop owns the pop-up.
    // OnModalEnd runs before result_ changes, so GetResult still gives it the previous result.
    if (result != 1 && result != 2 && result != 6 && result != 7) return;
    if (!owner_) return;
    OnModalEnd(result);
    result_ = result;
    started_ = false;
    endRequested_ = true;
}

bool Popup::LoadMarkup(const WCHAR* markupFile) {
    markupFile_ = SuiString(markupFile);
    return LoadContentFromResource(markupFile);
}

SimplePopup::SimplePopup(const WCHAR* markupFile) { loaded_ = LoadMarkup(markupFile); }

CustomerSupportPopup::CustomerSupportPopup() { loaded_ = LoadMarkup(u"CustomerSupport.sui"); }

SuiString CustomerSupportPopup::FaqTopicOfId(const WCHAR* id) {
    SuiString text(id);
    // For example, "LaunchHotspotFAQ_Wifi" has 21 characters, more than 17, so its topic is
    // "Wifi". "LaunchHotspotFAQ_" has exactly 17 characters and gives an empty topic.
    constexpr int kPrefixAndSeparator = 17;  // "LaunchHotspotFAQ" and the character after it
    if (text.GetLength() <= kPrefixAndSeparator) return SuiString();
    return SuiString(text.c_str() + kPrefixAndSeparator);
}

bool CustomerSupportPopup::OnButtonClicked(Element* source) {
    if (!source) return false;
    SuiString id(source->GetId());
    ApplicationBase* app = ApplicationBase::Instance();
    // Support and FAQ buttons leave the pop-up shown, and without an ApplicationBase instance they
    // do nothing. Every other Id goes on to Popup.
    if (id.Equals(u"VisitSupportSite")) {
        if (app) app->OpenSupportSite();
        return false;
    }
    if (id.StartsWith(u"LaunchHotspotFAQ")) {
        if (app) app->OpenFaq(PopupText(FaqTopicOfId(source->GetId())));
        return false;
    }
    return Popup::OnButtonClicked(source);
}

ErrorDetailsPopup::ErrorDetailsPopup(int32_t errorCode) {
    ApplicationBase* app = ApplicationBase::Instance();
    // Negative codes are shown as 0x followed by eight hex digits of their 32-bit pattern, so -1
    // shows eight all-ones digits. Zero and positive codes leave ErrorCode empty.
    SetExpressionPropertyString(
        u"ErrorCode",
        errorCode < 0 ? PopupSui(Sxi::String("0x") + Sxi::String::Hex(static_cast<uint32_t>(errorCode), 8)).c_str() : u"");
    SetExpressionPropertyString(u"ErrorDescription", app ? PopupSui(app->GetErrorText(errorCode)).c_str() : u"");
    Hotspot& router = Hotspot::Instance();
    const bool info = router.HasDeviceInfo();
    SetExpressionPropertyString(u"FirmwareVersion", info ? PopupSui(router.GetFirmwareVersion()).c_str() : u"");
    SetExpressionPropertyString(u"ModelDescription", info ? PopupSui(router.GetDescription()).c_str() : u"");
    SetExpressionPropertyString(u"SerialNumber", info ? PopupSui(router.GetSerialNumber()).c_str() : u"");
    // An address the computer or the router does not have (zero) is no value to show or copy: its
    // row stays empty, and the screen hides empty rows.
    auto dotted = [](const Sxi::Networking::Ip4Address& address) {
        return address.IsNull() ? SuiString() : PopupSui(address.ToString());
    };
    // With no router adapter, both adapter addresses stay empty. The WAN address is filled from
    // the router's cached value either way.
    const Sxi::Networking::IpNetworkAdapter adapter = router.GetRouterAdapter();
    const bool hasAdapter = !adapter.IsEmpty();
    SetExpressionPropertyString(u"ComputerIpAddress", hasAdapter ? dotted(adapter.GetIpAddress()).c_str() : u"");
    SetExpressionPropertyString(u"LanIpAddress", hasAdapter ? dotted(adapter.GetGateway()).c_str() : u"");
    SetExpressionPropertyString(u"WanIpAddress", dotted(router.GetCachedWanIpAddress()).c_str());
    const WCHAR* wanType = u"";
    switch (router.GetCachedWanConnectionType()) {
        case 0: wanType = u"dhcp"; break;
        case 1: wanType = u"pppoe"; break;
        case 3: wanType = u"disconnected"; break;
        default: break;
    }
    SetExpressionPropertyString(u"WanType", wanType);
    loaded_ = LoadMarkup(u"ErrorDetails.sui");
}

bool ErrorDetailsPopup::OnButtonClicked(Element* source) {
    if (source && source->HasId(u"CopyDetails")) CopyDetails();
    else if (source && source->HasId(u"Cancel")) EndModal(kPopupCancel);
    return false;
}

bool ErrorDetailsPopup::OnKeyDown(UINT key, ModifierKeys modifiers, Element* source) {
    // The C key with a modifier mask of exactly kPopupControlOnly copies the details. Any other
    // key or mask, Escape included, goes on to Popup.
    if (key == kPopupCopyKey && modifiers.mask == kPopupControlOnly) {
        CopyDetails();
        return false;
    }
    return Popup::OnKeyDown(key, modifiers, source);
}

namespace {

struct PopupLineBuilder {
    SuiString line;
    bool first = true;
};

int PopupCollectRowText(Element* element, void* context) {
    if (!element->GetVisible() || element->GetCollapsed()) return 2;
    auto* builder = static_cast<PopupLineBuilder*>(context);
    const WCHAR* piece = nullptr;
    SuiString plain;
    // RichText is flattened into plain, which keeps the text alive while piece points into it.
    // Pieces are joined with one space, so "Serial number" then "X1" make "Serial number X1".
    if (Text* text = element->As<Text>()) {
        piece = text->GetText();
    } else if (RichText* rich = element->As<RichText>()) {
        plain = rich->GetPlainText();
        piece = plain.c_str();
    }
    if (piece) {
        if (!builder->first) builder->line.Append(u" ");
        builder->line.Append(piece);
        builder->first = false;
    }
    return 0;
}

bool PopupVisibleWithAncestors(Element* element) {
    for (Element* e = element; e; e = e->GetParent())
        if (!e->GetVisible() || e->GetCollapsed()) return false;
    return true;
}

}  // namespace

SuiString ErrorDetailsPopup::DetailsText() {
    SuiString details;
    Element* grid = FindElementWithId(u"DetailsGrid");
    if (!grid) return details;
    // Only direct children of DetailsGrid that are Row elements and are visible along their whole
    // parent chain make lines. Each line ends in CR LF even when its cells held no text.
    for (int i = 0; i < grid->GetChildCount(); ++i) {
        Element* row = grid->GetChild(i);
        if (!row || !row->As<Row>() || !PopupVisibleWithAncestors(row)) continue;
        PopupLineBuilder builder;
        for (int c = 0; c < row->GetChildCount(); ++c)
            if (Element* cell = row->GetChild(c)) cell->VisitSubtree(&PopupCollectRowText, &builder);
        details.Append(builder.line);
        details.Append(u"\r\n");
    }
    return details;
}

void ErrorDetailsPopup::CopyDetails() {
    const SuiString details = DetailsText();
    HWND host = GetHostHwnd();
    // Empty details or a refusing clipboard mean no copy and no message. Without an application
    // instance, the text is still copied but no message is shown.
    if (details.IsEmpty() || !PutTextOnClipboard(host, details.c_str(), details.GetLength())) return;
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return;
    const Sxi::String text = app->GetLocalizedString("IDS_DETAILS_COPIED_MESSAGE");
    const Sxi::String caption = app->GetLocalizedString("IDS_ERROR_DETAILS_TITLE");
    UINT type = MB_OK;
    if (SuiIsRightToLeft()) type |= MB_RTLREADING | MB_RIGHT;
    MessageBoxW(host, text.Units(), caption.Units(), type);
}
