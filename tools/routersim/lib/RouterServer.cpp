#include "tools/routersim/lib/RouterServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "quill/generated/Orla.h"
#include "tools/routersim/lib/HttpListener.h"

namespace routersim {

namespace {

// True on the server's own worker threads, which must never wait for the server to stop.
thread_local bool t_inHandler = false;

// The longest a restart is waited for between two looks at the injected clock, in real time.
constexpr auto kClockPollInterval = std::chrono::milliseconds(5);

// How long a caller of SetOnline or Restart waits, in real time, for the server's own thread to
// open or close the port: far beyond what a loaded machine takes (a wait that is met costs
// nothing), so that the caller never goes on while the port is still in its old state.
constexpr auto kStateChangeLimit = std::chrono::minutes(3);

// Sends the first half of a body and then hangs up, as a router that restarts mid-reply.
void SetCutContent(httplib::Response& response, const std::string& body, const std::string& type) {
    auto shared = std::make_shared<std::string>(body);
    response.set_content_provider(
        shared->size(), type.c_str(),
        [shared](size_t offset, size_t, httplib::DataSink& sink) {
            size_t half = shared->size() / 2;
            if (offset < half) sink.write(shared->data() + offset, half - offset);
            return false;
        },
        nullptr);
}

// The text of an ORLA enum value ("?" when out of range).
std::string EnumText(int32_t type, int32_t value) {
    const char* const* texts = OrlaModule()->methods[0].outputSchema->enumLists[-type - 1];
    for (int32_t i = 0; texts[i]; ++i) {
        if (i == value) return texts[i];
    }
    return "?";
}

std::string Dotted(const uint8_t* address) {
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
    return text;
}

const char* IspText(Isp::Kind kind) {
    switch (kind) {
        case Isp::kDhcp:
            return "DHCP";
        case Isp::kPppoe:
            return "PPPoE";
        default:
            return "no service";
    }
}

}  // namespace

bool ParseCableState(const std::string& text, bool* plugged) {
    size_t start = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    std::string word = start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
    if (word != "plugged" && word != "unplugged") return false;
    *plugged = word == "plugged";
    return true;
}

RouterServer::RouterServer(Router& router) : router_(router) {}

RouterServer::~RouterServer() { Stop(); }

std::string RouterServer::Url() const { return "http://" + address_ + ":" + std::to_string(port_); }

bool RouterServer::Start(const std::string& address, int port) {
    Stop();
    address_ = address;
    port_ = port;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        wantOnline_ = true;
        restartPending_ = false;
        restarting_ = false;
    }
    if (router_.Config().lanAddress.empty()) router_.SetLanAddress(address);
    if (!Bind()) return false;
    controller_ = std::thread([this] { Control(); });
    return true;
}

void RouterServer::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        ++generation_;
    }
    wake_.notify_all();
    if (controller_.joinable()) controller_.join();
    Unbind();
}

void RouterServer::SetOnline(bool online) {
    std::unique_lock<std::mutex> lock(mutex_);
    wantOnline_ = online;
    restartPending_ = false;
    restarting_ = false;
    ++generation_;
    wake_.notify_all();
    if (t_inHandler) return;  // the controller does it once this reply is out
    wake_.wait_for(lock, kStateChangeLimit, [this, online] { return stopping_ || online_ == online; });
}

void RouterServer::SetReachable(std::function<bool()> reachable) {
    std::lock_guard<std::mutex> lock(mutex_);
    reachable_ = std::move(reachable);
}

void RouterServer::Restart(int milliseconds) {
    const uint64_t end = router_.Config().elapsedMs() + static_cast<uint64_t>(std::max(0, milliseconds));
    std::unique_lock<std::mutex> lock(mutex_);
    restartPending_ = true;
    restarting_ = true;
    restartEnd_ = end;
    const uint64_t ticket = restartsBegun_;
    wake_.notify_all();
    if (t_inHandler) return;  // the controller closes the port once this reply is out
    // The caller goes on as if the router were down: wait until its port is closed (it may be
    // already, by a restart still running or by going offline).
    wake_.wait_for(lock, kStateChangeLimit,
                   [this, ticket] { return stopping_ || restartsBegun_ > ticket || !online_; });
}

void RouterServer::WaitInterruptibly(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    int generation = generation_;
    wake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                   [this, generation] { return stopping_ || generation_ != generation; });
}

// Brings the listener up and down as asked, and carries out restarts.
void RouterServer::Control() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (restartPending_) {
            restartPending_ = false;
            const uint64_t end = restartEnd_;
            lock.unlock();
            Unbind();
            std::function<uint64_t()> clock = router_.Config().elapsedMs;
            lock.lock();
            ++restartsBegun_;
            wake_.notify_all();
            int generation = generation_;
            // The restart lasts on the router's clock, which a test may move by hand: look at it
            // every few milliseconds until the time has passed or the restart was cut short.
            while (!stopping_ && generation_ == generation && clock() < end) {
                wake_.wait_for(lock, kClockPollInterval);
            }
            if (!restartPending_) restarting_ = false;
            continue;
        }
        if (wantOnline_ != online_) {
            bool up = wantOnline_;
            lock.unlock();
            if (up) {
                Bind();
            } else {
                Unbind();
            }
            lock.lock();
            wake_.notify_all();
            continue;
        }
        wake_.wait(lock);
    }
}

bool RouterServer::Bind() {
    std::unique_ptr<httplib::Server> server = MakeHttpServer(connections_);
    auto orla = [this](const httplib::Request& request, httplib::Response& response) {
        t_inHandler = true;
        std::function<bool()> reachable;
        bool restarting = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            reachable = reachable_;
            restarting = restarting_;
        }
        // A request that slips in after a restart began, before the port is closed, finds the
        // router as gone as one that cannot be reached.
        if (restarting || (reachable && !reachable())) {
            // Not handled and not recorded: the request never reached the router.
            if (!ResetConnection(request)) {
                response.status = 503;
                SetCutContent(response, std::string(64, ' '), "text/plain");
            }
            return;
        }
        HttpRequest exchange;
        exchange.path = request.path;
        exchange.action = request.get_header_value("X-ORLA-Action");
        exchange.authorization = request.get_header_value("X-ORLA-Authorization");
        exchange.body = request.body;
        HttpReply reply = router_.Handle(exchange);
        if (reply.delayMilliseconds > 0) WaitInterruptibly(reply.delayMilliseconds);
        response.status = reply.status;
        if (reply.cut) {
            SetCutContent(response, reply.body, reply.contentType);
        } else {
            response.set_content(reply.body, reply.contentType.c_str());
        }
        if (verbose_) {
            std::vector<RequestRecord> requests = router_.Requests();
            if (!requests.empty()) {
                const RequestRecord& last = requests.back();
                std::string effects;
                for (const std::string& effect : last.sideEffects) effects += " " + effect;
                fprintf(stderr, "routersim: %s -> %s%s%s\n", last.action.c_str(), last.result.c_str(),
                        effects.empty() ? "" : " side effects:", effects.c_str());
            }
        }
        const RouterConfig config = router_.Config();
        if (reply.restart && config.rebootMilliseconds > 0) {
            // The router restarts once this reply is out: the controller closes the port until the
            // end, which is fixed now, before the client can see the reply.
            const uint64_t end = config.elapsedMs() + static_cast<uint64_t>(config.rebootMilliseconds);
            std::lock_guard<std::mutex> lock(mutex_);
            restartPending_ = true;
            restarting_ = true;
            restartEnd_ = end;
            wake_.notify_all();
        }
    };
    server->Post("/ORLA/", orla);
    server->Post("/ORLA", orla);
    server->Post("/sim/fault", [this](const httplib::Request& request, httplib::Response& response) {
        std::string error;
        if (router_.AddFault(request.body, &error)) {
            response.set_content("ok\n", "text/plain");
        } else {
            response.status = 400;
            response.set_content(error + "\n", "text/plain");
        }
    });
    server->Post("/sim/wan-cable", [this](const httplib::Request& request, httplib::Response& response) {
        bool plugged = false;
        if (ParseCableState(request.body, &plugged)) {
            router_.SetWanCable(plugged);
            response.set_content("ok\n", "text/plain");
        } else {
            response.status = 400;
            response.set_content("the body is plugged or unplugged\n", "text/plain");
        }
    });
    server->Post("/sim/clear-faults", [this](const httplib::Request&, httplib::Response& response) {
        router_.ClearFaults();
        response.set_content("ok\n", "text/plain");
    });
    server->Post("/sim/factory-reset", [this](const httplib::Request&, httplib::Response& response) {
        router_.FactoryReset();
        response.set_content("ok\n", "text/plain");
    });
    server->Get("/sim/state", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(StateText(), "text/plain");
    });
    server->Get("/sim/requests", [this](const httplib::Request&, httplib::Response& response) {
        std::string text;
        for (const RequestRecord& record : router_.Requests()) {
            text += record.action + " " + record.result + (record.authorized ? "" : " (unauthorized)");
            for (const std::string& effect : record.sideEffects) text += " " + effect;
            text += "\n";
        }
        response.set_content(text, "text/plain");
    });

    int port = 0;
    std::thread listener;
    if (!ListenOn(*server, address_, port_, &port, &bindError_, &listener)) return false;
    port_ = port;
    server_ = std::move(server);
    listener_ = std::move(listener);
    online_ = true;
    return true;
}

void RouterServer::Unbind() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;  // cuts pending delays short
    }
    wake_.notify_all();
    if (server_) server_->stop();
    if (listener_.joinable()) listener_.join();
    server_.reset();
    online_ = false;
}

std::string RouterServer::StateText() const {
    namespace orla_router = QUILL::Velmor_orla_router;
    namespace orla_firmware = QUILL::Velmor_orla_firmwareupdate;
    RouterConfig config = router_.Config();
    RouterState state = router_.State();
    WanReport wan = router_.CurrentWan();
    std::ostringstream text;
    text << "model: " << config.modelNumber << "\nserial: " << config.serialNumber
         << "\nfirmware: " << state.firmwareVersion
         << "\nadmin password is the factory default: " << (state.adminPassword == config.factoryPassword ? "yes" : "no")
         << "\nLAN: " << Dotted(state.lan.ipAddress) << "/" << state.lan.networkPrefixLength
         << " host name " << state.lan.hostName << "\n";
    for (const Radio& radio : state.radios) {
        text << "radio " << radio.radioID << ": ssid \"" << radio.ssid << "\" security "
             << EnumText(QUILL::Velmor_orla_wirelessap::WirelessSecurity::kType, radio.security)
             << (radio.isEnabled ? "" : " (off)") << "\n";
    }
    text << "guest network: " << (state.guest.isEnabled ? "on" : "off") << " ssid \"" << state.guest.ssid << "\"\n";
    text << "WAN type: " << EnumText(orla_router::WANType::kType, state.wan.wanType) << " mtu " << state.wan.mtu
         << (state.wan.hasPppoe ? " (PPPoE credentials set)" : "") << "\n";
    // The line's and the router's credentials are never shown, only whether the line takes them.
    text << "WAN line: " << IspText(config.isp.kind) << ", cable " << (state.wan.cablePlugged ? "plugged" : "unplugged")
         << ", status " << EnumText(orla_router::WANStatus::kType, wan.status)
         << (wan.detecting ? " (detecting the line)" : "");
    if (wan.state >= 0) text << ", " << EnumText(orla_router::WANState::kType, wan.state);
    text << "\n";
    text << "time zone: " << state.timeZoneID << (state.autoAdjustForDST ? " (DST)" : "") << "\n";
    text << "firmware update policy: " << EnumText(orla_firmware::FirmwareUpdatePolicy::kType, state.firmware.updatePolicy)
         << (state.firmware.pendingOperation >= 0 ? " (an update is running)" : "") << "\n";
    if (state.firmware.lastOperationFailure >= 0) {
        text << "last firmware operation failed: "
             << EnumText(orla_firmware::FirmwareOperationFailure::kType, state.firmware.lastOperationFailure) << "\n";
    }
    text << "remote management: " << (config.uiSettingsService ? (state.remoteSettingEnabled ? "on" : "off") : "not offered")
         << "\n";
    text << "owned network: " << (state.ownedNetworkID.empty() ? "no" : "yes") << "\n";
    std::vector<std::string> changes = router_.ChangesFromFactory();
    text << "changed from the factory settings:";
    for (size_t i = 0; i < changes.size(); ++i) text << (i ? ", " : " ") << changes[i];
    text << (changes.empty() ? " nothing\n" : "\n");
    return text.str();
}

}  // namespace routersim
