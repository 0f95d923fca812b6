#pragma once
// The Mac program's settings: property lists in the user's application folder
// (~/Library/Application Support/Corvane/Corvane Connect Setup), read when they exist and never
// written. Whatever the program stores during a run lives in memory until the process ends; reading
// creates no file and no folder.
//
//   "com.corvane.corvaneconnectsetup.settings.plist"  the settings store
//   "debug.plist"                                      "RedirDomainOverride", read anew at each use
//   "com.corvane.corvaneconnectsetup.metrics.plist"    the metrics store
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "setup/engine/SettingsKey.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace macsetup {

inline constexpr char kSettingsPlistName[] = "com.corvane.corvaneconnectsetup.settings.plist";
inline constexpr char kDebugPlistName[] = "debug.plist";
inline constexpr char kMetricsPlistName[] = "com.corvane.corvaneconnectsetup.metrics.plist";
inline constexpr char kDefaultRedirDomain[] = "redir.corvane.com";

// The user application folder; empty when the user has no Application Support folder.
Sxi::String GetUserAppFolder();

// A settings store over a property list's strings and numbers, held in memory: the file is read
// once (a missing, unreadable or non-dictionary file gives an empty store) and never written.
class PlistSettingsStore : public SettingsKey {
public:
    // The values of the file; empty when it does not exist.
    static std::shared_ptr<PlistSettingsStore> Load(const Sxi::String& path);

    Sxi::String ReadString(const Sxi::String& name) override;
    uint32_t ReadNumber(const Sxi::String& name) override;
    bool WriteString(const Sxi::String& name, const Sxi::String& value) override;
    bool WriteNumber(const Sxi::String& name, uint32_t value) override;
    bool DeleteValue(const Sxi::String& name) override;
    // Forgets every value (the file stays as it is).
    bool DeleteKey() override;

private:
    struct Value {
        bool isNumber = false;
        Sxi::String text;
        uint32_t number = 0;
    };
    std::mutex mutex_;
    std::map<std::u16string, Value> values_;
};

// The debug store of the Mac program: of its values only "RedirDomainOverride" is read, from
// "debug.plist" at every read; everything else reads empty and writes are refused. (Tools that run
// the program against simulated services name the further texts they hand it.)
class MacDebugStore : public SettingsKey {
public:
    explicit MacDebugStore(Sxi::String folder, std::vector<Sxi::String> names = {Sxi::String("RedirDomainOverride")})
        : folder_(std::move(folder)), names_(std::move(names)) {}
    Sxi::String ReadString(const Sxi::String& name) override;
    uint32_t ReadNumber(const Sxi::String&) override { return 0; }
    bool WriteString(const Sxi::String&, const Sxi::String&) override { return false; }
    bool WriteNumber(const Sxi::String&, uint32_t) override { return false; }
    bool DeleteValue(const Sxi::String&) override { return false; }

private:
    Sxi::String folder_;
    std::vector<Sxi::String> names_;
};

// The stores of the settings and the debug list of the user application folder.
struct MacSettingsStores {
    std::shared_ptr<PlistSettingsStore> settings;
    std::shared_ptr<MacDebugStore> debug;
};
MacSettingsStores LoadSettingsPlists(const Sxi::String& folder);
// The metrics list's values (a new store at each call).
std::shared_ptr<PlistSettingsStore> LoadMetricsPlist(const Sxi::String& folder);

// "RedirDomainOverride" of the folder's "debug.plist" when it holds a non-empty text, read now;
// else the maker's redirect host.
Sxi::String GetMacRedirDomain(const Sxi::String& folder);

}  // namespace macsetup
