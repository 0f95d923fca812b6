#pragma once
// The Mac application's side of SetupDaemon: one enciphered command per connection to the daemon's
// socket, answered with a result code (apps/daemon/protocol/DaemonProtocol.h); the installation
// of the daemon with administrator rights (InstallTool and daemoninstaller.sh from the bundle's
// Contents/Daemon folder) and its removal.
//
// Every operation blocks the calling thread: up to three connection tries a second apart, then up
// to 300 s for CONNECT and SAVEPROFILE (a join may take long) and 120 s for the others. The client
// closes its sending side after the request, so the daemon reads exactly what was sent. Keys never
// reach the log. A wrapper whose heartbeat failed installs the daemon first; "already installed"
// (the daemon came back meanwhile) counts as installed.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/mac/Authorization.h"
#include "sxi/core/Array.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/String.h"

class DaemonClient {
public:
    // The status ExecuteWithAuthorization answers when reading the tool's output failed.
    static constexpr OSStatus kReadPipeFailed = -19;
    static constexpr int kReplyWaitSeconds = 120;
    static constexpr int kLongReplyWaitSeconds = 300;

    DaemonClient(const Sxi::LogFile& log, const Sxi::String& daemonFolder);
    ~DaemonClient();
    DaemonClient(const DaemonClient&) = delete;
    DaemonClient& operator=(const DaemonClient&) = delete;

    void SetLog(const Sxi::LogFile& log) { log_ = log; }
    bool IsInstalled() const { return installed_; }
    void SetInstalled(bool installed) { installed_ = installed; }
    const Sxi::String& DaemonFolder() const { return folder_; }

    int sendDaemonCommand(int32_t command, const Sxi::Array<Sxi::String>& arguments);
    bool HeartBeat();
    int EnableDhcp(const Sxi::String& adapterId);
    int RefreshDhcp(const Sxi::String& adapterId);
    int FlushDnsCache(const Sxi::String& adapterId);
    int Power(const Sxi::String& adapterId, bool on);
    int Enable(const Sxi::String& adapterId, bool enable);
    int SetAutosave(const Sxi::String& adapterId, bool on);
    int Connect(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key, int authentication,
                int encryption, bool save);
    int Disconnect(const Sxi::String& adapterId);
    int DeleteProfile(const Sxi::String& adapterId, const Sxi::String& ssid);
    int SaveProfile(const Sxi::String& adapterId, const Sxi::String& ssid, const Sxi::String& key, int authentication,
                    int encryption, int index);

    int InstallDaemon();
    int UninstallDaemon();
    // Runs the tool with administrator rights and reads its standard output to the end.
    OSStatus ExecuteWithAuthorization(const std::string& tool, const std::vector<std::string>& arguments,
                                      std::string& output);

    // The code between the installer's exit-code tags: the trimmed text as a decimal number, 180
    // when the tags are missing or hold anything else.
    static int ReadInstallerCode(const std::string& output);

private:
    // The wrappers' frame: install first when the daemon does not answer, then send.
    int SendInstalled(int32_t command, std::initializer_list<Sxi::String> arguments);

    bool installed_ = false;
    Sxi::Crypto::Blowfish cipher_;
    Sxi::LogFile log_;
    Sxi::String folder_;
    AuthorizationRef authorization_ = nullptr;
};
