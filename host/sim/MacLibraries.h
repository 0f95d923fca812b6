#pragma once
// The dynamic libraries a simulated Mac can load (dlopen of host/mac): each path names a table of
// exported symbols and their addresses. The standard system frameworks that our programs load at
// run time are present on every machine (the stand-ins add the exports they implement with
// AddStandardSymbol); tests add others (with addresses of their own functions), take libraries or
// symbols away, or make unloading fail.
//
// CoreWLAN follows the machine's release, decided on the first use of the table: absent before
// Mac OS X 10.6; from 10.6 on present with the version number "CoreWLANFrameworkVersionNumber" (a
// double) of its generation: 1xx on 10.6 (kCoreWlan106), 2xx from 10.7 on (kCoreWlan107 and ten
// more for each later release, up to 299). SetCoreWlanVersion replaces it; RemoveSymbol takes the
// version number away, RemoveLibrary the framework.
//
// Paths match exactly (the dynamic loader compares the path it was given, then the file). Each
// library counts its loads, so a test sees when the last handle closed it.
//
// Attach it with machine.State<sim::MacLibraries>().
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Machine;

class MacLibraries {
public:
    using Address = void (*)();

    static constexpr const char* kCoreWlanPath = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
    static constexpr const char* kCoreWlanVersionSymbol = "CoreWLANFrameworkVersionNumber";
    static constexpr double kCoreWlan106 = 121.0;
    static constexpr double kCoreWlan107 = 200.0;

    explicit MacLibraries(Machine& machine);

    // An export every simulated Mac's library has (a stand-in's own function), from the next
    // machine on.
    static void AddStandardSymbol(std::string path, std::string symbol, Address address);

    // An export CoreWLAN has wherever it is present (the stand-in's classes and key objects).
    static void AddCoreWlanExport(std::string symbol, Address address);

    // Adds a library or a symbol of it (the library is made when missing).
    void AddLibrary(const std::string& path);
    void AddSymbol(const std::string& path, const std::string& symbol, Address address);
    void RemoveLibrary(std::string_view path);
    void RemoveSymbol(std::string_view path, std::string_view symbol);
    // The next unload of the library reports an error (dlclose answers non-zero).
    void FailUnload(std::string_view path);
    // CoreWLAN present with this version number (its symbol back in place).
    void SetCoreWlanVersion(double version);
    // The version number CoreWLAN exports, if it is present and exports one.
    std::optional<double> CoreWlanVersion();

    // What the loader does: a load adds one to the count (false for an unknown library); a symbol's
    // address; an unload takes one away (false when the unload was made to fail, which still
    // takes it away).
    bool Load(std::string_view path);
    std::optional<Address> Symbol(std::string_view path, std::string_view symbol);
    bool Unload(std::string_view path);
    int Loads(std::string_view path);

private:
    struct Library {
        std::map<std::string, Address, std::less<>> symbols;
        int loads = 0;
        bool failUnload = false;
    };
    // Puts CoreWLAN in place for the machine's release, once (mutex_ held).
    void EnsureCoreWlanLocked();
    void AddCoreWlanExportsLocked();

    Machine& machine_;
    std::mutex mutex_;
    std::map<std::string, Library, std::less<>> libraries_;
    bool coreWlanDecided_ = false;
    double coreWlanVersion_ = 0;  // what the version symbol points at
};

}  // namespace sim
