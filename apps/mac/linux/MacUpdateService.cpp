#include "apps/mac/linux/MacUpdateService.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "apps/mac/linux/MacBundleInstall.h"

#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Machine.h"
#include "host/sim/TrustedRoots.h"
#include "quill/client/ConnectRedirects.h"
#include "setup/engine/UpdateSigningKey.h"
#include "tools/routersim/lib/InternetServer.h"
#include "tools/routersim/world/RouterWorld.h"
#include "tools/setup-run/lib/UpdateServiceConfig.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace setupmac {

MacUpdateService::MacUpdateService(sim::Machine& machine, const setuprun::UpdateServiceSettings& settings,
                                   const std::string& bundleFolder, const std::string& model, const std::string& debugPlist)
    : machine_(machine) {
    routersim::InternetServer* internet = machine.State<routersim::RouterWorld>().Internet();
    if (!internet) throw setuprun::BadScenario("section 'updateService': needs an internet to share its address with");
    updatesim::ServiceConfig config = setuprun::UpdateServiceConfigFor(settings, model);
    config.platform = updatesim::Platform::Mac;
    config.bundleFolder = bundleFolder;
    if (!settings.junction.empty()) throw setuprun::BadScenario("section 'updateService.junction': Windows only");
    service_ = std::make_unique<updatesim::UpdateService>(config);
    // The archive is made now, before the program asks: the query's answer carries its checksum,
    // and making it (the whole bundle, compressed) inside the query would spend a good part of the
    // query's five seconds, on a loaded machine all of them. A real service has its archive ready.
    service_->Archive();
    server_ = std::make_unique<updatesim::UpdateServer>(*service_);
    // The program asks https://{redirect domain}/ for updates and http://{redirect domain}/ for its
    // metrics: the debug list names the internet's bare address, and when the internet or the
    // service could not have the usual ports, connections to them go where they are served.
    const std::string address = internet->Address();
    if (!server_->Start(address, 443) && !server_->Start(address, 0))
        throw std::runtime_error("update service: cannot listen on " + address);
    const std::string host = internet->Host();
    const size_t colon = host.find(':');
    const int internetPort = colon == std::string::npos ? 80 : std::stoi(host.substr(colon + 1));
    if (!QUILL_ConnectRedirects_Set(address, 80, internetPort) || !QUILL_ConnectRedirects_Set(address, 443, server_->Port()))
        throw std::runtime_error("update service: cannot serve " + address + " on ports 80 and 443");
    machine.State<sim::TrustedRoots>().AddPem(updatesim::DevelopmentAuthority().certificatePem);
    const sim::MacUser& user = machine.State<sim::MacIdentity>().Console();
    const std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    machine.State<sim::MacDisk>().WriteFile(
        debugPlist, plist + "<key>RedirDomainOverride</key><string>" + address + "</string></dict></plist>\n",
        {0644, user.uid, user.gid});
    // The key only root can name: a list of root's that no one else may write, in the program's
    // data folder, which the program makes as the user (its log lies there too).
    const std::string dataFolder = std::string(kMachineDebugPlist).substr(0, std::string(kMachineDebugPlist).rfind('/'));
    for (const std::string& folder : {dataFolder.substr(0, dataFolder.rfind('/')), dataFolder}) {
        sim::MacNodeOptions owner;
        owner.uid = user.uid;
        machine.State<sim::MacDisk>().CreateFolder(folder, owner);
    }
    machine.State<sim::MacDisk>().WriteFile(kMachineDebugPlist,
                                            plist + "<key>" + kUpdateSigningKeyValue + "</key><string>" +
                                                updatesim::DevelopmentSigningPublicKeyPem() + "</string></dict></plist>\n",
                                            {0644, 0, 0});
    tempFolder_ = sim::MacUserTempFolder(machine, user) + "/Corvane";
    binder_ = std::thread([this] {
        while (!stop_.load()) {
            BindUnpackedUpdates();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

void MacUpdateService::BindUnpackedUpdates() {
    sim::MacDisk& disk = machine_.State<sim::MacDisk>();
    const sim::MacPath folder = disk.Resolve(tempFolder_, sim::MacCredentials{}, sim::Follow::NotLast);
    if (!folder.exists) return;
    std::lock_guard lock(boundMutex_);
    for (const std::string& name : disk.Entries(folder.host)) {
        const std::string bundle = tempFolder_ + "/" + name + "/Setup.app/Contents";
        if (bound_.count(bundle)) continue;
        const std::string daemon = std::string(kMacBundlePath) + "/Contents/Daemon";
        // The executable last: once it is bound the update is complete for the relaunch.
        if (!disk.Resolve(bundle + "/MacOS/Setup", sim::MacCredentials{}, sim::Follow::NotLast).exists) continue;
        sim::MacProcesses& processes = machine_.State<sim::MacProcesses>();
        processes.CopyBinding(daemon + "/InstallTool", bundle + "/Daemon/InstallTool");
        processes.CopyBinding(daemon + "/SetupDaemon", bundle + "/Daemon/SetupDaemon");
        if (processes.CopyBinding(kMacExecutablePath, bundle + "/MacOS/Setup")) bound_.insert(bundle);
    }
}

MacUpdateService::~MacUpdateService() {
    stop_ = true;
    if (binder_.joinable()) binder_.join();
    QUILL_ConnectRedirects_Clear();
    if (server_) server_->Stop();
}

void MacUpdateService::Report(std::ostream& out) const {
    out << "update service: " << service_->Count("query") << " query, " << service_->Count("archive") << " archive, "
        << service_->Count("signature") << " signature\n";
    // The unpacked updates' programs: what may run as root must not be writable by the group.
    sim::MacDisk& disk = machine_.State<sim::MacDisk>();
    std::lock_guard lock(boundMutex_);
    for (const std::string& bundle : bound_) {
        out << "update files:";
        for (const char* file : {"MacOS/Setup", "Daemon/InstallTool", "Daemon/SetupDaemon", "Daemon/daemoninstaller.sh"}) {
            const sim::MacPath path = disk.Resolve(bundle + "/" + file, sim::MacCredentials{}, sim::Follow::NotLast);
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", path.exists ? path.node.mode & 07777 : 0);
            out << " " << file << " " << (path.exists ? mode : "gone");
        }
        out << "\n";
    }
}

}  // namespace setupmac
