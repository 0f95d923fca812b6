// The value objects of the Zelm platform stand-in.
#include "host/win/zelm.objects.h"

#include <algorithm>

#include "host/win/inject.h"
#include "host/win/wide.h"

namespace hostwin::zelm {

// Gives the failure armed for the "<interface>:<slot>" point, converted with HresultOf; with
// nothing armed the result is empty and the caller carries on normally.
std::optional<HRESULT> Fails(const char* point) {
    if (auto code = InjectedCode(point)) return HresultOf(*code);
    return std::nullopt;
}

// The text is converted to UTF-16 and allocated with its counted length; the caller owns the
// returned BSTR and frees it with SysFreeString.
BSTR ToBstr(const std::string& utf8) {
    std::u16string wide = FromUtf8(utf8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// Reads the BSTR's stored length instead of scanning for a terminator; a null BSTR, which Windows
// treats as empty, gives an empty string.
std::string FromBstr(BSTR text) { return text ? ToUtf8(std::u16string_view(text, SysStringLen(text))) : std::string(); }

// Quality 0 or less gives 0; otherwise it is clamped to 100 and split into bands of 20 above level
// 2. For example, 1 gives 2, 21 gives 3, 50 gives 2 + 49/20 = 4, and 100 or 150 gives 2 + 4 = 6.
LONG SignalLevel(int quality) {
    if (quality <= 0) return 0;
    return 2 + std::min(4, (std::min(quality, 100) - 1) / 20);
}

// Each known sim PHY bit sets one platform flag, so B plus G gives ZELM_PHY_B | ZELM_PHY_G; bits
// with no counterpart are dropped.
LONG PhyFlags(uint32_t phy) {
    LONG flags = 0;
    if (phy & sim::kPhyB) flags |= ZELM_PHY_B;
    if (phy & sim::kPhyA) flags |= ZELM_PHY_A;
    if (phy & sim::kPhyG) flags |= ZELM_PHY_G;
    if (phy & sim::kPhyN) flags |= ZELM_PHY_N;
    return flags;
}

namespace {
// Answers an out value: E_POINTER without a place for it, else the failure armed for the slot.
template <class T>
HRESULT ZelmObjectsOut(T* target, const char* point, T value) {
    if (!target) return E_POINTER;
    *target = T{};
    // The out value is zeroed before the failure check, so an armed failure leaves T{} rather than
    // whatever the caller had there.
    if (auto failure = Fails(point)) return *failure;
    *target = value;
    return S_OK;
}

// Stores the newly made object in *target without calling AddRef; callers check target for null
// before making the object.
template <class Interface>
HRESULT Hand(Interface* made, Interface** target) {
    *target = made;
    return S_OK;
}
}  // namespace

// ---- lists ----

ObjectList::~ObjectList() {
    // Each pointer holds the one reference that Add took over, released here once; copying is
    // deleted so no second list can release the same pointers.
    for (IUnknown* item : items_) item->Release();
}

void ObjectList::Add(IUnknown* object) { items_.push_back(object); }

// Past the end gives null and touches no count; otherwise the caller gets its own reference to
// Release, while the list keeps its own.
IUnknown* ObjectList::At(size_t i) const {
    if (i >= items_.size()) return nullptr;
    items_[i]->AddRef();
    return items_[i];
}

// ---- Text ----

HRESULT Text::QueryInterface(REFIID riid, void** object) {
    // Only IID_IUnknown is answered, through the IZelmText base; any other IID leaves *object null
    // and gives E_NOINTERFACE.
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) ? static_cast<IZelmText*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT Text::GetText(BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    // *text is already null when a failure is armed, so a failing call hands back nothing to free.
    if (auto failure = Fails("IZelmText:3")) return *failure;
    *text = ToBstr(value_);
    return S_OK;
}

HRESULT Text::SetText(BSTR text) {
    // The armed failure is checked before writable_, so it wins over E_ACCESSDENIED on read-only
    // texts such as hardware addresses and network SSIDs.
    if (auto failure = Fails("IZelmText:4")) return *failure;
    if (!writable_) return E_ACCESSDENIED;
    value_ = FromBstr(text);
    return S_OK;
}

// ---- Profile ----

HRESULT Profile::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) ? static_cast<IZelmWLANProfile*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// dynamic_cast gives null for a null pointer or for an IZelmWLANProfile not implemented by
// Profile.
Profile* ProfileOf(IZelmWLANProfile* profile) { return profile ? dynamic_cast<Profile*>(profile) : nullptr; }

HRESULT Profile::GetName(BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (auto failure = Fails("IZelmWLANProfile:3")) return *failure;
    *name = ToBstr(profile_.name);
    return S_OK;
}

HRESULT Profile::SetName(BSTR name) {
    if (auto failure = Fails("IZelmWLANProfile:4")) return *failure;
    profile_.name = FromBstr(name);
    return S_OK;
}

HRESULT Profile::GetSsid(IZelmText** ssid) {
    if (!ssid) return E_POINTER;
    *ssid = nullptr;
    if (auto failure = Fails("IZelmWLANProfile:5")) return *failure;
    // Returns a fresh writable copy of the SSID; editing it leaves the profile alone until the
    // text is passed back through SetSsid.
    return Hand<IZelmText>(new Text(profile_.ssid), ssid);
}

HRESULT Profile::SetSsid(IZelmText* ssid) {
    if (auto failure = Fails("IZelmWLANProfile:6")) return *failure;
    // Only Text objects made here are accepted; null or another IZelmText implementation gives
    // E_INVALIDARG.
    auto* text = ssid ? dynamic_cast<Text*>(ssid) : nullptr;
    if (!text) return E_INVALIDARG;
    // Length counts UTF-8 bytes, from 1 to 32, so 32 ASCII characters pass but 11 three-byte
    // characters (33 bytes) are refused.
    if (text->Value().empty() || text->Value().size() > 32) return E_INVALIDARG;
    profile_.ssid = text->Value();
    return S_OK;
}

HRESULT Profile::SetBroadcast(LONG broadcast) {
    if (auto failure = Fails("IZelmWLANProfile:8")) return *failure;
    profile_.broadcast = broadcast != 0;
    return S_OK;
}

HRESULT Profile::SetInfrastructure(LONG kind) {
    if (auto failure = Fails("IZelmWLANProfile:10")) return *failure;
    // Any kind other than ZELM_INFRASTRUCTURE_ESS is refused and leaves the profile unchanged.
    if (kind != ZELM_INFRASTRUCTURE_ESS) return E_INVALIDARG;
    profile_.infrastructure = kind;
    return S_OK;
}

HRESULT Profile::GetEncryptionFlags(LONG* flags) { return ZelmObjectsOut<LONG>(flags, "IZelmWLANProfile:11", profile_.encryption); }

HRESULT Profile::SetEncryptionFlags(LONG flags) {
    if (auto failure = Fails("IZelmWLANProfile:12")) return *failure;
    profile_.encryption = flags;
    return S_OK;
}

HRESULT Profile::GetAuthenticationFlags(LONG* flags) {
    return ZelmObjectsOut<LONG>(flags, "IZelmWLANProfile:13", profile_.authentication);
}

HRESULT Profile::SetAuthenticationFlags(LONG flags) {
    if (auto failure = Fails("IZelmWLANProfile:14")) return *failure;
    profile_.authentication = flags;
    return S_OK;
}

HRESULT Profile::SetPassphrase(BSTR passphrase) {
    if (auto failure = Fails("IZelmWLANProfile:18")) return *failure;
    profile_.passphrase = FromBstr(passphrase);
    return S_OK;
}

HRESULT Profile::SetRanking(LONG position) {
    if (auto failure = Fails("IZelmWLANProfile:23")) return *failure;
    // Accepts -1, the starting value of ranking_, and every value from 0 up; the ranking is kept
    // beside profile_, not inside it.
    if (position < -1) return E_INVALIDARG;
    ranking_ = position;
    return S_OK;
}

HRESULT Profile::GetAutoConnect(LONG* autoConnect) {
    return ZelmObjectsOut<LONG>(autoConnect, "IZelmWLANProfile:24", profile_.autoConnect ? 1 : 0);
}

HRESULT Profile::SetAutoConnect(LONG autoConnect) {
    if (auto failure = Fails("IZelmWLANProfile:25")) return *failure;
    profile_.autoConnect = autoConnect != 0;
    return S_OK;
}

// ---- Bss ----

HRESULT Bss::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) ? static_cast<IZelmBss*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT Bss::GetHardwareAddress(IZelmText** address) {
    if (!address) return E_POINTER;
    *address = nullptr;
    if (auto failure = Fails("IZelmBss:3")) return *failure;
    // The MacText form of the BSSID goes out as a read-only Text, so SetText on it gives
    // E_ACCESSDENIED unless a failure is armed.
    return Hand<IZelmText>(new Text(sim::MacText(point_.bssid), false), address);
}

HRESULT Bss::GetPhyFlags(LONG* flags) { return ZelmObjectsOut<LONG>(flags, "IZelmBss:6", PhyFlags(point_.Phy())); }

// The quality is looked up for this object's adapter, so the same access point can report
// different levels on different adapters.
HRESULT Bss::GetSignalLevel(LONG* level) { return ZelmObjectsOut<LONG>(level, "IZelmBss:10", SignalLevel(point_.SignalFor(adapterId_))); }

HRESULT Bss::GetFrequency(LONG* kHz) {
    // ChannelFrequencyMhz gives MHz; multiplying by 1000 yields kHz, so 2412 MHz becomes 2412000.
    return ZelmObjectsOut<LONG>(kHz, "IZelmBss:12", static_cast<LONG>(sim::ChannelFrequencyMhz(point_.channel) * 1000));
}

// ---- Collection ----

HRESULT Collection::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) ? static_cast<IZelmCollection*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT Collection::MoveTo(LONG index) {
    if (auto failure = Fails("IZelmCollection:5")) return *failure;
    // Valid indexes run from 0 to Size()-1, so an empty collection refuses every index; the next
    // call to Next returns the item at the new position.
    if (index < 0 || static_cast<size_t>(index) >= items_.Size()) return E_INVALIDARG;
    position_ = static_cast<size_t>(index);
    return S_OK;
}

HRESULT Collection::GetCount(LONG* count) { return ZelmObjectsOut<LONG>(count, "IZelmCollection:6", static_cast<LONG>(items_.Size())); }

HRESULT Collection::Next(IUnknown** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (auto failure = Fails("IZelmCollection:9")) return *failure;
    // At the end, S_FALSE comes back with *item null; otherwise the item carries its own reference
    // and the position moves one forward.
    if (position_ >= items_.Size()) return S_FALSE;
    *item = items_.At(position_++);
    return S_OK;
}

// ---- Enumerator ----

HRESULT Enumerator::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = IsEqualIID(riid, IID_IUnknown) ? static_cast<IZelmEnumerator*>(this) : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT Enumerator::Next(ULONG count, IUnknown** item, ULONG* fetched) {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (fetched) *fetched = 0;
    // Only one item per call is served; any other count gives E_INVALIDARG even when a failure is
    // armed, because this check comes first.
    if (count != 1) return E_INVALIDARG;
    if (auto failure = Fails("IZelmEnumerator:8")) return *failure;
    if (position_ >= items_.Size()) return S_FALSE;
    *item = items_.At(position_++);
    if (fetched) *fetched = 1;
    return S_OK;
}

// ---- VisibleNetwork ----

HRESULT VisibleNetwork::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The two IIDs are cast to different bases of the same object; any other IID leaves *object
    // null.
    if (IsEqualIID(riid, IID_IUnknown)) *object = static_cast<IZelmWLAN*>(this);
    if (IsEqualIID(riid, IID_IZelmBssList)) *object = static_cast<IZelmBssList*>(this);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

HRESULT VisibleNetwork::GetProfileName(BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (auto failure = Fails("IZelmWLAN:3")) return *failure;
    *name = ToBstr(profileName_);
    return S_OK;
}

HRESULT VisibleNetwork::GetSsid(IZelmText** ssid) {
    if (!ssid) return E_POINTER;
    *ssid = nullptr;
    if (auto failure = Fails("IZelmWLAN:4")) return *failure;
    return Hand<IZelmText>(new Text(ssid_, false), ssid);
}

HRESULT VisibleNetwork::GetEncryptionFlags(LONG* flags) {
    // Encryption and authentication flags come from the first access point alone, so points_ must
    // not be empty when these are called.
    return ZelmObjectsOut<LONG>(flags, "IZelmWLAN:10", sim::Zelm::EncryptionFlags(points_.front().security));
}

HRESULT VisibleNetwork::GetAuthenticationFlags(LONG* flags) {
    return ZelmObjectsOut<LONG>(flags, "IZelmWLAN:11", sim::Zelm::AuthenticationFlags(points_.front().security));
}

HRESULT VisibleNetwork::GetAccessPoints(IZelmCollection** accessPoints) {
    if (!accessPoints) return E_POINTER;
    *accessPoints = nullptr;
    if (auto failure = Fails("IZelmBssList:14")) return *failure;
    auto* collection = new Collection;
    // Each call builds a new Collection with a new Bss per access point, all tied to this
    // network's adapter id; each is stored through its IZelmBss interface.
    for (auto& point : points_) collection->Items().Add(static_cast<IZelmBss*>(new Bss(point, adapterId_)));
    return Hand<IZelmCollection>(collection, accessPoints);
}

}  // namespace hostwin::zelm
