/*
 * Declares the COM-style objects that the Zelm code hands out, together with the helpers their
 * methods share: failure lookup, BSTR conversion, signal and PHY mapping. Each object class pairs
 * a Zelm interface with ComObjectBase, which supplies AddRefImpl and ReleaseImpl. Collections and
 * enumerators own their items through ObjectList. ObjectList holds one reference per item and
 * gives a new reference on each read. Most methods first ask Fails about their
 * "<interface>:<slot>" point and return that failure instead of doing their work. Values are
 * copied into each object when it is made, so later changes elsewhere are not seen.
 */
#pragma once
// The value objects of the Zelm platform stand-in (texts, profiles, access points, networks, lists)
// and what its files share. Not a Windows interface.
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Air.h"
#include "host/sim/Zelm.h"
#include "host/win/netcommon.h"
#include "host/win/zelm.h"

namespace hostwin::zelm {

// The armed failure of "<interface>:<slot>", as an HRESULT.
std::optional<HRESULT> Fails(const char* point);

BSTR ToBstr(const std::string& utf8);
std::string FromBstr(BSTR text);

// Signal quality 0..100 as the platform's level (0, 2..6); PHY kinds as its flags.
LONG SignalLevel(int quality);
LONG PhyFlags(uint32_t phy);

// Keeps the references of a list of objects.
class ObjectList {
public:
    ObjectList() = default;
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ~ObjectList();
    void Add(IUnknown* object);  // takes over a reference
    size_t Size() const { return items_.size(); }
    // Hands out a new reference to item i (null past the end).
    IUnknown* At(size_t i) const;

private:
    // Pointers in the order they were added; the destructor releases each one once.
    std::vector<IUnknown*> items_;
};

class Text : public IZelmText, public ComObjectBase {
public:
    // Texts made for read-only data pass writable false, which makes SetText give E_ACCESSDENIED.
    explicit Text(std::string value, bool writable = true) : value_(std::move(value)), writable_(writable) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetText(BSTR* text) override;
    HRESULT SetText(BSTR text) override;
    // Gives the UTF-8 text directly, which lets Profile::SetSsid read it without a BSTR round
    // trip.
    const std::string& Value() const { return value_; }

private:
    std::string value_;
    bool writable_;
};

class Profile : public IZelmWLANProfile, public ComObjectBase {
public:
    // Starts from a copy of a sim profile, or a default one. Value() lets the owner read back what
    // the interface calls changed.
    explicit Profile(sim::ZelmProfile profile = {}) : profile_(std::move(profile)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetName(BSTR* name) override;
    HRESULT SetName(BSTR name) override;
    HRESULT GetSsid(IZelmText** ssid) override;
    HRESULT SetSsid(IZelmText* ssid) override;
    HRESULT SetBroadcast(LONG broadcast) override;
    HRESULT SetInfrastructure(LONG kind) override;
    HRESULT GetEncryptionFlags(LONG* flags) override;
    HRESULT SetEncryptionFlags(LONG flags) override;
    HRESULT GetAuthenticationFlags(LONG* flags) override;
    HRESULT SetAuthenticationFlags(LONG flags) override;
    HRESULT SetPassphrase(BSTR passphrase) override;
    HRESULT SetRanking(LONG position) override;
    HRESULT GetAutoConnect(LONG* autoConnect) override;
    HRESULT SetAutoConnect(LONG autoConnect) override;

    const sim::ZelmProfile& Value() const { return profile_; }
    LONG Ranking() const { return ranking_; }

private:
    sim::ZelmProfile profile_;
    // Stays -1 until SetRanking stores a position; SetRanking refuses anything below -1.
    LONG ranking_ = -1;
};

// A profile object of the stand-in behind an interface pointer, or null.
Profile* ProfileOf(IZelmWLANProfile* profile);

class Bss : public IZelmBss, public ComObjectBase {
public:
    // The access point is copied, so later changes to the sim point are not seen here.
    Bss(sim::AccessPoint point, std::string adapterId) : point_(std::move(point)), adapterId_(std::move(adapterId)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetHardwareAddress(IZelmText** address) override;
    HRESULT GetPhyFlags(LONG* flags) override;
    HRESULT GetSignalLevel(LONG* level) override;
    HRESULT GetFrequency(LONG* kHz) override;

private:
    sim::AccessPoint point_;
    std::string adapterId_;
};

class Collection : public IZelmCollection, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT MoveTo(LONG index) override;
    HRESULT GetCount(LONG* count) override;
    HRESULT Next(IUnknown** item) override;
    // Lets the creator fill the list before handing the collection out; position_ starts at 0 and
    // only MoveTo and Next change it.
    ObjectList& Items() { return items_; }

private:
    ObjectList items_;
    size_t position_ = 0;
};

class Enumerator : public IZelmEnumerator, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT Next(ULONG count, IUnknown** item, ULONG* fetched) override;
    ObjectList& Items() { return items_; }

private:
    ObjectList items_;
    size_t position_ = 0;
};

// One visible network: the access points that share an SSID.
class VisibleNetwork : public IZelmWLAN, public IZelmBssList, public ComObjectBase {
public:
    // points holds the access points sharing ssid; profileName is what GetProfileName reports, and
    // adapterId goes to each Bss for its signal lookup.
    VisibleNetwork(std::string ssid, std::string profileName, std::vector<sim::AccessPoint> points, std::string adapterId)
        : ssid_(std::move(ssid)), profileName_(std::move(profileName)), points_(std::move(points)), adapterId_(std::move(adapterId)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }
    HRESULT GetProfileName(BSTR* name) override;
    HRESULT GetSsid(IZelmText** ssid) override;
    HRESULT GetEncryptionFlags(LONG* flags) override;
    HRESULT GetAuthenticationFlags(LONG* flags) override;
    HRESULT GetAccessPoints(IZelmCollection** accessPoints) override;

private:
    std::string ssid_, profileName_;
    std::vector<sim::AccessPoint> points_;
    std::string adapterId_;
};

}  // namespace hostwin::zelm
