#pragma once
// Blowfish's published initial values (the hexadecimal digits of pi).
#include <cstdint>

namespace Sxi::Crypto::Detail {

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];

}  // namespace Sxi::Crypto::Detail
