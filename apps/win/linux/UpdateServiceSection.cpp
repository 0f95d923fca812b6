#include "apps/win/linux/UpdateServiceSection.h"

#include <stdexcept>

#include "apps/win/WinApplication.h"
#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "host/sim/TrustedRoots.h"
#include "quill/client/ConnectRedirects.h"
#include "setup/engine/UpdateSigningKey.h"
#include "tools/routersim/lib/InternetServer.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/setup-run/lib/UpdateServiceConfig.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace setupapp {

namespace {

constexpr const char* kUpdateDebugKeyPath = "Software\\Corvane\\Corvane Connect Setup Debug";
// Where the service listens when the scenario has no internet to share an address with.
constexpr const char* kUpdateOwnAddress = "127.2.0.1";
constexpr int kUpdateHttpsPort = 443;

}  // namespace

EntryUpdateService::EntryUpdateService(sim::Machine& machine, const setuprun::UpdateServiceSettings& settings,
                                       const std::string& shippedTree, const std::string& model, bool freePorts)
    : machine_(machine), settings_(settings) {
    const std::string installed = machine.ExecutablePath();
    installedFolder_ = installed.substr(0, installed.find_last_of('\\'));
    updatesim::ServiceConfig config = setuprun::UpdateServiceConfigFor(settings, model);
    config.shippedTree = shippedTree;
    service_ = std::make_unique<updatesim::UpdateService>(config);
    server_ = std::make_unique<updatesim::UpdateServer>(*service_);

    // The query goes to https://{redirect domain}/: the internet's address when the program is
    // pointed at it as on the usual port (the metrics keep it, over http), else an address of the
    // service's own.
    auto& registry = machine.State<sim::Registry>();
    routersim::InternetServer* internet = machine.State<routersim::RouterWorld>().Internet();
    const bool shareInternet = internet && (freePorts || internet->Host().find(':') == std::string::npos);
    const std::string address = shareInternet ? internet->Address() : kUpdateOwnAddress;
    if (!server_->Start(address, kUpdateHttpsPort) && !server_->Start(address, 0))
        throw std::runtime_error("update service: cannot listen on " + address);
    if (!internet) {
        registry.SetString(sim::Registry::Root::LocalMachine, kUpdateDebugKeyPath, "RedirDomainOverride",
                           server_->RedirDomain());
    } else if (shareInternet && freePorts) {
        // The program asks port 443 of the internet's address, served where the service listens.
        QUILL_ConnectRedirects_Set(address, kUpdateHttpsPort, server_->Port());
    } else if (!shareInternet || server_->Port() != kUpdateHttpsPort) {
        // One redirect domain cannot name two ports: the program's query will not reach the service.
        throw std::runtime_error("update service: needs port 443 beside the internet on port 80 (run under unshare -rn)");
    }
    machine.State<sim::TrustedRoots>().AddPem(updatesim::DevelopmentAuthority().certificatePem);
    registry.SetString(sim::Registry::Root::LocalMachine, kUpdateDebugKeyPath, kUpdateSigningKeyValue,
                       updatesim::DevelopmentSigningPublicKeyPem());
}

EntryUpdateService::~EntryUpdateService() {
    if (server_) server_->Stop();
}

void EntryUpdateService::PrepareUnpackedUpdate(const std::string& programFolder) {
    // Only the first unpacked update gets one; the program's own folder never does.
    if (settings_.junction.empty() || junctionPlanted_ || programFolder == installedFolder_) return;
    junctionPlanted_ = true;
    // The folder the junction leads to holds a file of the computer's own, which must outlive the
    // update's clean-up.
    if (!machine_.disk().Exists(settings_.junction + "\\keep.txt"))
        machine_.disk().WriteFile(settings_.junction + "\\keep.txt", "the computer's own file\r\n");
    machine_.disk().CreateJunction(programFolder + "\\Linked", settings_.junction);
}

void EntryUpdateService::Report(std::ostream& out) const {
    out << "update service: " << service_->Count("query") << " query, " << service_->Count("archive") << " archive, "
        << service_->Count("signature") << " signature\n";
}

}  // namespace setupapp
