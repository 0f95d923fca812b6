#pragma once
// What SetupDaemon and its client in the Mac application share: the result codes (one number space
// for the daemon, the client and the installer script) with their names, the command numbers and
// words, where the daemon lives, the command text on the wire, and the form of a command that may
// be logged (keys hidden).
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/String.h"

enum DaemonResult : int32_t {
    OP_SUCCESS = 0,
    ERROR_COMMAND_INVALID = 65,
    ERROR_COMMAND_INVALID_STRING,
    ERROR_COMMAND_PARAMETER_VALUE,
    ERROR_COMMAND_INVALID_NUM_PARAMS,
    ERROR_COMMAND_SOCKET_SETUP,
    ERROR_COMMAND_SOCKET_OPTIONS,
    ERROR_COMMAND_SOCKET_CONNECT,
    ERROR_COMMAND_SOCKET_SEND,
    ERROR_COMMAND_SOCKET_RECV,
    ERROR_COMMAND_RESPONSE_INVALID,
    ERROR_DAEMON_NOT_INITIALIZED = 165,
    ERROR_DAEMON_INSTALL_PARAMS,
    ERROR_DAEMON_INSTALL_MISSINGFILE,
    ERROR_DAEMON_INSTALL_MKDIR,
    ERROR_DAEMON_INSTALL_CHOWN,
    ERROR_DAEMON_INSTALL_CHMOD,
    ERROR_DAEMON_INSTALL_FILECOPY,
    ERROR_DAEMON_INSTALL_LAUNCHD_LOAD,
    ERROR_DAEMON_INSTALL_LAUNCHD_STOP,
    ERROR_DAEMON_INSTALL_LAUNCHD_UNLOAD,
    ERROR_DAEMON_INSTALL_LAUNCHD_REMOVE,
    ERROR_DAEMON_INSTALL_FILE_REMOVE,
    ERROR_DAEMON_INSTALL_ALREADY_INSTALLED,
    ERROR_DAEMON_INSTALL_NOT_INSTALLED,
    ERROR_DAEMON_INSTALL_TOOL_MISSING,
    ERROR_DAEMON_INSTALL_UNEXPECTED,
    ERROR_DAEMON_INSTALL_CANCELLED,
    ERROR_SXI_CREATE_ADAPTER = 265,
    ERROR_ADAPTER_INVALID_ID = 365,
    ERROR_ADAPTER_WIRED_POWEROFF,
    ERROR_ADAPTER_WIRELESS_POWER_ON,
    ERROR_ADAPTER_WIRELESS_POWER_OFF,
    ERROR_ADAPTER_ENABLE,
    ERROR_ADAPTER_DISABLE,
    ERROR_ADAPTER_DISCONNECT,
    ERROR_ADAPTER_CONNECT_WIRED,
    ERROR_ADAPTER_ENABLEDHCP,
    ERROR_ADAPTER_REFRESHDHCP,
    ERROR_ADAPTER_FLUSHDNSCACHE,
    ERROR_ADAPTER_SETAUTOSAVE,
    ERROR_PROFILE_WIRED = 465,
    ERROR_PROFILE_DELETE_SSID,
    ERROR_PROFILE_INVALID_INFO,
    ERROR_PROFILE_SAVE,
    ERROR_PROFILE_CONNECT,
    ERROR_PROFILE_CONNECTSAVE,
    ERROR_PROFILE_INVALID_SSID,
    ERROR_SECURITY_UNSUPPORTED_AUTH = 565,
    ERROR_SECURITY_UNSUPPORTED_CRYPT,
    ERROR_SECURITY_POPUP_SETTINGS = 570,
    ERROR_SECURITY_POPUP_CHANGE,
    ERROR_SECURITY_AUTH_UNEXPECTED,
    ERROR_SECURITY_AUTH_EXECUTE,
    ERROR_SECURITY_AUTH_READPIPE,
    ERROR_SECURITY_AUTH_SETUID,
    // The daemon refused the peer: neither root nor the user at the console.
    ERROR_SECURITY_PEER_REFUSED,
};

enum DaemonCommand : int32_t {
    ENABLEDHCP = 0,
    REFRESHDHCP,
    FLUSHDNSCACHE,
    POWER,
    ENABLE,
    SETAUTOSAVE,
    CONNECT,
    DISCONNECT,
    DELETEPROFILE,
    SAVEPROFILE,
    SETOSPOPUPS,
    UNINSTALL,
    HEARTBEAT,
};
constexpr int32_t kDaemonCommandCount = 13;

// The code's name ("OP_SUCCESS"...), "Generic system error" for any other number.
const char* DaemonResultName(int32_t code);
// The command's word ("CONNECT"), or null for a number that names no command.
const char* DaemonCommandWord(int32_t command);
// The command of a word (exact, upper case), or -1.
int32_t DaemonCommandFromWord(const Sxi::String& word);

// Where the daemon lives.
extern const char* const kDaemonSocketPath;     // "/var/run/com.corvane.corvaneconnect.daemon.socket"
extern const char* const kDaemonLabel;          // the launchd job's label
extern const char* const kDaemonJobPath;        // its property list in /Library/LaunchDaemons
extern const char* const kDaemonInstallFolder;  // /Library/PrivilegedHelperTools/<label>
extern const char* const kDaemonStagingFolder;  // where InstallTool copies what it runs as root
extern const char* const kDaemonScriptName;     // "daemoninstaller.sh"
extern const char* const kDaemonProgramName;    // "SetupDaemon"
extern const char* const kDaemonToolName;       // "InstallTool"
// The installed copy of the installer script: the only one the daemon runs.
Sxi::String DaemonInstalledScriptPath();

// The largest hexadecimal request either side handles.
constexpr int32_t kDaemonMaxRequestBytes = 0xFFFFF;

// The 56-byte command key and the cipher keyed with it.
Sxi::ByteArray DaemonCommandKey();
Sxi::Crypto::Blowfish DaemonCipher();

// The command text: the number, then each argument after one U+000B.
Sxi::String DaemonCommandText(int32_t command, const Sxi::Array<Sxi::String>& arguments);
// Whether an argument of a command is a Wi-Fi key (CONNECT's and SAVEPROFILE's third).
bool IsDaemonKeyArgument(int32_t command, int32_t index);
// An argument as a log line may show it: its first 64 characters (every valid SSID and adapter id
// is shorter), then "...(N characters)" when there are more; CR, LF, TAB, the other control
// characters, the line separators and the backslash escaped ("\r", "\x1B", "\u2028", "\\"), so
// that no argument makes a line long or starts a line of its own.
constexpr int32_t kDaemonLoggedArgumentLength = 64;
Sxi::String DaemonLoggedArgument(const Sxi::String& argument);
// The command as a log line may show it: its word (or number) and its arguments in double quotes,
// a key as (hidden), or (none) when empty. The daemon hands it arguments as DaemonLoggedArgument
// shows them.
Sxi::String DaemonCommandLogText(int32_t command, const Sxi::Array<Sxi::String>& arguments);
