/*
 * Embeds the system Flash player control in place over the element. FlashPlayer stores the markup
 * properties, and FlashPlayerSite answers the control's container and event interfaces. Each
 * setter stores a changed value and passes it on through a Pass method, which does nothing while
 * control_ is null. CreateControl makes the control, activates it against the site and advises the
 * site for events; OnControlCreated then pushes every stored value with the movie last.
 * DestroyControl undoes these steps in reverse order and drops the control's reference.
 */
#include "sui/win/elements/FlashPlayer.h"

#include <algorithm>
#include <new>

#include "host/win/user.focus.h"
#include "host/win/user.position.h"
#include "sui/core/EnumTables.h"
#include "sui/win/core/Color.h"

SUI_DEFINE_ELEMENT_TYPE(FlashPlayer, Element, u"FlashPlayer")

namespace {

// Maps property names to the typed setters and getters; the rows and table are built once, on
// first use, and shared by every player.
const PropertyTable<FlashPlayer>& FlashPlayerProperties() {
    using T = FlashPlayer;
    static const PropertyRow<FlashPlayer> rows[] = {
        Property<TextValue, T, &T::SetMovie, &T::GetMovie>(u"Movie"),
        Property<TextValue, T, &T::SetBase, &T::GetBase>(u"Base"),
        Property<TextValue, T, &T::SetFlashVars, &T::GetFlashVars>(u"FlashVars"),
        Property<ColorValue, T, &T::SetBackgroundColor, &T::GetBackgroundColor>(u"BackgroundColor"),
        Property<BooleanValue, T, &T::SetLoop, &T::GetLoop>(u"Loop"),
        Property<BooleanValue, T, &T::SetAllowFullScreen, &T::GetAllowFullScreen>(u"AllowFullScreen"),
        Property<EnumValue<kFlashNetworkingNames>, T, &T::SetAllowNetworking, &T::GetAllowNetworking>(u"AllowNetworking"),
        Property<EnumValue<kFlashQualityNames>, T, &T::SetQuality, &T::GetQuality>(u"Quality"),
        Property<EnumValue<kFlashScaleNames>, T, &T::SetScale, &T::GetScale>(u"Scale"),
    };
    static const PropertyTable<FlashPlayer> table(rows);
    return table;
}

// Calls a text setter of the control with a BSTR copy of the text.
void PassText(IShockwaveFlash* control, HRESULT (IShockwaveFlash::*put)(BSTR), const WCHAR* text) {
    // A missing control, or a null text such as NameOf gives for a value absent from its table,
    // means nothing is passed.
    if (!control || !text) return;
    BSTR value = SysAllocString(text);
    if (!value) return;
    (control->*put)(value);
    // The string is freed right after the call whatever the call returned, so the control must not
    // keep this BSTR.
    SysFreeString(value);
}

template <size_t N>
const WCHAR* NameOf(int32_t value, const EnumEntry (&table)[N]) {
    for (const EnumEntry& entry : table)
        if (entry.value == value) return entry.name;
    return nullptr;
}

}  // namespace

// ---- The site ----------------------------------------------------------------------------------

HRESULT FlashPlayerSite::QueryInterface(REFIID riid, void** object) {
    // The out pointer is cleared before matching, so every E_NOINTERFACE leaves it null.
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    // Every interface is a cast of this one object, so all share refs_; IUnknown always comes
    // through the IOleClientSite base, which keeps identity queries stable.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(riid, IID_IOleWindow) || IsEqualIID(riid, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(riid, IID_IOleControlSite)) *object = static_cast<IOleControlSite*>(this);
    else if (IsEqualIID(riid, IID_IOleInPlaceFrame) || IsEqualIID(riid, IID_IOleInPlaceUIWindow))
        *object = static_cast<IOleInPlaceFrame*>(this);
    else if (IsEqualIID(riid, IID_IOleContainer) || IsEqualIID(riid, IID_IParseDisplayName))
        *object = static_cast<IOleContainer*>(this);
    else if (IsEqualIID(riid, IID_IServiceProvider)) *object = static_cast<IServiceProvider*>(this);
    else if (IsEqualIID(riid, IID_IOleCommandTarget)) *object = static_cast<IOleCommandTarget*>(this);
    else if (IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID__IShockwaveFlashEvents))
        *object = static_cast<IDispatch*>(this);
    else return E_NOINTERFACE;
    // A reference is counted only when a pointer is handed out.
    AddRef();
    return S_OK;
}

FlashPlayerSite::FlashPlayerSite(FlashPlayer& owner, const ChildHwnd& pair) : InPlaceSiteBase(owner, pair), owner_(owner) {}

HRESULT FlashPlayerSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                          RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) {
    // The frame info must be present with cb of at least 20 before any out value is written.
    if (!frameInfo || frameInfo->cb < 20) return E_INVALIDARG;
    // Frame and document are both this object, and each pointer handed out is counted.
    if (frame) {
        *frame = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    if (document) {
        *document = static_cast<IOleInPlaceFrame*>(this);
        AddRef();
    }
    // Position and clip are the element's border size placed at the origin, the same rectangle
    // CreateControl gives DoVerb.
    Rect border = owner_.GetBorderRect();
    RECT origin{0, 0, border.Width(), border.Height()};
    if (position) *position = origin;
    if (clip) *clip = origin;
    frameInfo->fMDIApp = FALSE;
    // The host window is reported as the frame, with no accelerator table.
    frameInfo->hwndFrame = owner_.GetHostHwnd();
    frameInfo->haccel = nullptr;
    frameInfo->cAccelEntries = 0;
    return S_OK;
}

HRESULT FlashPlayerSite::QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) {
    // Every queried command is reported with no flags, so none counts as supported or enabled, and
    // any text buffer is emptied.
    for (ULONG i = 0; commands && i < count; ++i) commands[i].cmdf = 0;
    if (text) {
        text->cmdtextf = 0;
        text->cwActual = 0;
        text->rgwz[0] = 0;
    }
    // A named group is unknown; a null group means the standard set, in which nothing is
    // supported.
    return group ? OLECMDERR_E_UNKNOWNGROUP : OLECMDERR_E_NOTSUPPORTED;
}

// ---- The element -------------------------------------------------------------------------------

Element* FlashPlayer::Create() { return new (std::nothrow) FlashPlayer; }

// site_ is built first from this element and its child window pair; the background starts white.
FlashPlayer::FlashPlayer() : site_(*this, GetChildHwnd()), backgroundColor_(Color::Rgb(0xFF, 0xFF, 0xFF)) {}

FlashPlayer::~FlashPlayer() { DestroyControlWindows(); }

int FlashPlayer::SetProperty(const WCHAR* name, const WCHAR* value) {
    // Names in the table go to the typed setters, and any other name falls to Element::SetProperty
    // through the lambda.
    return FlashPlayerProperties().Set(*this, name, value, [&] { return Element::SetProperty(name, value); });
}

int FlashPlayer::EnumeratePropertyNames(NameList& names) {
    // The player's own names are listed first, then the base's.
    FlashPlayerProperties().Enumerate(names);
    return Element::EnumeratePropertyNames(names);
}

bool FlashPlayer::GetProperty(const WCHAR* name, SuiString& value) {
    return FlashPlayerProperties().Get(*this, name, value, [&] { return Element::GetProperty(name, value); });
}

LONG FlashPlayer::ControlColor(Color colour) {
    COLORREF reference = ToColorRef(colour);
    // The control takes red in the high byte: exchange red and blue, drop the flag bits.
    return static_cast<LONG>(((reference & 0xFF) << 16) | (reference & 0xFF00) | ((reference >> 16) & 0xFF));
}

int FlashPlayer::StoreText(SuiString& field, const WCHAR* value, void (FlashPlayer::*pass)()) {
    // Null is stored as empty, so setting null on an empty field changes nothing.
    const WCHAR* text = value ? value : u"";
    if (field.Equals(text)) return kSuiOk;
    // An equal value returns at once without touching the control; a failed copy returns
    // kSuiOutOfMemory and passes nothing.
    if (!field.Assign(text)) return kSuiOutOfMemory;
    (this->*pass)();
    return kSuiOk;
}

int FlashPlayer::SetMovie(const WCHAR* value) { return StoreText(movie_, value, &FlashPlayer::PassMovie); }
int FlashPlayer::SetBase(const WCHAR* value) { return StoreText(base_, value, &FlashPlayer::PassBase); }
int FlashPlayer::SetFlashVars(const WCHAR* value) { return StoreText(flashVars_, value, &FlashPlayer::PassFlashVars); }

int FlashPlayer::SetBackgroundColor(Color value) {
    // A transparent colour is refused with kSuiInvalidValue and the stored colour is kept.
    if (value.IsTransparent()) return kSuiInvalidValue;
    if (value.value == backgroundColor_.value) return kSuiOk;
    backgroundColor_ = value;
    PassBackgroundColor();
    return kSuiOk;
}

int FlashPlayer::SetLoop(bool value) {
    // Like every setter here, it stores the value even before the control exists; OnControlCreated
    // passes it on later.
    if (loop_ == value) return kSuiOk;
    loop_ = value;
    PassLoop();
    return kSuiOk;
}

int FlashPlayer::SetAllowFullScreen(bool value) {
    if (allowFullScreen_ == value) return kSuiOk;
    allowFullScreen_ = value;
    PassAllowFullScreen();
    return kSuiOk;
}

int FlashPlayer::SetAllowNetworking(int32_t value) {
    // The value is stored unchecked; one missing from kFlashNetworkingNames is then never passed,
    // because NameOf gives null.
    if (allowNetworking_ == value) return kSuiOk;
    allowNetworking_ = value;
    PassAllowNetworking();
    return kSuiOk;
}

int FlashPlayer::SetQuality(int32_t value) {
    if (quality_ == value) return kSuiOk;
    quality_ = value;
    PassQuality();
    return kSuiOk;
}

int FlashPlayer::SetScale(int32_t value) {
    if (scale_ == value) return kSuiOk;
    scale_ = value;
    PassScale();
    return kSuiOk;
}

void FlashPlayer::PassMovie() { PassText(control_, &IShockwaveFlash::put_Movie, movie_.c_str()); }
void FlashPlayer::PassBase() { PassText(control_, &IShockwaveFlash::put_Base, base_.c_str()); }
void FlashPlayer::PassFlashVars() { PassText(control_, &IShockwaveFlash::put_FlashVars, flashVars_.c_str()); }
void FlashPlayer::PassBackgroundColor() {
    if (control_) control_->put_BackgroundColor(ControlColor(backgroundColor_));
}
void FlashPlayer::PassLoop() {
    if (control_) control_->put_Loop(loop_ ? VARIANT_TRUE : VARIANT_FALSE);
}
void FlashPlayer::PassAllowFullScreen() {
    // The control takes this flag as the text true or false.
    PassText(control_, &IShockwaveFlash::put_AllowFullScreen, allowFullScreen_ ? u"true" : u"false");
}
void FlashPlayer::PassAllowNetworking() {
    PassText(control_, &IShockwaveFlash::put_AllowNetworking, NameOf(allowNetworking_, kFlashNetworkingNames));
}
void FlashPlayer::PassQuality() { PassText(control_, &IShockwaveFlash::put_Quality2, NameOf(quality_, kFlashQualityNames)); }
void FlashPlayer::PassScale() { PassText(control_, &IShockwaveFlash::put_Scale, NameOf(scale_, kFlashScaleNames)); }

HWND FlashPlayer::CreateControl(HWND wrapper) {
    void* made = nullptr;
    // When creation fails, null is returned and control_ keeps its old value.
    if (FAILED(CoCreateInstance(CLSID_ShockwaveFlash, nullptr, CLSCTX_INPROC_SERVER, IID_IShockwaveFlash, &made)) || !made)
        return nullptr;
    // control_ owns the reference from CoCreateInstance until DestroyControl releases it.
    control_ = static_cast<IShockwaveFlash*>(made);
    if (auto* persist = InPlaceQuery<IPersistStreamInit>(control_, IID_IPersistStreamInit)) {
        // InitNew starts the control in a fresh state before any property is put.
        persist->InitNew();
        persist->Release();
    }
    control_->put_Menu(VARIANT_FALSE);
    HWND window = nullptr;
    if (auto* object = InPlaceQuery<IOleObject>(control_, IID_IOleObject)) {
        // Activation is tried only once the client site is accepted; a failure at any step leaves
        // window null while control_ stays set.
        if (SUCCEEDED(object->SetClientSite(&site_))) {
            Rect border = GetBorderRect();
            RECT rect{0, 0, border.Width(), border.Height()};
            // Activates the control in place inside the wrapper window, sized to the element's
            // border.
            if (SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site_, 0, wrapper, &rect))) {
                InPlaceSetRects(control_, rect);
                if (auto* oleWindow = InPlaceQuery<IOleWindow>(control_, IID_IOleWindow)) {
                    // The control's own window is what this method returns.
                    oleWindow->GetWindow(&window);
                    oleWindow->Release();
                }
            }
        }
        object->Release();
    }
    // The site is advised even when activation failed; cookie_ keeps the connection for
    // InPlaceUnadvise.
    InPlaceAdvise(control_, DIID__IShockwaveFlashEvents, static_cast<IDispatch*>(&site_), &cookie_);
    // Without a window the pair takes the control apart at once (DestroyControl) rather than keep
    // it with this element as its site.
    return window;
}

void FlashPlayer::OnControlCreated() {
    // Every stored value, the movie last so that it starts with the others in place.
    PassBase();
    PassFlashVars();
    PassBackgroundColor();
    PassLoop();
    PassAllowFullScreen();
    PassAllowNetworking();
    PassQuality();
    PassScale();
    PassMovie();
}

void FlashPlayer::DestroyControl() {
    // Without a control it returns at once, so repeated calls do nothing.
    if (!control_) return;
    // The steps undo CreateControl in reverse order: stop events, deactivate, detach the site and
    // close, then release.
    InPlaceUnadvise(control_, DIID__IShockwaveFlashEvents, &cookie_);
    if (auto* inPlace = InPlaceQuery<IOleInPlaceObject>(control_, IID_IOleInPlaceObject)) {
        inPlace->UIDeactivate();
        inPlace->InPlaceDeactivate();
        inPlace->Release();
    }
    if (auto* object = InPlaceQuery<IOleObject>(control_, IID_IOleObject)) {
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
        object->Release();
    }
    IShockwaveFlash* control = control_;
    // control_ is cleared before Release, so any Pass method called from then on does nothing.
    control_ = nullptr;
    control->Release();
}

