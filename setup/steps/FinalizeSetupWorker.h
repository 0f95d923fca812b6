#pragma once
// Step 7, the last of the run: waits until the router reaches the internet after its
// reconfiguration, installs a firmware update the router's cloud service offers, records whether
// the cloud was reached, leaves a shortcut to the cloud service and a settings file on the desktop,
// shows the summary, offers a cloud account and sets the router's remote management to match,
// opens the cloud service in the browser, applies the automatic firmware-update choice and shows
// the success page as the wizard's closing page.
#include <cstdint>

#include "setup/engine/SetupWorker.h"
#include "sxi/core/String.h"

// The maker's cloud router-management site, and its account-creation page.
extern const char kCloudHomeAddress[];
extern const char kCloudCreateAccountAddress[];

// The text of the desktop settings file (lines end with CR LF; the last line, the cloud address,
// has no line end). The values start in one column: the longest label plus five.
Sxi::String DesktopSettingsText(const Sxi::String& title, const Sxi::String& ssidLabel,
                                const Sxi::String& wirelessPasswordLabel, const Sxi::String& routerPasswordLabel,
                                const Sxi::String& ssid, const Sxi::String& wirelessPassword,
                                const Sxi::String& routerPassword);

class FinalizeSetupWorker : public SetupWorker {
public:
    using SetupWorker::SetupWorker;

    int32_t Execute() override;

    // 0 when the internet answers, 1 when it does not; a router or cancel failure otherwise.
    int32_t WaitForInternetConnection(bool keepTrying);
    int32_t PollForFirmwareUpdateAvailable(bool& available);
    int32_t CheckForFirmwareUpdateAvailable(bool& available, int32_t& state);
    int32_t PerformFirmwareUpdate();
    // 0, or 1 when the file could not be written (the old file then stays as it was).
    int32_t CreateDesktopSettings();
    // The last shell-link result (0 or an HRESULT).
    int32_t CreateShortcut();
};
