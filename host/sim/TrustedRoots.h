#pragma once
// The certificates the simulated computer trusts as root authorities (the system's "ROOT"
// certificate store), each as its DER bytes, in the order they were added.
//
// Attach it with machine.State<sim::TrustedRoots>(). Scenario section "trustedRoots": a list whose
// entries are PEM text or {"hostFile": "path/to/roots.pem"} (relative to the scenario's folder);
// every certificate block of each is added.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class TrustedRoots {
public:
    void Add(std::string der);
    // Adds every "CERTIFICATE" block of PEM text; the number added (0 when there is none).
    // ScenarioError for a block whose Base64 is broken or that has no end line.
    int AddPem(std::string_view pem);
    void Clear();
    std::vector<std::string> Certificates() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> certificates_;
};

}  // namespace sim
