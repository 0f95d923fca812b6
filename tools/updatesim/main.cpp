// updatesim: the software-update service on a loopback address over HTTPS until it is interrupted.
// See docs/self-update.md ("Update service simulator") and tools/updatesim/lib/UpdateServer.h.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "host/input/InputFile.h"
#include "tools/support/CommandLine.h"
#include "tools/support/SimulatorProcess.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/UpdateServer.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace {

// Every valued option named here also appears in kUpdateSimValued and in main's option chain.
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

constexpr const char* kUpdateSimTool = "updatesim";

// Reports a command-line mistake under the tool's name and returns the code that
// toolsupport::UsageMistake gives, which main returns or passes to exit.
int UpdateSimMistake(const std::string& what) { return toolsupport::UsageMistake(kUpdateSimTool, what); }

enum class Pem { kCertificate, kPrivateKey };

// Whether OpenSSL reads the text as that PEM object (an encrypted key is not asked a password for).
bool ReadsAsPem(const std::string& text, Pem kind) {
    BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
    if (!bio) return false;
    // Returning 0 from the password callback supplies no password, so an encrypted key simply
    // fails to read here instead of prompting on the terminal.
    pem_password_cb* noPassword = [](char*, int, int, void*) { return 0; };
    bool read = false;
    if (kind == Pem::kCertificate) {
        X509* certificate = PEM_read_bio_X509(bio, nullptr, noPassword, nullptr);
        read = certificate != nullptr;
        X509_free(certificate);
    } else {
        EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, noPassword, nullptr);
        read = key != nullptr;
        EVP_PKEY_free(key);
    }
    BIO_free(bio);
    // A failed read leaves errors on OpenSSL's per-thread error queue; clearing it keeps them from
    // surfacing in a later, unrelated OpenSSL call.
    ERR_clear_error();
    return read;
}

// A PEM file the command line names; one line with the reason and the usage code when it cannot be
// read or holds no such PEM object, before anything is served.
std::string ReadOrExit(const std::string& option, const std::string& path, Pem kind) {
    std::string text, why;
    // exit rather than return: this runs inside main's option loop, so an unreadable or wrong file
    // ends the process with the usage code before any server is made.
    if (!hostinput::ReadInputFile(path, text, why)) exit(UpdateSimMistake(option + ": " + hostinput::CannotRead(path, why)));
    if (!ReadsAsPem(text, kind)) {
        const char* what = kind == Pem::kCertificate ? "certificate" : "private key";
        exit(UpdateSimMistake(option + ": " + path + ": not a PEM " + what));
    }
    return text;
}

// The options that take a value; OptionMistake gets this list together with whether another
// argument follows, and main consumes that argument with ++i only when no mistake is reported.
const std::initializer_list<std::string_view> kUpdateSimValued = {
    "--address", "--port", "--port-file", "--cert", "--key", "--signing-key", "--offer", "--model",
    "--platform", "--bundle", "--files-url", "--fault"};

}  // namespace

int main(int argc, char** argv) {
    updatesim::ServiceConfig config;
    updatesim::Identity identity;
    std::string address = "127.2.0.1";
    int port = 443;
    std::string portFile;
    bool verbose = false;
    // Options are taken in order and may repeat: a later --address, --offer and the like replaces
    // the earlier one, while each --fault adds to the set.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // A help option prints the usage and ends at once, even after other options.
        if (toolsupport::IsHelpOption(option)) return toolsupport::PrintUsage(kUsage);
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        // Any argument not starting with "--" is refused, so there are no positional arguments.
        if (option.rfind("--", 0) != 0) return UpdateSimMistake("unexpected argument '" + option + "'");
        if (std::string mistake = toolsupport::OptionMistake(option, i + 1 < argc, kUpdateSimValued); !mistake.empty())
            return UpdateSimMistake(mistake);
        const std::string value = argv[++i];
        std::string error;
        if (option == "--address") {
            address = value;
        } else if (option == "--port") {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            // The sign checks refuse "-0" and "+80", which strtol alone would take, and *end
            // catches trailing text such as "80x"; "0" is kept and asks Start for a free port.
            if (value.empty() || *end != '\0' || number < 0 || number > 65535 || value[0] == '-' || value[0] == '+')
                return UpdateSimMistake("--port takes a whole number from 0 to 65535, not '" + value + "'");
            port = static_cast<int>(number);
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--cert") {
            // The certificate and keys are read and checked as soon as their option is seen.
            identity.certificatePem = ReadOrExit(option, value, Pem::kCertificate);
        } else if (option == "--key") {
            identity.keyPem = ReadOrExit(option, value, Pem::kPrivateKey);
        } else if (option == "--signing-key") {
            config.signingKeyPem = ReadOrExit(option, value, Pem::kPrivateKey);
        } else if (option == "--offer") {
            config.offerVersion = value;
        } else if (option == "--model") {
            config.modelName = value;
        } else if (option == "--platform") {
            if (!updatesim::ParsePlatform(value, &config.platform)) {
                return UpdateSimMistake("--platform takes windows or mac, not '" + value + "'");
            }
        } else if (option == "--bundle") {
            config.bundleFolder = value;
        } else if (option == "--files-url") {
            config.filesBaseUrl = value;
        } else if (option == "--fault") {
            // Faults are applied one by one as they appear; "clear" is unknown here because only
            // AddFault handles it.
            if (!updatesim::ApplyFault(config.faults, value, &error)) return UpdateSimMistake("--fault " + value + ": " + error);
        }
    }
    // A certificate needs its key and the reverse; with neither, the server uses the identity
    // issued by the development authority.
    if (identity.certificatePem.empty() != identity.keyPem.empty()) return UpdateSimMistake("--cert and --key go together");
    if (!config.bundleFolder.empty() && config.platform != updatesim::Platform::Mac)
        return UpdateSimMistake("--bundle goes with --platform mac");
    std::error_code folderError;
    // The error_code form of is_directory does not throw; its message is appended only when the
    // check itself failed rather than finding a non-folder.
    if (!config.bundleFolder.empty() && !std::filesystem::is_directory(config.bundleFolder, folderError))
        return UpdateSimMistake("--bundle: " + config.bundleFolder + " is not a folder" +
                                (folderError ? ": " + folderError.message() : std::string()));
    // Checked after all options, so the address is judged by its final value; addresses that
    // simtool::IsSimulatedAddress rejects are refused.
    if (!simtool::IsSimulatedAddress(address))
        return UpdateSimMistake("the simulated internet listens on loopback addresses from 127.1.0.0 on, not " + address);

    simtool::Interrupts interrupts;

    // The service is declared before the server, which keeps a reference to it, so the service is
    // destroyed after the server.
    updatesim::UpdateService service(config);
    updatesim::UpdateServer server(service, identity);
    server.SetVerbose(verbose);
    if (!server.Start(address, port)) {
        // The hint is chosen by port: below 1024 it points to root privileges, otherwise to a
        // taken address or a bad certificate.
        fprintf(stderr, "updatesim: cannot listen on %s:%d (%s)\n", address.c_str(), port,
                port > 0 && port < 1024 ? "ports below 1024 need root; try --port 0" : "address in use or bad certificate?");
        return 1;
    }
    // The port file gets server.Port() rather than the requested number, so a caller that asked
    // for port 0 learns the port in use.
    if (std::string why; !simtool::WritePortFile(portFile, server.Port(), why)) {
        fprintf(stderr, "updatesim: cannot write the port file %s: %s\n", portFile.c_str(), why.c_str());
        return 1;
    }
    printf("updatesim: offers %s at %s%s (redirect domain %s)\n", config.offerVersion.c_str(), server.BaseUrl().c_str(),
           updatesim::kQueryPath, server.RedirDomain().c_str());
    printf("updatesim: control at %s/sim/requests, /sim/fault; Ctrl-C stops\n", server.BaseUrl().c_str());
    // stdout is fully buffered when it is a pipe or a file, so the lines are flushed before main
    // blocks, or a parent reading them would wait as well.
    fflush(stdout);

    // Waits until Wait returns, then stops the server before the service is destroyed.
    interrupts.Wait();
    server.Stop();
    return 0;
}
