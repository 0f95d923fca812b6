// updatesim: the software-update service on a loopback address over HTTPS until it is interrupted.
// See docs/self-update.md ("Update service simulator") and tools/updatesim/lib/UpdateServer.h.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "tools/support/SimulatorProcess.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace {

const char kUsage[] =
    "usage: updatesim [options]\n"
    "  --address A          loopback address to listen on (default 127.2.0.1; 127.1.0.0/16 and above)\n"
    "  --port N             port (default 443, which needs root; 0 picks a free port)\n"
    "  --port-file PATH     write the port number to PATH once listening\n"
    "  --cert PEM --key PEM the server's certificate and key (default: issued for the address by the\n"
    "                       development authority in tools/updatesim/keys)\n"
    "  --signing-key PEM    RSA private key (PKCS #1) that signs the archive, SHA-256 with RSA (default:\n"
    "                       the development key of tools/updatesim/keys, for development only)\n"
    "  --offer VERSION      the version offered (default 2.0.0.7)\n"
    "  --model NAME         the model named in the archive's model.txt (default CVR1900)\n"
    "  --platform P         windows (Setup.exe, the default) or mac (the bundle Setup.app)\n"
    "  --bundle DIR         mac: the bundle's content (DIR/Contents/...) to offer, its Info.plist given the\n"
    "                       offered version (default: a small made-up bundle); symbolic links are left out\n"
    "  --files-url URL      base of the offered address (default: this server)\n"
    "  --fault F            no-update, no-checksum, bad-crc, wrong-key, truncate, status=N, delay=MS,\n"
    "                       redirect-http, http-uri, older, entry=NAME, no-setup-exe, oversize, malformed,\n"
    "                       md5-signature, symlink=NAME, archive-name=NAME (the offered archive's file name),\n"
    "                       entries=N (N one-byte files more)\n"
    "                       (repeatable)\n"
    "  --verbose            one line per request on standard error\n";

std::string ReadOrExit(const std::string& path) {
    std::string text = updatesim::ReadTextFile(path);
    if (text.empty()) {
        fprintf(stderr, "updatesim: cannot read '%s'\n", path.c_str());
        exit(66);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    updatesim::ServiceConfig config;
    updatesim::Identity identity;
    std::string address = "127.2.0.1";
    int port = 443;
    std::string portFile;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        if (option.rfind("--", 0) != 0 || i + 1 >= argc) {
            fprintf(stderr, "updatesim: %s '%s'\n%s", option.rfind("--", 0) != 0 ? "unexpected argument" : "missing value for",
                    argv[i], kUsage);
            return 64;
        }
        const std::string value = argv[++i];
        std::string error;
        if (option == "--address") {
            address = value;
        } else if (option == "--port") {
            port = atoi(value.c_str());
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--cert") {
            identity.certificatePem = ReadOrExit(value);
        } else if (option == "--key") {
            identity.keyPem = ReadOrExit(value);
        } else if (option == "--signing-key") {
            config.signingKeyPem = ReadOrExit(value);
        } else if (option == "--offer") {
            config.offerVersion = value;
        } else if (option == "--model") {
            config.modelName = value;
        } else if (option == "--platform") {
            if (!updatesim::ParsePlatform(value, &config.platform)) {
                fprintf(stderr, "updatesim: --platform takes windows or mac, not '%s'\n", value.c_str());
                return 64;
            }
        } else if (option == "--bundle") {
            config.bundleFolder = value;
        } else if (option == "--files-url") {
            config.filesBaseUrl = value;
        } else if (option == "--fault") {
            if (!updatesim::ApplyFault(config.faults, value, &error)) {
                fprintf(stderr, "updatesim: --fault %s: %s\n", value.c_str(), error.c_str());
                return 64;
            }
        } else {
            fprintf(stderr, "updatesim: unknown option '%s'\n%s", option.c_str(), kUsage);
            return 64;
        }
    }
    if (identity.certificatePem.empty() != identity.keyPem.empty()) {
        fprintf(stderr, "updatesim: --cert and --key go together\n");
        return 64;
    }
    if (!config.bundleFolder.empty() && config.platform != updatesim::Platform::Mac) {
        fprintf(stderr, "updatesim: --bundle goes with --platform mac\n");
        return 64;
    }
    std::error_code folderError;
    if (!config.bundleFolder.empty() && !std::filesystem::is_directory(config.bundleFolder, folderError)) {
        fprintf(stderr, "updatesim: cannot read the bundle folder '%s'\n", config.bundleFolder.c_str());
        return 66;
    }
    if (!simtool::IsSimulatedAddress(address)) {
        fprintf(stderr, "updatesim: the simulated internet listens on loopback addresses from 127.1.0.0 on, not %s\n",
                address.c_str());
        return 64;
    }

    simtool::Interrupts interrupts;

    updatesim::UpdateService service(config);
    updatesim::UpdateServer server(service, identity);
    server.SetVerbose(verbose);
    if (!server.Start(address, port)) {
        fprintf(stderr, "updatesim: cannot listen on %s:%d (%s)\n", address.c_str(), port,
                port > 0 && port < 1024 ? "ports below 1024 need root; try --port 0" : "address in use or bad certificate?");
        return 1;
    }
    simtool::WritePortFile(portFile, server.Port());
    printf("updatesim: offers %s at %s%s (redirect domain %s)\n", config.offerVersion.c_str(), server.BaseUrl().c_str(),
           updatesim::kQueryPath, server.RedirDomain().c_str());
    printf("updatesim: control at %s/sim/requests, /sim/fault; Ctrl-C stops\n", server.BaseUrl().c_str());
    fflush(stdout);

    interrupts.Wait();
    server.Stop();
    return 0;
}
