// routersim: a simulated Corvane router that serves the ORLA protocol on a loopback address until it
// is interrupted. See README ("Router simulator") and tools/routersim/lib/RouterServer.h.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <vector>

#include "tools/routersim/lib/Router.h"
#include "tools/routersim/lib/RouterServer.h"

namespace {

const char kUsage[] =
    "usage: routersim [options]\n"
    "  --address A          loopback address to listen on (default 127.1.0.1; 127.1.0.0/16 and above)\n"
    "  --port N             port (default 80, which needs root; 0 picks a free port)\n"
    "  --port-file PATH     write the port number to PATH once listening\n"
    "  --model M            model number (default CVR1900)\n"
    "  --serial S           serial number (default 19A10C345678)\n"
    "  --firmware V         firmware version (default 1.0.2.120)\n"
    "  --user U             administrator user name (default kelpo)\n"
    "  --password P         factory administrator password (default kelpo)\n"
    "  --passphrase P       factory Wi-Fi key (default corvane + the last five serial characters)\n"
    "  --isp dhcp|none|pppoe:USER:PASSWORD   what the internet port is plugged into (default dhcp)\n"
    "  --new-firmware V     the update server offers firmware V\n"
    "  --wan-detect-polls N GetWANStatus reports detecting for N polls (default 0)\n"
    "  --firmware-steps N   status polls per firmware-update stage (default 2)\n"
    "  --reboot-ms N        a restart closes the port for N ms (default 0)\n"
    "  --unauthorized-401   answer wrong credentials with HTTP 401 instead of _ErrorUnauthorized\n"
    "  --fault SPEC         script a fault, e.g. GetDeviceInfo:result=_ErrorNotReady:count=3 (repeatable)\n"
    "  --verbose            one line per request on standard error\n";

bool NeedValue(int argc, char** argv, int i) {
    if (i + 1 < argc) return true;
    fprintf(stderr, "routersim: %s needs a value\n%s", argv[i], kUsage);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    routersim::RouterConfig config;
    std::string address = "127.1.0.1";
    int port = 80;
    std::string portFile;
    std::vector<std::string> faults;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--unauthorized-401") {
            config.unauthorizedAsHttp401 = true;
            continue;
        }
        if (option == "--verbose") {
            verbose = true;
            continue;
        }
        if (option.rfind("--", 0) != 0 || !NeedValue(argc, argv, i)) {
            if (option.rfind("--", 0) != 0) fprintf(stderr, "routersim: unexpected argument '%s'\n%s", argv[i], kUsage);
            return 64;
        }
        std::string value = argv[++i];
        if (option == "--address") {
            address = value;
        } else if (option == "--port") {
            port = atoi(value.c_str());
        } else if (option == "--port-file") {
            portFile = value;
        } else if (option == "--model") {
            config.modelNumber = value;
        } else if (option == "--serial") {
            config.serialNumber = value;
        } else if (option == "--firmware") {
            config.firmwareVersion = value;
        } else if (option == "--user") {
            config.adminUser = value;
        } else if (option == "--password") {
            config.factoryPassword = value;
        } else if (option == "--passphrase") {
            config.factoryPassphrase = value;
        } else if (option == "--isp") {
            if (value == "dhcp") {
                config.isp.kind = routersim::Isp::kDhcp;
            } else if (value == "none") {
                config.isp.kind = routersim::Isp::kNone;
            } else if (value.rfind("pppoe:", 0) == 0 && value.find(':', 6) != std::string::npos) {
                size_t colon = value.find(':', 6);
                config.isp.kind = routersim::Isp::kPppoe;
                config.isp.pppoeUser = value.substr(6, colon - 6);
                config.isp.pppoePassword = value.substr(colon + 1);
            } else {
                fprintf(stderr, "routersim: --isp takes dhcp, none or pppoe:USER:PASSWORD\n");
                return 64;
            }
        } else if (option == "--new-firmware") {
            config.newFirmwareVersion = value;
        } else if (option == "--wan-detect-polls") {
            config.wanDetectPolls = atoi(value.c_str());
        } else if (option == "--firmware-steps") {
            config.firmwareStepsPerStage = atoi(value.c_str());
        } else if (option == "--reboot-ms") {
            config.rebootMilliseconds = atoi(value.c_str());
        } else if (option == "--fault") {
            faults.push_back(value);
        } else {
            fprintf(stderr, "routersim: unknown option '%s'\n%s", option.c_str(), kUsage);
            return 64;
        }
    }
    if (address.rfind("127.", 0) != 0 || address.rfind("127.0.0.", 0) == 0) {
        fprintf(stderr, "routersim: simulated routers listen on loopback addresses from 127.1.0.0 on, not %s\n",
                address.c_str());
        return 64;
    }

    routersim::Router router(config);
    for (const std::string& text : faults) {
        std::string error;
        if (!router.AddFault(text, &error)) {
            fprintf(stderr, "routersim: --fault %s: %s\n", text.c_str(), error.c_str());
            return 64;
        }
    }

    // Interrupts are taken by sigwait below, not by whichever thread they happen to hit.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    routersim::RouterServer server(router);
    server.SetVerbose(verbose);
    if (!server.Start(address, port)) {
        fprintf(stderr, "routersim: cannot listen on %s:%d (%s)\n", address.c_str(), port,
                port > 0 && port < 1024 ? "ports below 1024 need root; try --port 0" : "address in use?");
        return 1;
    }
    if (!portFile.empty()) {
        FILE* file = fopen(portFile.c_str(), "w");
        if (file) {
            fprintf(file, "%d\n", server.Port());
            fclose(file);
        }
    }
    printf("routersim: %s %s (serial %s) serves ORLA at %s/ORLA/ (user %s)\n", config.manufacturer.c_str(),
           config.modelNumber.c_str(), config.serialNumber.c_str(), server.Url().c_str(), config.adminUser.c_str());
    printf("routersim: control at %s/sim/state, /sim/requests, /sim/fault; Ctrl-C stops\n", server.Url().c_str());
    fflush(stdout);

    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
    return 0;
}
