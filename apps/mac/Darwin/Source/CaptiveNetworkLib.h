#pragma once
// The private CaptiveNetwork framework, loaded for each hand-over: its one function tells the
// system which networks the program signs in to itself, so the system's captive-network assistant
// leaves them alone.
#include "sxi/core/Array.h"
#include "sxi/core/DynLib.h"
#include "sxi/core/String.h"

class CaptiveNetworkLib : public Sxi::DynLib {
public:
    CaptiveNetworkLib();
    ~CaptiveNetworkLib() override = default;

    // Hands the whole list over; false when the library or its function is missing, or the
    // system refused the list.
    bool SetSupportedSsids(const Sxi::Array<Sxi::String>& ssids) const;
};
