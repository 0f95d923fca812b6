// The installed-locale list and the locale name table, built once per process.
#include "sxi/win/system/LocaleCache.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "host/win/nls.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/CriticalSection.h"
#include "sxi/core/Map.h"

namespace Sxi::LocaleCache {

namespace {

struct InstalledList {
    CriticalSection lock;
    std::atomic<bool> built{false};
    Array<Locale> locales;
};

struct NameTable {
    CriticalSection lock;
    std::atomic<bool> built{false};
    Map<String, unsigned long> lcids;
};

InstalledList& List() {
    static InstalledList list;
    return list;
}

NameTable& Table() {
    static NameTable table;
    return table;
}

// The list being built (its lock is held while the enumeration runs).
std::vector<Locale>* building = nullptr;

void AddInstalled(uint32_t lcid) {
    Locale locale = Locale::FromLcid(lcid);
    if (locale.IsNull() || locale.CountryCode().IsEmpty()) return;
    String name = locale.Name();
    auto position = std::lower_bound(building->begin(), building->end(), name,
                                     [](const Locale& entry, const String& key) { return entry.Name() < key; });
    if (position != building->end() && *position == locale) return;
    building->insert(position, locale);
}

BOOL CALLBACK OnSystemLocale(LPWSTR text) {
    // Eight hexadecimal digits ("00000409"): the bytes folded big-endian, the low 16 bits kept.
    ByteArray bytes = ByteArray::FromHex(String(text));
    uint32_t value = 0;
    for (int32_t i = 0; i < bytes.Size(); ++i) value = (value << 8) + bytes[i];
    value &= 0xFFFF;
    if (value != 0) AddInstalled(value);
    return TRUE;  // the enumeration always runs to the end
}

BOOL CALLBACK OnGroupLocale(LGRPID, LCID lcid, LPWSTR, LONG_PTR context) {
    auto& lcids = *reinterpret_cast<Map<String, unsigned long>*>(context);
    Locale locale = Locale::FromLcid(lcid & 0xFFFF);
    if (locale.IsNull()) return TRUE;
    String name = locale.Name();
    if (!name.IsEmpty() && lcids.Find(name) == lcids.End()) lcids[name] = locale.Lcid();
    return TRUE;
}

// Arabic, Armenian, Baltic, Central Europe, Cyrillic, Georgian, Greek, Hebrew, Indic, Japanese,
// Korean, Simplified Chinese, Traditional Chinese, Thai, Turkic, Vietnamese, Western Europe.
constexpr LGRPID kLanguageGroups[] = {13, 17, 3, 2, 5, 16, 4, 12, 15, 7, 8, 10, 9, 11, 6, 14, 1};

}  // namespace

Array<Locale> Installed() {
    InstalledList& list = List();
    if (list.built.load(std::memory_order_acquire)) return list.locales;
    ScopedLock lock(list.lock);
    if (!list.built.load(std::memory_order_relaxed)) {
        std::vector<Locale> locales;
        building = &locales;
        EnumSystemLocalesW(&OnSystemLocale, LCID_INSTALLED);
        building = nullptr;
        list.locales = Array<Locale>(locales);
        // An empty list (the enumeration failed) is tried again on the next use.
        list.built.store(!locales.empty(), std::memory_order_release);
    }
    return list.locales;
}

uint32_t LcidOfName(const String& name) {
    NameTable& table = Table();
    auto lookUp = [&] {
        auto it = table.lcids.Find(name);
        return it == table.lcids.End() ? 0u : static_cast<uint32_t>(it->second);
    };
    if (table.built.load(std::memory_order_acquire)) return lookUp();
    ScopedLock lock(table.lock);
    if (!table.built.load(std::memory_order_relaxed)) {
        Map<String, unsigned long> lcids;
        for (const Locale& locale : Installed()) lcids[locale.Name()] = locale.Lcid();
        for (LGRPID group : kLanguageGroups)
            EnumLanguageGroupLocalesW(&OnGroupLocale, group, 0, reinterpret_cast<LONG_PTR>(&lcids));
        table.lcids = lcids;
        table.built.store(!lcids.IsEmpty(), std::memory_order_release);
    }
    return lookUp();
}

void Reset() {
    {
        ScopedLock lock(Table().lock);
        Table().built = false;
        Table().lcids = Map<String, unsigned long>();
    }
    ScopedLock lock(List().lock);
    List().built = false;
    List().locales = Array<Locale>();
}

}  // namespace Sxi::LocaleCache
