#pragma once
// Step 5 of the run: the router's internet side. Checks that the WAN cable is plugged in (page 19,
// at most three reports), finds out whether the line is DHCP or PPPoE, asks for the ISP's PPPoE
// credentials (page 21) and writes them to the router, clones the computer's wired MAC address onto
// the router's WAN side for a DHCP line, and ends once the computer reaches the internet through
// the router (page 20 with the troubleshooting steps while it does not). A WAN that cannot be made
// to work ends with S_E_CANNOT_CONFIGURE_WAN, which the run turns into success.
#include <cstdint>

#include "setup/engine/SetupWorker.h"
#include "sxi/core/String.h"

class ConfigureWanWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    int32_t Execute() override;

    // The helpers each answer 0 (or 1 where said) for success, else a setup result code.
    int32_t EnsureWanCableConnectedAllowUserRetry();
    // S_E_WAN_CABLE_UNPLUGGED for a disconnected line, S_E_WAN_CONNECTION_UNKNOWN for a status that
    // says neither plugged nor unplugged.
    int32_t CheckWanCableConnected();
    // The router's own WAN reconfiguration, then 10 seconds.
    int32_t WaitForWanReconfiguration();
    int32_t ConfigureWanConnection();
    // type in: the seed (4, detecting); out: 0 DHCP or 1 PPPoE (anything unclear becomes DHCP).
    int32_t PollForWanConnectionType(int32_t& type);
    int32_t ConfigurePppDeviceAllowUserRetry();
    // Page 21: the credentials in and out; S_E_CANNOT_CONFIGURE_WAN when the user skips.
    int32_t GetUserPppCredentials(bool firstRequest, Sxi::String& username, Sxi::String& password);
    // 0 once the router has a WAN address, 1 when it has none after 90 seconds.
    int32_t PollForWanIP();
    // 0 with a WAN address, 1 without.
    int32_t CheckForWanIP();
    int32_t CheckDhcpInternetConnectionAllowUserRetry();
    // 1 when there is no wired adapter to clone.
    int32_t CloneMacAddress();
};
