#pragma once
// The dynamic libraries a simulated Mac can load (dlopen of host/mac): each path names a table of
// exported symbols and their addresses. The standard system frameworks that our programs load at
// run time are present on every machine; tests add others (with addresses of their own functions),
// take libraries or symbols away, or make unloading fail.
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

    MacLibraries();

    // Adds a library or a symbol of it (the library is made when missing).
    void AddLibrary(const std::string& path);
    void AddSymbol(const std::string& path, const std::string& symbol, Address address);
    void RemoveLibrary(std::string_view path);
    void RemoveSymbol(std::string_view path, std::string_view symbol);
    // The next unload of the library reports an error (dlclose answers non-zero).
    void FailUnload(std::string_view path);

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
    std::mutex mutex_;
    std::map<std::string, Library, std::less<>> libraries_;
};

}  // namespace sim
