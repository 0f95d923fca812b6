/*
 * Maps Wi-Fi channel numbers to centre frequencies in MHz and back, and groups a frequency into
 * its band.
 */
#include "sxi/core/WifiChannel.h"

namespace Sxi::Networking {

uint32_t ChannelToFrequency(uint32_t channel) {
    if (channel >= 1 && channel <= 13) return 2407 + 5 * channel;
    if (channel == 14) return 2484;
    if (channel >= 34 && channel <= 165) return 5000 + 5 * channel;
    if (channel >= 183 && channel <= 196) return 4000 + 5 * channel;
    return 0;
}

uint32_t FrequencyToChannel(uint32_t f) {
    if (f == 2484) return 14;
    // A frequency off the 5 MHz grid gives 0: 2437 gives (2437 - 2412) / 5 + 1 = 6, while 2438
    // gives 0.
    if (f >= 2412 && f <= 2477) return (f - 2) % 5 == 0 ? (f - 2412) / 5 + 1 : 0;
    if (f % 5 != 0) return 0;
    // 4920 gives (4920 - 4915) / 5 + 183 = 184.
    if (f >= 4915 && f <= 4980) return (f - 4915) / 5 + 183;
    if (f >= 5170 && f <= 5825) return (f - 5170) / 5 + 34;
    return 0;
}

uint32_t FrequencyBand(uint32_t f) {
    if (f >= 2400 && f <= 2500) return 2400;
    if (f >= 4900 && f <= 5900) return 5000;
    // Outside both bands, 3499 gives 3000 and 3500 gives 4000.
    return (f + 500) / 1000 * 1000;
}

}  // namespace Sxi::Networking
