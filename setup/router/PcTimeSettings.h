#pragma once
// What the router object asks of the computer's clock settings when it gives the router the
// computer's time zone: the standard offset of the local zone and whether the user switched off the
// automatic adjustment for daylight saving time. The built-in answer reads the local zone through
// Sxi::TimeZone and asks the installed SetupPlatform for the switch (the Windows binding reads
// "DisableAutoDaylightTimeSet" from the registry); tests install answers of their own.
#include <cstdint>

class PcTimeSettings {
public:
    virtual ~PcTimeSettings() = default;

    // The local zone's standard offset in minutes east of UTC; false when the zone cannot be read.
    virtual bool StandardOffsetMinutes(int32_t& minutes) = 0;
    // The automatic adjustment for daylight saving time is switched off.
    virtual bool IsDaylightAdjustmentDisabled() = 0;

    // The installed answer, or the built-in one.
    static PcTimeSettings& Instance();
    // Installs an answer (null: back to the built-in one). It must outlive its use.
    static void Install(PcTimeSettings* settings);
};
