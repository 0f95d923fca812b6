/*
 * Runs the LAN step on the worker thread: draws random proposals for the Wi-Fi name, Wi-Fi key and
 * administrator password, lets the page controller return the user's edits through a
 * LanSettingsRequest, derives the guest network's name and key, then writes all of it to the
 * router. Execute calls GetUserLanSettings and then MakeGuestNetworkSettings, because the guest
 * name is built from the Wi-Fi name the user confirmed; the five member strings carry the values
 * between these calls. Cancel and back are polled between router writes, and are held off while
 * the Wi-Fi and the router's name change together.
 */
#include "setup/steps/ConfigureLanWorker.h"

#include "setup/engine/ApplicationBase.h"
#include "setup/engine/ErrorCodes.h"
#include "setup/engine/SetupLog.h"
#include "setup/engine/SetupThread.h"
#include "setup/router/Hotspot.h"
#include "setup/steps/RandomProposals.h"
#include "setup/steps/StepNotifications.h"

namespace {

constexpr int32_t kMaxSsidLength = 32;
constexpr int32_t kShortestCutName = 5;

Sxi::String Localized(const char* id) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetLocalizedString(id) : Sxi::String();
}

// A developer override of a proposal, when one is set.
void ApplyDebugOverride(const char* name, Sxi::String& value) {
    ApplicationBase* app = ApplicationBase::Instance();
    if (!app) return;
    const Sxi::String simulated = app->GetDebugString(name);
    // An empty debug string means no override, so the random proposal stays.
    if (!simulated.IsEmpty()) value = simulated;
}

void SetDebugString(const char* name, const Sxi::String& value) {
    if (ApplicationBase* app = ApplicationBase::Instance()) app->SetDebugString(name, value);
}

// Lifts the cancel suppression on every path out of the writes it guards.
class CancelSuppression {
public:
    // Lives on the stack around the guarded writes; the destructor lifts the suppression on every
    // way out of the block, including an early return.
    explicit CancelSuppression(SetupThread& thread) : thread_(thread) { thread_.SuppressCancel(true); }
    ~CancelSuppression() { thread_.SuppressCancel(false); }
    CancelSuppression(const CancelSuppression&) = delete;
    CancelSuppression& operator=(const CancelSuppression&) = delete;

private:
    SetupThread& thread_;
};

}  // namespace

Sxi::String MakeGuestSsid(const Sxi::String& ssid, const Sxi::String& suffix) {
    Sxi::String name = ssid, tail = suffix;
    // Worked cases with the 32 limit: a 30-character name and 6-character suffix keep 26 + 6; a
    // 30-character name and 30-character suffix keep 5 (raised from 2) and cut the suffix to 27; a
    // 3-character name and 31-character suffix keep the whole name and cut the suffix to 29.
    if (name.Length() + tail.Length() > kMaxSsidLength) {
        int32_t keep = kMaxSsidLength - tail.Length();
        if (name.Length() > keep) {
            if (keep < kShortestCutName) keep = kShortestCutName;
            name = name.Mid(0, keep);
        }
        if (name.Length() + tail.Length() > kMaxSsidLength) tail = tail.Mid(0, kMaxSsidLength - name.Length());
    }
    return name + tail;
}

int32_t ConfigureLanWorker::Execute() {
    SetupThread& thread = *setupThread_;
    thread.ShowProgress(75, 85, 45, Localized("IDS_PROGRESS_CONFIGURINGNETWORK"));
    if (const int32_t result = GetUserLanSettings()) return result;
    if (const int32_t result = MakeGuestNetworkSettings()) return result;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;

    Hotspot& hotspot = Hotspot::Instance();
    int32_t result = 0;
    {
        // The Wi-Fi and the router's name change together: a cancel in between would leave the
        // computer on a network the router no longer names after itself.
        CancelSuppression suppression(thread);
        result = hotspot.ConfigureWifi(ssid_, wirelessPassword_, guestSsid_, guestPassword_);
        // The device name is written only when the Wi-Fi write did not fail, and its result then
        // decides the return below.
        if (result >= 0) {
            result = hotspot.SetDeviceName(ssid_);
            (void)CheckCancelOrBack(thread);  // inert while suppressed: requests wait for the next check
        }
    }
    if (result < 0) return result;

    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    // Written outside the suppression, so a stop found just before returns with the new Wi-Fi and
    // device name already on the router.
    result = hotspot.SetRouterPassword(routerPassword_);
    // A cancel or back found after the write wins over the write's own failure.
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    if (result < 0) return result;

    // The time zone write's result is the step's result, unless a last cancel check stops it.
    result = hotspot.SetTimeZoneFromPc();
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    return result;
}

int32_t ConfigureLanWorker::GetUserLanSettings() {
    SetupThread& thread = *setupThread_;
    LanSettingsRequest request;
    request.ssid = GenerateRandomWordCombination("ssid.first.words.dict", "ssid.second.words.dict");
    request.wirelessPassword = GenerateRandomPassword(10, kPasswordAlphabet);
    request.routerPassword = GenerateRandomPassword(10, kPasswordAlphabet);
    // Overrides are applied after drawing, so a set debug value replaces the random one before the
    // emptiness check below.
    ApplyDebugOverride("SimulateNewSsid", request.ssid);
    ApplyDebugOverride("SimulateNewWirelessPassword", request.wirelessPassword);
    ApplyDebugOverride("SimulateNewRouterPassword", request.routerPassword);
    // Without random proposals the page would offer empty or guessable values: stop before the
    // router is touched.
    if (request.ssid.IsEmpty() || request.wirelessPassword.IsEmpty() || request.routerPassword.IsEmpty()) {
        SetupLog(LogError, "GetUserLanSettings: could not propose the new network settings (random source or word lists)");
        return kHotspotFail;
    }

    // The user's edits come back in the same request, and they are copied into the members only
    // after a cancel check finds no stop.
    if (const int32_t failed = thread.NotifyForegroundThread(StepNotification::LanSettings, &request)) return failed;
    if (const int32_t stop = CheckCancelOrBack(thread)) return stop;
    ssid_ = request.ssid;
    wirelessPassword_ = request.wirelessPassword;
    routerPassword_ = request.routerPassword;
    return 0;
}

int32_t ConfigureLanWorker::MakeGuestNetworkSettings() {
    // Reads ssid_ as GetUserLanSettings left it, so this must run after that call.
    guestSsid_ = MakeGuestSsid(ssid_, Localized("IDS_GUEST_NETWORK_SSID_SUFFIX"));
    guestPassword_ = GenerateRandomWordCombination("guest.password.first.words.dict", "guest.password.second.words.dict");
    if (guestPassword_.IsEmpty()) {
        SetupLog(LogError, "MakeGuestNetworkSettings: could not make the guest network's key");
        return kHotspotFail;
    }
    // The name goes to the debug store; the key is a secret and is written nowhere.
    SetDebugString("NewGuestSsid", guestSsid_);
    return 0;
}
