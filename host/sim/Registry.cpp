/*
 * Builds an in-memory registry tree. Each root is a Key whose subkeys are shared_ptrs kept sorted
 * by CompareNames, a case-insensitive comparison, and whose values keep insertion order. Public
 * methods take mutex_, convert UTF-8 paths to UTF-16 parts and walk from a root with the Locked
 * helpers; only SetRaw, CreateKey and DenyAccess create missing keys. Values are stored as typed
 * little-endian bytes that the typed setters encode and the getters decode. Adding or removing a
 * subkey or a value fires the matching watches of that key, and deleting a tree marks every
 * removed key deleted and fires all of its watches.
 */
#include "host/sim/Registry.h"

#include <algorithm>

#include "host/sim/Utf16.h"

namespace sim {

namespace {

// Folds only ASCII and Latin-1 letters, so 0xE9 matches 0xC9; other characters compare as they
// are, and names that differ in case outside this range stay distinct.
char16_t RegistryUpper(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    // Latin-1 lower-case letters (except the division sign and y with diaeresis).
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
    return c;
}

bool RegistrySameName(std::u16string_view a, std::u16string_view b) { return Registry::CompareNames(a, b) == 0; }

// The low byte goes first: 0x1234 becomes 34 12.
void AppendLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t v) {
    AppendLe16(out, v & 0xFFFF);
    AppendLe16(out, v >> 16);
}

// terminate appends two zero bytes: "AB" becomes 41 00 42 00 00 00.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool terminate) {
    std::vector<uint8_t> out;
    out.reserve((text.size() + 1) * 2);
    for (char16_t c : text) AppendLe16(out, c);
    if (terminate) AppendLe16(out, 0);
    return out;
}

// Passing ~0u matches every watch filter; the recursion reaches the whole subtree, and because
// FireWatches drops the watches it fires, each of them fires once.
void MarkDeleted(Registry::Key& key) {
    key.deleted = true;
    key.FireWatches(~0u);
    for (auto& sub : key.subkeys) MarkDeleted(*sub);
}

// A transition date of a zone record: month, day of week (0 = Sunday), week of month (5 = last), time.
struct Transition {
    uint16_t month = 0, dayOfWeek = 0, week = 0, hour = 0, minute = 0;
};

// Writes eight 16-bit fields, 16 bytes in all; the week goes in the slot a SYSTEMTIME uses for the
// day.
void AppendSystemTime(std::vector<uint8_t>& out, const Transition& t) {
    AppendLe16(out, 0);  // year 0: a yearly rule
    AppendLe16(out, t.month);
    AppendLe16(out, t.dayOfWeek);
    AppendLe16(out, t.week);
    AppendLe16(out, t.hour);
    AppendLe16(out, t.minute);
    // Seconds and milliseconds are zero.
    AppendLe16(out, 0);
    AppendLe16(out, 0);
}

// bias and daylightBias go as 32-bit fields into the TZI value, with zero written for the standard
// bias between them.
struct ZoneSeed {
    const char* key;
    const char* display;
    const char* standardName;
    const char* daylightName;
    int32_t bias;
    int32_t daylightBias;
    Transition standardDate;
    Transition daylightDate;
};

// A handful of real zones with the rules the system records for them.
const ZoneSeed kZones[] = {
    {"UTC", "(UTC) Coordinated Universal Time", "Coordinated Universal Time", "Coordinated Universal Time", 0, 0,
     {}, {}},
    {"GMT Standard Time", "(UTC) Dublin, Edinburgh, Lisbon, London", "GMT Standard Time", "GMT Daylight Time", 0,
     -60, {10, 0, 5, 2, 0}, {3, 0, 5, 1, 0}},
    {"W. Europe Standard Time", "(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna",
     "W. Europe Standard Time", "W. Europe Daylight Time", -60, -60, {10, 0, 5, 3, 0}, {3, 0, 5, 2, 0}},
    {"Romance Standard Time", "(UTC+01:00) Brussels, Copenhagen, Madrid, Paris", "Romance Standard Time",
     "Romance Daylight Time", -60, -60, {10, 0, 5, 3, 0}, {3, 0, 5, 2, 0}},
    {"Eastern Standard Time", "(UTC-05:00) Eastern Time (US & Canada)", "Eastern Standard Time",
     "Eastern Daylight Time", 300, -60, {11, 0, 1, 2, 0}, {3, 0, 2, 2, 0}},
    {"Pacific Standard Time", "(UTC-08:00) Pacific Time (US & Canada)", "Pacific Standard Time",
     "Pacific Daylight Time", 480, -60, {11, 0, 1, 2, 0}, {3, 0, 2, 2, 0}},
    {"India Standard Time", "(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi", "India Standard Time",
     "India Daylight Time", -330, -60, {}, {}},
    {"Tokyo Standard Time", "(UTC+09:00) Osaka, Sapporo, Tokyo", "Tokyo Standard Time", "Tokyo Daylight Time",
     -540, -60, {}, {}},
    {"AUS Eastern Standard Time", "(UTC+10:00) Canberra, Melbourne, Sydney", "AUS Eastern Standard Time",
     "AUS Eastern Daylight Time", -600, -60, {4, 0, 1, 3, 0}, {10, 0, 1, 2, 0}},
};

}  // namespace

// ---- Key ----

Registry::Key* Registry::Key::FindSubkey(std::u16string_view name) const {
    // A linear scan with the case-insensitive match, even though subkeys are sorted.
    for (auto& sub : subkeys)
        if (RegistrySameName(sub->name, name)) return sub.get();
    return nullptr;
}

Registry::Value* Registry::Key::FindValue(std::u16string_view name) {
    for (auto& value : values)
        if (RegistrySameName(value.name, name)) return &value;
    return nullptr;
}

const Registry::Value* Registry::Key::FindValue(std::u16string_view name) const {
    return const_cast<Key*>(this)->FindValue(name);
}

// lower_bound keeps subkeys sorted. With "Alpha" and "Gamma" present, "beta" is inserted before
// "Gamma"; "alpha" finds "Alpha" and is returned with no watch fired. Only a newly created key
// fires kWatchSubkeys.
Registry::Key* Registry::Key::ObtainSubkey(std::u16string_view name, bool* created) {
    if (created) *created = false;
    auto at = std::lower_bound(subkeys.begin(), subkeys.end(), name,
                               [](const std::shared_ptr<Key>& k, std::u16string_view n) {
                                   return CompareNames(k->name, n) < 0;
                               });
    if (at != subkeys.end() && RegistrySameName((*at)->name, name)) return at->get();
    auto key = std::make_shared<Key>();
    key->name = std::u16string(name);
    key->parent = this;
    Key* result = key.get();
    subkeys.insert(at, std::move(key));
    if (created) *created = true;
    FireWatches(Registry::kWatchSubkeys);
    return result;
}

void Registry::Key::SetValue(std::u16string_view name, uint32_t type, std::vector<uint8_t> data) {
    // Replacing keeps the value's position and its stored name's original case.
    if (Value* existing = FindValue(name)) {
        existing->type = type;
        existing->data = std::move(data);
    } else {
        values.push_back(Value{std::u16string(name), type, std::move(data)});
    }
    FireWatches(Registry::kWatchValues);
}

bool Registry::Key::RemoveValue(std::u16string_view name) {
    auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return RegistrySameName(v.name, name); });
    if (it == values.end()) return false;
    values.erase(it);
    FireWatches(Registry::kWatchValues);
    return true;
}

bool Registry::Key::RemoveSubkey(std::u16string_view name) {
    auto it = std::find_if(subkeys.begin(), subkeys.end(),
                           [&](const std::shared_ptr<Key>& k) { return RegistrySameName(k->name, name); });
    if (it == subkeys.end()) return false;
    // Marked before the erase, so watches fire while the key is still linked; holders of its
    // shared_ptr keep the object but see deleted set and no parent.
    MarkDeleted(**it);
    (*it)->parent = nullptr;
    subkeys.erase(it);
    FireWatches(Registry::kWatchSubkeys);
    return true;
}

// Drops watches whose alive check now fails before adding; watches without an alive check are
// kept.
void Registry::Key::AddWatch(Watch watch) {
    std::erase_if(watches, [](const Watch& w) { return w.alive && !w.alive(); });
    watches.push_back(std::move(watch));
}

// Watches are one-shot: a watch whose filter matches change is removed and fired; a non-matching
// watch stays unless it is dead. Firing happens after the erase, so a watch re-added during fire
// is not fired again in this pass.
void Registry::Key::FireWatches(uint32_t change) {
    if (watches.empty()) return;
    std::vector<Watch> due;
    std::erase_if(watches, [&](Watch& w) {
        if (!(w.filter & change)) return w.alive && !w.alive();
        due.push_back(std::move(w));
        return true;
    });
    for (Watch& w : due)
        if (!w.alive || w.alive()) w.fire();
}

// ---- Registry ----

Registry::Registry() {
    // The roots must exist before the walks below.
    for (auto& root : roots_) root = std::make_shared<Key>();
    // The keys every installation has.
    WalkOrCreateLocked(Root::CurrentUser, "Software\\Microsoft\\Windows\\CurrentVersion");
    WalkOrCreateLocked(Root::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    WalkOrCreateLocked(Root::LocalMachine, "SYSTEM\\CurrentControlSet\\Control");
    WalkOrCreateLocked(Root::LocalMachine, "SYSTEM\\CurrentControlSet\\Services");
    SeedTimeZones();
}

Registry::Key& Registry::RootKey(Root root) { return *roots_[static_cast<int>(root)]; }

std::shared_ptr<Registry::Key> Registry::SharedRoot(Root root) { return roots_[static_cast<int>(root)]; }

// Compares character by character after folding, and a shorter prefix sorts first: "abc" against
// "ABCD" gives -1.
int Registry::CompareNames(std::u16string_view a, std::u16string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = RegistryUpper(a[i]), y = RegistryUpper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// An empty path gives no parts, which means the starting key, and a single trailing backslash is
// dropped. Any empty component is refused: "A\B\" gives {A, B}, while "A\\B", "\A" and "A\\" give
// nullopt.
std::optional<std::vector<std::u16string>> Registry::SplitPath(std::u16string_view path) {
    std::vector<std::u16string> parts;
    if (path.empty()) return parts;
    if (path.back() == u'\\') path.remove_suffix(1);
    size_t start = 0;
    while (true) {
        size_t end = path.find(u'\\', start);
        std::u16string_view part = path.substr(start, end == std::u16string_view::npos ? path.size() - start : end - start);
        if (part.empty()) return std::nullopt;
        parts.emplace_back(part);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// With an empty path the starting key itself is returned.
Registry::Key* Registry::Walk(Key& from, std::u16string_view path) {
    auto parts = SplitPath(path);
    if (!parts) return nullptr;
    Key* key = &from;
    for (auto& part : *parts) {
        key = key->FindSubkey(part);
        if (!key) return nullptr;
    }
    return key;
}

Registry::Key* Registry::WalkLocked(Root root, std::string_view path) { return Walk(RootKey(root), Utf8ToUtf16(path)); }

Registry::Key* Registry::WalkOrCreateLocked(Root root, std::string_view path) {
    auto parts = SplitPath(Utf8ToUtf16(path));
    if (!parts) return nullptr;
    Key* key = &RootKey(root);
    // Every missing part is created, and each creation fires its parent's kWatchSubkeys.
    for (auto& part : *parts) key = key->ObtainSubkey(part);
    return key;
}

void Registry::CreateKey(Root root, std::string_view path) {
    std::lock_guard lock(mutex_);
    WalkOrCreateLocked(root, path);
}

bool Registry::KeyExists(Root root, std::string_view path) {
    std::lock_guard lock(mutex_);
    return WalkLocked(root, path) != nullptr;
}

bool Registry::DeleteTree(Root root, std::string_view path) {
    std::lock_guard lock(mutex_);
    Key* key = WalkLocked(root, path);
    // Roots have no parent, so an empty path, which walks to a root, cannot be deleted.
    if (!key || !key->parent) return false;
    return key->parent->RemoveSubkey(key->name);
}

bool Registry::DeleteValue(Root root, std::string_view path, std::string_view name) {
    std::lock_guard lock(mutex_);
    Key* key = WalkLocked(root, path);
    return key && key->RemoveValue(Utf8ToUtf16(name));
}

void Registry::SetRaw(Root root, std::string_view path, std::string_view name, uint32_t type,
                      std::vector<uint8_t> data) {
    std::lock_guard lock(mutex_);
    // Missing keys along the path are created before the value is stored.
    if (Key* key = WalkOrCreateLocked(root, path)) key->SetValue(Utf8ToUtf16(name), type, std::move(data));
}

void Registry::SetString(Root root, std::string_view path, std::string_view name, std::string_view value) {
    // Stored as NUL-terminated UTF-16 with type kString.
    SetRaw(root, path, name, kString, Utf16Bytes(Utf8ToUtf16(value), true));
}

void Registry::SetDword(Root root, std::string_view path, std::string_view name, uint32_t value) {
    std::vector<uint8_t> data;
    AppendLe32(data, value);
    SetRaw(root, path, name, kDword, std::move(data));
}

void Registry::SetBinary(Root root, std::string_view path, std::string_view name, std::vector<uint8_t> data) {
    SetRaw(root, path, name, kBinary, std::move(data));
}

// Each string is terminated and one more zero follows: {"a","b"} becomes a\0b\0\0, and an empty
// list gives just two zero bytes.
void Registry::SetMultiString(Root root, std::string_view path, std::string_view name,
                              const std::vector<std::string>& values) {
    std::vector<uint8_t> data;
    for (auto& v : values) {
        auto bytes = Utf16Bytes(Utf8ToUtf16(v), true);
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    AppendLe16(data, 0);
    SetRaw(root, path, name, kMultiString, std::move(data));
}

// Returns a copy taken under the lock.
std::optional<Registry::Value> Registry::GetValue(Root root, std::string_view path, std::string_view name) {
    std::lock_guard lock(mutex_);
    Key* key = WalkLocked(root, path);
    if (!key) return std::nullopt;
    const Value* value = key->FindValue(Utf8ToUtf16(name));
    if (!value) return std::nullopt;
    return *value;
}

std::optional<std::string> Registry::GetString(Root root, std::string_view path, std::string_view name) {
    auto value = GetValue(root, path, name);
    if (!value || value->type != kString) return std::nullopt;
    std::u16string text;
    // Reads byte pairs up to the first NUL or the end; an odd last byte is ignored, and only type
    // kString is accepted.
    for (size_t i = 0; i + 1 < value->data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(value->data[i] | (value->data[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return Utf16ToUtf8(text);
}

std::optional<uint32_t> Registry::GetDword(Root root, std::string_view path, std::string_view name) {
    auto value = GetValue(root, path, name);
    // Exactly four bytes of type kDword are required, otherwise nullopt.
    if (!value || value->type != kDword || value->data.size() != 4) return std::nullopt;
    auto& d = value->data;
    // The top byte is widened first so that a value of 0x80 or more is not shifted into an int's
    // sign bit.
    return static_cast<uint32_t>(d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<uint32_t>(d[3]) << 24));
}

std::vector<std::string> Registry::SubkeyNames(Root root, std::string_view path) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if (Key* key = WalkLocked(root, path))
        for (auto& sub : key->subkeys) names.push_back(Utf16ToUtf8(sub->name));
    return names;
}

std::vector<std::string> Registry::ValueNames(Root root, std::string_view path) {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    if (Key* key = WalkLocked(root, path))
        for (auto& value : key->values) names.push_back(Utf16ToUtf8(value.name));
    return names;
}

// Creates the key if it is missing; changing the flags fires no watches.
void Registry::DenyAccess(Root root, std::string_view path, bool read, bool write) {
    std::lock_guard lock(mutex_);
    if (Key* key = WalkOrCreateLocked(root, path)) {
        key->denyRead = read;
        key->denyWrite = write;
    }
}

// Each zone key gets Display, Dlt and Std strings and a 44-byte TZI value: three 4-byte biases
// plus two 16-byte transitions.
void Registry::SeedTimeZones() {
    Key* zones = WalkOrCreateLocked(Root::LocalMachine, kTimeZonesPath);
    for (const ZoneSeed& zone : kZones) {
        Key* key = zones->ObtainSubkey(Utf8ToUtf16(zone.key));
        key->SetValue(u"Display", kString, Utf16Bytes(Utf8ToUtf16(zone.display), true));
        key->SetValue(u"Dlt", kString, Utf16Bytes(Utf8ToUtf16(zone.daylightName), true));
        key->SetValue(u"Std", kString, Utf16Bytes(Utf8ToUtf16(zone.standardName), true));
        std::vector<uint8_t> tzi;
        AppendLe32(tzi, static_cast<uint32_t>(zone.bias));
        AppendLe32(tzi, 0);  // standard bias
        AppendLe32(tzi, static_cast<uint32_t>(zone.daylightBias));
        AppendSystemTime(tzi, zone.standardDate);
        AppendSystemTime(tzi, zone.daylightDate);
        key->SetValue(u"TZI", kBinary, std::move(tzi));
    }
}

}  // namespace sim
