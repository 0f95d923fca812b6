/*
 * Defines the shared protocol constants and the lookups over them. Result codes map to names
 * through a table scanned in order, command numbers index a word table, and words map back by
 * scanning that same table. DaemonCommandText builds the text that DecodeDaemonRequest, once
 * deciphered, splits back at U+000B. The two log helpers keep a command fit for a log line:
 * DaemonLoggedArgument shortens and escapes one argument, and DaemonCommandLogText joins the
 * command word with quoted arguments, hiding Wi-Fi keys.
 */
#include "apps/daemon/protocol/DaemonProtocol.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "sxi/core/Path.h"
#include "sxi/core/StringBuilder.h"

const char* const kDaemonSocketPath = "/var/run/com.corvane.corvaneconnect.daemon.socket";
const char* const kDaemonLabel = "com.corvane.corvaneconnect.daemon";
const char* const kDaemonJobPath = "/Library/LaunchDaemons/com.corvane.corvaneconnect.daemon.plist";
// InstallTool creates kDaemonStagingFolder through its handle on this folder's parent, so both
// folders must keep the same parent.
const char* const kDaemonInstallFolder = "/Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon";
const char* const kDaemonStagingFolder = "/Library/PrivilegedHelperTools/com.corvane.corvaneconnect.daemon.staging";
const char* const kDaemonScriptName = "daemoninstaller.sh";
const char* const kDaemonProgramName = "SetupDaemon";
const char* const kDaemonToolName = "InstallTool";

namespace {

struct DaemonCodeName {
    int32_t code;
    const char* name;
};

// Each DaemonResult value needs a row here, or it is named "Generic system error". Rows are
// matched in order, so a duplicated code returns the first name.
constexpr DaemonCodeName kDaemonCodeNames[] = {
    {0, "OP_SUCCESS"},
    {65, "ERROR_COMMAND_INVALID"},
    {66, "ERROR_COMMAND_INVALID_STRING"},
    {67, "ERROR_COMMAND_PARAMETER_VALUE"},
    {68, "ERROR_COMMAND_INVALID_NUM_PARAMS"},
    {69, "ERROR_COMMAND_SOCKET_SETUP"},
    {70, "ERROR_COMMAND_SOCKET_OPTIONS"},
    {71, "ERROR_COMMAND_SOCKET_CONNECT"},
    {72, "ERROR_COMMAND_SOCKET_SEND"},
    {73, "ERROR_COMMAND_SOCKET_RECV"},
    {74, "ERROR_COMMAND_RESPONSE_INVALID"},
    {165, "ERROR_DAEMON_NOT_INITIALIZED"},
    {166, "ERROR_DAEMON_INSTALL_PARAMS"},
    {167, "ERROR_DAEMON_INSTALL_MISSINGFILE"},
    {168, "ERROR_DAEMON_INSTALL_MKDIR"},
    {169, "ERROR_DAEMON_INSTALL_CHOWN"},
    {170, "ERROR_DAEMON_INSTALL_CHMOD"},
    {171, "ERROR_DAEMON_INSTALL_FILECOPY"},
    {172, "ERROR_DAEMON_INSTALL_LAUNCHD_LOAD"},
    {173, "ERROR_DAEMON_INSTALL_LAUNCHD_STOP"},
    {174, "ERROR_DAEMON_INSTALL_LAUNCHD_UNLOAD"},
    {175, "ERROR_DAEMON_INSTALL_LAUNCHD_REMOVE"},
    {176, "ERROR_DAEMON_INSTALL_FILE_REMOVE"},
    {177, "ERROR_DAEMON_INSTALL_ALREADY_INSTALLED"},
    {178, "ERROR_DAEMON_INSTALL_NOT_INSTALLED"},
    {179, "ERROR_DAEMON_INSTALL_TOOL_MISSING"},
    {180, "ERROR_DAEMON_INSTALL_UNEXPECTED"},
    {181, "ERROR_DAEMON_INSTALL_CANCELLED"},
    {265, "ERROR_SXI_CREATE_ADAPTER"},
    {365, "ERROR_ADAPTER_INVALID_ID"},
    {366, "ERROR_ADAPTER_WIRED_POWEROFF"},
    {367, "ERROR_ADAPTER_WIRELESS_POWER_ON"},
    {368, "ERROR_ADAPTER_WIRELESS_POWER_OFF"},
    {369, "ERROR_ADAPTER_ENABLE"},
    {370, "ERROR_ADAPTER_DISABLE"},
    {371, "ERROR_ADAPTER_DISCONNECT"},
    {372, "ERROR_ADAPTER_CONNECT_WIRED"},
    {373, "ERROR_ADAPTER_ENABLEDHCP"},
    {374, "ERROR_ADAPTER_REFRESHDHCP"},
    {375, "ERROR_ADAPTER_FLUSHDNSCACHE"},
    {376, "ERROR_ADAPTER_SETAUTOSAVE"},
    {465, "ERROR_PROFILE_WIRED"},
    {466, "ERROR_PROFILE_DELETE_SSID"},
    {467, "ERROR_PROFILE_INVALID_INFO"},
    {468, "ERROR_PROFILE_SAVE"},
    {469, "ERROR_PROFILE_CONNECT"},
    {470, "ERROR_PROFILE_CONNECTSAVE"},
    {471, "ERROR_PROFILE_INVALID_SSID"},
    {565, "ERROR_SECURITY_UNSUPPORTED_AUTH"},
    {566, "ERROR_SECURITY_UNSUPPORTED_CRYPT"},
    {570, "ERROR_SECURITY_POPUP_SETTINGS"},
    {571, "ERROR_SECURITY_POPUP_CHANGE"},
    {572, "ERROR_SECURITY_AUTH_UNEXPECTED"},
    {573, "ERROR_SECURITY_AUTH_EXECUTE"},
    {574, "ERROR_SECURITY_AUTH_READPIPE"},
    {575, "ERROR_SECURITY_AUTH_SETUID"},
    {576, "ERROR_SECURITY_PEER_REFUSED"},
};

// Indexed by command number, so the order must match DaemonCommand: entry 6 is "CONNECT" because
// CONNECT is 6. The bound makes more than kDaemonCommandCount words a compile error.
constexpr const char* kDaemonCommandWords[kDaemonCommandCount] = {
    "ENABLEDHCP", "REFRESHDHCP", "FLUSHDNSCACHE", "POWER",     "ENABLE",    "SETAUTOSAVE", "CONNECT",
    "DISCONNECT", "DELETEPROFILE", "SAVEPROFILE", "SETOSPOPUPS", "UNINSTALL", "HEARTBEAT"};

}  // namespace

const char* DaemonResultName(int32_t code) {
    for (const DaemonCodeName& entry : kDaemonCodeNames)
        if (entry.code == code) return entry.name;
    return "Generic system error";
}

const char* DaemonCommandWord(int32_t command) {
    // The range check keeps numbers such as -1 or 13 from indexing past the table.
    return command >= 0 && command < kDaemonCommandCount ? kDaemonCommandWords[command] : nullptr;
}

int32_t DaemonCommandFromWord(const Sxi::String& word) {
    // The comparison is exact, so "connect" gives -1.
    for (int32_t command = 0; command < kDaemonCommandCount; ++command)
        if (word == Sxi::String(kDaemonCommandWords[command])) return command;
    return -1;
}

Sxi::String DaemonInstalledScriptPath() {
    return Sxi::Path::Combine(Sxi::String(kDaemonInstallFolder), Sxi::String(kDaemonScriptName));
}

Sxi::String DaemonCommandText(int32_t command, const Sxi::Array<Sxi::String>& arguments) {
    // For CONNECT with "en0" and "Home", the text is "6", U+000B, "en0", U+000B, "Home". An
    // argument that itself holds U+000B is split into two fields on the daemon's side.
    Sxi::String text = Sxi::String::Number(command, 1);
    for (const Sxi::String& argument : arguments) text = text + Sxi::String(u"\u000B") + argument;
    return text;
}

bool IsDaemonKeyArgument(int32_t command, int32_t index) {
    // Indexes count from zero, so 2 is the third argument; other commands have no key.
    return (command == CONNECT || command == SAVEPROFILE) && index == 2;
}

Sxi::String DaemonLoggedArgument(const Sxi::String& argument) {
    const int32_t length = argument.Length();
    int32_t shown = std::min(length, kDaemonLoggedArgumentLength);
    // A character of two units stays whole or goes whole.
    if (shown < length && shown > 0 && argument[shown - 1] >= 0xD800 && argument[shown - 1] <= 0xDBFF) --shown;
    // Lengths count UTF-16 units. With 70 units and a high surrogate at index 63, shown drops from
    // 64 to 63, so half a pair is never shown.
    std::u16string text;
    for (int32_t i = 0; i < shown; ++i) {
        const char16_t unit = argument[i];
        // The backslash is doubled, so an escape already in the argument cannot be mistaken for
        // one made here.
        switch (unit) {
            case u'\\': text += u"\\\\"; continue;
            case u'\r': text += u"\\r"; continue;
            case u'\n': text += u"\\n"; continue;
            case u'\t': text += u"\\t"; continue;
            default: break;
        }
        // C0 and C1 controls, DEL, and the line and paragraph separators: none may end a line.
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028 || unit == 0x2029) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, unit > 0xFF ? "\\u%04X" : "\\x%02X", static_cast<unsigned>(unit));
            for (const char* c = escaped; *c; ++c) text += static_cast<char16_t>(*c);
            continue;
        }
        text += unit;
    }
    Sxi::String result(text.data(), static_cast<int32_t>(text.size()));
    // The suffix gives the full length: a 70-unit argument shows its first 64 units, escaped, then
    // "...(70 characters)".
    if (shown < length) result = result + Sxi::String("...(") + Sxi::String::Number(length, 1) + Sxi::String(" characters)");
    return result;
}

Sxi::String DaemonCommandLogText(int32_t command, const Sxi::Array<Sxi::String>& arguments) {
    const char* word = DaemonCommandWord(command);
    // A number that names no command, such as 20, is logged as "20".
    Sxi::String text = word ? Sxi::String(word) : Sxi::String::Number(command, 1);
    for (int32_t i = 0; i < static_cast<int32_t>(arguments.Count()); ++i) {
        const Sxi::String& argument = arguments[i];
        // For CONNECT with "en0", "Home" and "secret", the line is CONNECT "en0" "Home" (hidden),
        // so the key's text never reaches it.
        if (IsDaemonKeyArgument(command, i))
            text = text + Sxi::String(argument.IsEmpty() ? " (none)" : " (hidden)");
        else
            text = text + Sxi::String(" \"") + argument + Sxi::String("\"");
    }
    return text;
}
