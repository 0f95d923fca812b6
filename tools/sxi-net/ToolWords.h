// The command-line reading and the small printing helpers both sxi-net tools use, so that the
// Windows and the Mac build print the same lines for the same things.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sxi/core/net/IpNetworkAdapter.h"

namespace sxinet {

// The command line, consumed word by word.
class Words {
public:
    Words(int argc, char** argv) : words_(argv + 1, argv + argc) {}
    bool Done() const { return at_ >= words_.size(); }
    const std::string& Peek() const { return words_[at_]; }
    std::string Next() { return Done() ? std::string() : words_[at_++]; }
    bool NextIs(const char* word) {
        if (Done() || words_[at_] != word) return false;
        ++at_;
        return true;
    }

private:
    std::vector<std::string> words_;
    size_t at_ = 0;
};

inline std::string Text(const Sxi::String& text) {
    Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

inline Sxi::String FromText(const std::string& text) { return Sxi::String::FromUtf8(text.c_str()); }

inline bool LooksLikeAddress(const std::string& word) { return !Sxi::Networking::Ip4Address(FromText(word)).IsNull(); }

inline std::string DnsText(const Sxi::Array<Sxi::Networking::Ip4Address>& servers) {
    std::string text;
    for (const Sxi::Networking::Ip4Address& server : servers) text += (text.empty() ? "" : ", ") + Text(server.ToString());
    return text.empty() ? "-" : text;
}

inline void PrintArp(const Sxi::Array<Sxi::Networking::ArpEntry>& entries) {
    if (entries.IsEmpty()) std::printf("  (no entries)\n");
    for (const Sxi::Networking::ArpEntry& entry : entries)
        std::printf("  %-16s %s\n", Text(entry.address.ToString()).c_str(), Text(entry.hardwareAddress.ToString()).c_str());
}

// What running a command the tools share came to: kNotShared (nothing read, nothing printed) leaves
// the command to the tool's own ones.
enum class CommandOutcome { kDone, kUsageMistake, kNotShared };

// Prints the outcome of a command and passes it on.
inline bool Result(bool ok) {
    std::printf("  %s\n", ok ? "ok" : "failed");
    return ok;
}

}  // namespace sxinet
