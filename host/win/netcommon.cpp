/*
 * These are helpers for the network areas. They give access to the current machine's network
 * state, parse GUID text into a GUID, and convert addresses between the simulator's value and the
 * byte order IP Helper uses.
 */
#include "host/win/netcommon.h"

#include "host/sim/Machine.h"

namespace hostwin {

sim::Network& CurrentNetwork() { return sim::Machine::Current().State<sim::Network>(); }

std::optional<GUID> GuidFromText(std::string_view text) {
    // The braces are stripped only when both are present and the text is 38 characters long; text
    // with a single brace then fails the length check.
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    if (text.size() != 36) return std::nullopt;
    uint8_t bytes[16];
    size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        // Hyphens are required at positions 8, 13, 18 and 23 and are skipped before the next pair
        // of digits.
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (text[at] != '-') return std::nullopt;
            ++at;
        }
        int value = 0;
        for (int d = 0; d < 2; ++d, ++at) {
            char c = text[at];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    GUID guid{};
    // The first three groups are read most-significant first into Data1 to Data3; Data4 keeps the
    // byte order of the text.
    guid.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
    return guid;
}

uint32_t ToIpAddr(sim::Ipv4 address) {
    // Reverses the four bytes; for example, 0x0A000001 becomes 0x0100000A.
    return ((address >> 24) & 0xFF) | ((address >> 8) & 0xFF00) | ((address << 8) & 0xFF0000) | (address << 24);
}

// Reversing the bytes is its own inverse.
sim::Ipv4 FromIpAddr(uint32_t address) { return ToIpAddr(address); }

}  // namespace hostwin
