#pragma once
// Helpers shared by the network areas of the Windows stand-in (device setup, device I/O, IP Helper,
// the connections manager, the network list); not a Windows interface.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/Network.h"
#include "host/win/com.h"

namespace hostwin {

// The current machine's network surroundings.
sim::Network& CurrentNetwork();

// "{XXXXXXXX-...}" or the same without braces, digits in either case.
std::optional<GUID> GuidFromText(std::string_view text);

// An address as IP Helper keeps it (the first byte lowest in memory) and back.
uint32_t ToIpAddr(sim::Ipv4 address);
sim::Ipv4 FromIpAddr(uint32_t address);

// QueryInterface of a stand-in object that offers IUnknown and one interface.
template <class Interface>
HRESULT QueryOwnInterface(Interface* self, REFIID riid, REFIID own, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, own)) {
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// An armed failure code as an HRESULT (a system error code becomes one).
inline HRESULT HresultOf(uint32_t code) {
    return static_cast<int32_t>(code) < 0 ? static_cast<HRESULT>(code) : HRESULT_FROM_WIN32(code);
}

// Makes a stand-in COM object and answers the interface asked for (the usual class factory).
template <class T>
HRESULT MakeComObject(REFIID riid, void** object) {
    auto* made = new T;
    HRESULT hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
}

// An enumerator over a list of made objects (IEnumNetConnection, IEnumNetworkConnections): Next
// hands out references, S_FALSE when fewer than asked remain.
template <class Enum, class Item>
class ComEnumerator : public Enum, public ComObjectBase {
public:
    ComEnumerator(const IID& iid, std::vector<Item*> items, const char* nextPoint)
        : iid_(iid), items_(std::move(items)), nextPoint_(nextPoint) {}
    ~ComEnumerator() override {
        for (Item* item : items_) item->Release();
    }
    HRESULT QueryInterface(REFIID riid, void** object) override { return QueryOwnInterface<Enum>(this, riid, iid_, object); }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT Next(ULONG count, Item** items, ULONG* fetched) override {
        if (!items || (count > 1 && !fetched)) return E_POINTER;
        if (auto code = sim::Machine::Current().failures().Take(nextPoint_)) return HresultOf(*code);
        ULONG given = 0;
        for (; given < count && next_ < items_.size(); ++given) {
            items[given] = items_[next_++];
            items[given]->AddRef();
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        next_ = std::min(items_.size(), next_ + count);
        return next_ < items_.size() ? S_OK : S_FALSE;
    }
    HRESULT Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT Clone(Enum** clone) override {
        if (!clone) return E_POINTER;
        for (Item* item : items_) item->AddRef();
        auto* copy = new ComEnumerator(iid_, items_, nextPoint_);
        copy->next_ = next_;
        *clone = copy;
        return S_OK;
    }

private:
    const IID& iid_;
    std::vector<Item*> items_;
    const char* nextPoint_;
    size_t next_ = 0;
};

}  // namespace hostwin
