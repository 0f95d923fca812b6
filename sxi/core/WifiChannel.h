#pragma once
// Conversions between Wi-Fi channel numbers and centre frequencies (MHz) for the 2.4 GHz band,
// the 5 GHz band and the 4.9 GHz channels 183-196.
#include <cstdint>

namespace Sxi::Networking {

// Channels 1-13: 2407 + 5 x channel; 14: 2484; 34-165: 5000 + 5 x channel; 183-196:
// 4000 + 5 x channel; anything else 0.
uint32_t ChannelToFrequency(uint32_t channel);
// The inverse for the frequencies of those channels; 0 for any other frequency.
uint32_t FrequencyToChannel(uint32_t megahertz);
// 2400 for 2400-2500 MHz, 5000 for 4900-5900 MHz, otherwise the frequency rounded to the nearest
// thousand (halves up).
uint32_t FrequencyBand(uint32_t megahertz);

}  // namespace Sxi::Networking
