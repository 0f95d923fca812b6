#pragma once
// Sxi::Networking::Network: a network that the system has identified behind a connection, held by
// its id (a GUID) in the system's network list; the null network holds the null GUID. Only the id
// is kept, so a Network stays valid across calls and every operation looks the network up again.
//
// Besides the network list's name, description and category, the library keeps two things in step:
// the network's icon files (the stock icons "house", "office", "bench" or none of its own) and,
// from Windows 7 on, its place in the HomeGroup location lists "Home" and "Work". Declared for both
// platforms; the Windows half works over the Network List Manager (Vista and later: before Vista
// every operation answers false, 0 or an empty value), the Mac half answers the null values.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Guid.h"
#include "sxi/core/String.h"

namespace Sxi::Networking {

enum NetworkCategory : int32_t {
    NetworkCategoryUnknown = 0,  // also the answer of a failed read
    NetworkCategoryDomain = 1,
    NetworkCategoryPublic = 2,
    NetworkCategoryHome = 3,     // private, and in the HomeGroup's "Home" list (or with the house icon)
    NetworkCategoryWork = 4,     // private otherwise
};

// The network class the network list reports.
constexpr int kNetworkClassUnknown = 0;
constexpr int kNetworkClassIdentifying = 1;
constexpr int kNetworkClassIdentified = 2;
constexpr int kNetworkClassUnidentified = 3;

// Icon indexes.
constexpr int kNetworkIconOwn = 0;     // an icon of its own that matches no stock icon
constexpr int kNetworkIconHouse = 1;
constexpr int kNetworkIconOffice = 2;
constexpr int kNetworkIconBench = 3;
constexpr int kNetworkIconNone = 4;    // no icon of its own: the system's default

class Network {
public:
    Network() = default;
    explicit Network(const Guid& id) : id_(id) {}

    const Guid& Id() const { return id_; }
    bool IsNull() const { return id_.IsNull(); }
    bool Exists() const;

    String GetName() const;
    bool SetName(const String& name);
    String GetDescription() const;
    bool SetDescription(const String& text);
    NetworkCategory GetCategory() const;
    // Categories 1..4; sets the icon and the HomeGroup lists as well.
    bool SetCategory(NetworkCategory category);
    int GetIcon() const;
    // Icon indexes 1..4; after a failure the network's earlier icon files are put back.
    bool SetIcon(int icon);
    int GetNetworkClass() const;
    // The ids (GUID text without braces) of the adapters of the network's connections that have
    // any connectivity.
    Array<String> GetConnectedAdapterIds() const;
    bool IsConnected() const;

    // Keeps the HomeGroup lists in step: the network's name under "Home" for category 3, under
    // "Work" for 4, in neither otherwise. False for category 0 or when a list cannot be changed.
    static bool UpdateHomeGroup(const Network& network, const String& name, NetworkCategory category);
    static bool IsInHomeGroupHome(const Network& network);

private:
    Guid id_;
};

}  // namespace Sxi::Networking
