/*
 * Holds the DER bytes of trusted root certificates in a mutex-guarded list. It loads them from the
 * scenario's "trustedRoots" section, whose entries' PEM text is cut into CERTIFICATE blocks and
 * Base64-decoded.
 */
#include "host/sim/TrustedRoots.h"

#include "host/sim/Machine.h"
#include "host/sim/Scenario.h"

namespace sim {

void TrustedRoots::Add(std::string der) {
    std::lock_guard lock(mutex_);
    certificates_.push_back(std::move(der));
}

int TrustedRoots::AddPem(std::string_view pem) {
    static constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    static constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    int added = 0;
    // The search resumes after each END line, so text between blocks is skipped; blocks added
    // before a failing one stay added.
    for (size_t at = pem.find(kBegin); at != std::string_view::npos; at = pem.find(kBegin, at)) {
        size_t body = at + kBegin.size();
        size_t end = pem.find(kEnd, body);
        if (end == std::string_view::npos) throw ScenarioError("a certificate without its END line");
        std::string der = DecodeBase64(pem.substr(body, end - body));
        // An empty decoded result throws.
        if (der.empty()) throw ScenarioError("an empty certificate");
        Add(std::move(der));
        ++added;
        at = end + kEnd.size();
    }
    return added;
}

void TrustedRoots::Clear() {
    std::lock_guard lock(mutex_);
    certificates_.clear();
}

std::vector<std::string> TrustedRoots::Certificates() const {
    std::lock_guard lock(mutex_);
    // A copy, so callers read it without holding the lock.
    return certificates_;
}

namespace {

void LoadTrustedRoots(Machine& machine, const nlohmann::json& section, const ScenarioContext& context) {
    if (!section.is_array()) throw ScenarioError("trustedRoots must be a list");
    auto& roots = machine.State<TrustedRoots>();
    for (const auto& entry : section) {
        std::string pem;
        if (entry.is_string()) {
            pem = entry.get<std::string>();
        } else if (entry.is_object() && entry.contains("hostFile")) {
            pem = ReadScenarioHostFile(entry["hostFile"].get<std::string>(), context);
        } else {
            throw ScenarioError("a trusted root is PEM text or {\"hostFile\": path}");
        }
        // Every entry must add at least one certificate, or loading fails.
        if (roots.AddPem(pem) == 0) throw ScenarioError("a trusted root entry holds no certificate");
    }
}

ScenarioSection trustedRootsSection("trustedRoots", &LoadTrustedRoots, SectionOrder::kSystem);

}  // namespace

}  // namespace sim
