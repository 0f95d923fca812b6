#include "host/win/wmi.h"

#include <map>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

const CLSID CLSID_WbemLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemLocator = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const IID IID_IWbemServices = {0x9556DC99, 0x828C, 0x11CF, {0xA3, 0x7E, 0x00, 0xAA, 0x00, 0x32, 0x40, 0xC7}};
const IID IID_IEnumWbemClassObject = {0x027947E1, 0xD731, 0x11CE, {0xA3, 0x57, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_IWbemClassObject = {0xDC12A681, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

namespace hostwin {
namespace {

using Properties = std::map<std::string, std::string>;  // upper-case name -> value ("" is null)

// A code with the top bit set is passed through as an HRESULT. Any other code is a Win32 error, so
// 5 becomes 0x80070005.
HRESULT Code(uint32_t code) {
    return static_cast<int32_t>(code) < 0 ? static_cast<HRESULT>(code) : HRESULT_FROM_WIN32(code);
}

// Only IUnknown and the object's own interface are answered. The reference is added before the
// pointer is handed out, and on refusal *object is cleared.
template <class Interface>
HRESULT WmiAnswer(Interface* self, REFIID riid, REFIID own, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, own)) {
        self->AddRef();
        *object = self;
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

class ClassObject : public IWbemClassObject, public ComObjectBase {
public:
    explicit ClassObject(Properties properties) : properties_(std::move(properties)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return WmiAnswer<IWbemClassObject>(this, riid, IID_IWbemClassObject, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // The flags argument is ignored. An empty stored value reads as VT_NULL; any other value is a
    // newly allocated BSTR that the caller frees. The type is always reported as CIM_STRING.
    HRESULT Get(LPCWSTR name, LONG, VARIANT* value, CIMTYPE* type, LONG* flavor) override {
        if (!name || !value) return E_INVALIDARG;
        auto it = properties_.find(sim::AsciiUpper(ToUtf8(name)));
        if (it == properties_.end()) return WBEM_E_NOT_FOUND;
        VariantInit(value);
        if (it->second.empty()) {
            value->vt = VT_NULL;
        } else {
            value->vt = VT_BSTR;
            value->bstrVal = SysAllocString(FromUtf8(it->second).c_str());
        }
        if (type) *type = CIM_STRING;
        if (flavor) *flavor = 0;
        return WBEM_S_NO_ERROR;
    }

private:
    Properties properties_;
};

class Enumerator : public IEnumWbemClassObject, public ComObjectBase {
public:
    explicit Enumerator(std::vector<Properties> rows) : rows_(std::move(rows)) {}
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return WmiAnswer<IEnumWbemClassObject>(this, riid, IID_IEnumWbemClassObject, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    // The timeout is ignored. Each call continues from next_, creating a new ClassObject with a
    // copy of each row it hands out. With one row and count 2, the first call returns 1 object and
    // WBEM_S_FALSE, and a later call returns 0.
    HRESULT Next(LONG, ULONG count, IWbemClassObject** objects, ULONG* returned) override {
        if (!objects || !returned) return E_INVALIDARG;
        if (auto code = InjectedCode("IEnumWbemClassObject::Next")) return Code(*code);
        ULONG given = 0;
        while (given < count && next_ < rows_.size()) objects[given++] = new ClassObject(rows_[next_++]);
        *returned = given;
        return given == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }

private:
    std::vector<Properties> rows_;
    size_t next_ = 0;
};

// The WQL the stand-in understands: SELECT <* | name, name...> FROM <class>.
bool ParseQuery(const std::string& text, std::vector<std::string>& properties, std::string& className) {
    std::vector<std::string> words;
    std::string word;
    // The appended space flushes the last word. Commas count as separators, so "SELECT Name, Model
    // FROM Win32_ComputerSystem" yields five words.
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (words.size() < 4 || sim::AsciiUpper(words[0]) != "SELECT") return false;
    size_t from = 1;
    while (from < words.size() && sim::AsciiUpper(words[from]) != "FROM") properties.push_back(sim::AsciiUpper(words[from++]));
    // There must be at least one property and exactly one word after FROM. Without a FROM, from
    // reaches words.size() and the check fails, and a WHERE clause fails it too. In the example
    // above, from is 3 and 3 + 2 equals 5.
    if (properties.empty() || from + 2 != words.size()) return false;
    className = sim::AsciiUpper(words[from + 1]);
    return true;
}

class Services : public IWbemServices, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return WmiAnswer<IWbemServices>(this, riid, IID_IWbemServices, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT ExecQuery(const BSTR language, const BSTR query, LONG, IWbemContext*,
                      IEnumWbemClassObject** enumerator) override {
        if (!enumerator || !language || !query) return E_INVALIDARG;
        *enumerator = nullptr;
        // The output is cleared before the armed code is checked, so a failed call never leaves a
        // stale enumerator.
        if (auto code = InjectedCode("IWbemServices::ExecQuery")) return Code(*code);
        if (sim::AsciiUpper(ToUtf8(language)) != "WQL") return WBEM_E_INVALID_QUERY_TYPE;
        std::vector<std::string> wanted;
        std::string className;
        if (!ParseQuery(ToUtf8(query), wanted, className)) return WBEM_E_INVALID_QUERY;
        // Values are read at query time; the row does not follow later changes to the machine.
        const sim::ComputerIdentity& computer = sim::Machine::Current().computer;
        Properties all;
        if (className == "WIN32_COMPUTERSYSTEM") {
            all = {{"NAME", computer.name},
                   {"MANUFACTURER", computer.manufacturer},
                   {"MODEL", computer.model},
                   {"SYSTEMTYPE", computer.systemType}};
        } else if (className == "WIN32_SYSTEMENCLOSURE") {
            all = {{"SERIALNUMBER", computer.serialNumber}};
        } else {
            return WBEM_E_INVALID_CLASS;
        }
        Properties row;
        for (const std::string& name : wanted) {
            // "*" copies every property into the row. Any name listed after it is already present,
            // so insert leaves it unchanged.
            if (name == "*") {
                row = all;
                continue;
            }
            auto it = all.find(name);
            // One unknown property name fails the whole query rather than being skipped.
            if (it == all.end()) return WBEM_E_INVALID_QUERY;
            row.insert(*it);
        }
        *enumerator = new Enumerator({row});
        return WBEM_S_NO_ERROR;
    }
};

class Locator : public IWbemLocator, public ComObjectBase {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        return WmiAnswer<IWbemLocator>(this, riid, IID_IWbemLocator, object);
    }
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(); }

    HRESULT ConnectServer(const BSTR resource, const BSTR, const BSTR, const BSTR, LONG, const BSTR, IWbemContext*,
                          IWbemServices** services) override {
        if (!services || !resource) return E_INVALIDARG;
        *services = nullptr;
        if (auto code = InjectedCode("IWbemLocator::ConnectServer")) return Code(*code);
        std::string name = sim::AsciiUpper(ToUtf8(resource));
        // The local namespace is accepted with or without the "\\.\" prefix. A path naming any
        // other server is refused.
        if (name != "\\\\.\\ROOT\\CIMV2" && name != "ROOT\\CIMV2") return WBEM_E_INVALID_NAMESPACE;
        *services = new Services;
        return WBEM_S_NO_ERROR;
    }
};

}  // namespace

HRESULT CreateWbemLocator(REFIID riid, void** object) {
    auto* locator = new Locator;
    // QueryInterface adds the reference the caller keeps. The Release that follows gives up this
    // function's own reference, whether or not the interface was found.
    HRESULT hr = locator->QueryInterface(riid, object);
    locator->Release();
    return hr;
}

}  // namespace hostwin
