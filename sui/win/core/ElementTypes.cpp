#include "sui/win/core/ElementTypes.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/SuiRuntime.h"

namespace {

struct Registration {
    SuiString name;
    int typeId = 0;
    ElementFactory factory = nullptr;
    bool topLevel = false;
};

using Registry = std::vector<std::unique_ptr<Registration>>;

Registry* g_registry = nullptr;
// The first units (below 128) of every name ever registered: a name whose first unit has no bit is
// none of them, answered without visiting the records (markup asks for names the registry lacks
// too). Never cleared: a stale bit only costs a search.
uint64_t g_registeredFirstUnits[2] = {0, 0};

// Made on first use; torn down with the runtime.
Registry* GetRegistry(bool create) { return create ? ObtainFrameworkSingleton(g_registry) : g_registry; }

const Registration* Find(const WCHAR* name) {
    if (!g_registry) return nullptr;
    const WCHAR first = name ? name[0] : 0;
    if (first < 128 && !((g_registeredFirstUnits[first >> 6] >> (first & 63)) & 1)) return nullptr;
    for (const auto& record : *g_registry)
        if (record->name.c_str()[0] == first && StringsEqual(record->name.c_str(), name)) return record.get();
    return nullptr;
}

}  // namespace

bool RegisterElementType(const WCHAR* name, int typeId, ElementFactory factory, bool topLevel) {
    if (IsNullOrEmpty(name) || !factory) return false;
    Registry* registry = GetRegistry(true);
    if (!registry || Find(name)) return false;
    auto record = std::unique_ptr<Registration>(new (std::nothrow) Registration);
    if (!record || !record->name.Assign(name)) return false;
    record->typeId = typeId;
    record->factory = factory;
    record->topLevel = topLevel;
    if (name[0] < 128) g_registeredFirstUnits[name[0] >> 6] |= uint64_t{1} << (name[0] & 63);
    try {
        registry->push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

int LookupElementTypeId(const WCHAR* name) {
    const Registration* record = Find(name);
    return record ? record->typeId : 0;
}

ElementFactory LookupElementFactory(const WCHAR* name) {
    const Registration* record = Find(name);
    return record ? record->factory : nullptr;
}

bool IsTopLevelElementType(const WCHAR* name) {
    const Registration* record = Find(name);
    return record && record->topLevel;
}

int GetElementTypeCount() { return g_registry ? static_cast<int>(g_registry->size()) : 0; }

const WCHAR* GetElementTypeName(int index) {
    if (!g_registry || index < 0 || index >= GetElementTypeCount()) return u"";
    return (*g_registry)[static_cast<size_t>(index)]->name.c_str();
}

int AllocateElementTypeId() {
    static int next = 0;
    return ++next;
}
