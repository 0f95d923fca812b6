#pragma once
// The Mac's network tools as the simulated machine runs them, on every simulated Mac:
//   /sbin/ping -t SECONDS TARGET   one echo to the target (a subnet's broadcast address wakes that
//                                  subnet's hosts into the ARP table); waits up to the seconds on
//                                  the machine's clock; exit 0 when a host answered, 2 otherwise
//   /usr/sbin/arp -d -a            deletes every ARP entry (root only)
//   /usr/sbin/arp -d -i IF -a      deletes the entries of one interface (root only; Mac OS X 10.6
//                                  and later know "-i")
//   /usr/bin/dscacheutil -flushcache  empties the DNS resolver cache
// Each run is logged with its arguments and the effective user it ran as.
//
// Attach the log with machine.State<sim::MacToolLog>().
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct MacToolRun {
    std::string path;
    std::vector<std::string> arguments;  // without the program name
    uint32_t euid = 0;
};

class MacToolLog {
public:
    void Add(MacToolRun run);
    std::vector<MacToolRun> Runs() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MacToolRun> runs_;
};

}  // namespace sim
