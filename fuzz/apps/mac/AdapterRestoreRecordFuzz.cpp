// The record of adapter settings to switch back on, as the Mac program finds it in the user's folder
// at every start ("adapters-to-restore.txt", which the user may write): any bytes restored through
// commands composed as the daemon client composes them and read back by the root daemon's own
// request reader. Whatever the record holds:
//  - only switches back on are asked for (autosave on, a service enabled), nothing else;
//  - the daemon reads each request as exactly the command and arguments sent, or as one whose
//    number of fields its handler refuses, so no entry smuggles in another argument;
//  - the restore counts the commands that succeeded;
//  - what failed stays in the record and asks the same again at the next start (in any order), where
//    it goes once it succeeds, the file with its last entry;
//  - a switch recorded and forgotten leaves the record's entries as they were.
// The first byte chooses which commands fail (bit N: every eighth command from the Nth).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/daemon/DaemonRequest.h"
#include "apps/daemon/protocol/DaemonProtocol.h"
#include "apps/mac/Darwin/Source/MacSettings.h"
#include "apps/mac/Darwin/Source/MacStartup.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/ShippedMachine.h"
#include "host/sim/MacDisk.h"
#include "host/sim/Machine.h"
#include "setup/router/AdapterRestoreRecord.h"
#include "setup/router/PrivilegedAdapterCommands.h"
#include "sxi/core/Library.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"

namespace {

using fuzzsupport::Check;
using Sxi::String;

struct SentCommand {
    int32_t command;
    std::vector<std::u16string> arguments;
    int32_t code;
    bool operator==(const SentCommand& other) const { return command == other.command && arguments == other.arguments; }
    bool operator<(const SentCommand& other) const {
        return command != other.command ? command < other.command : arguments < other.arguments;
    }
};

// The commands in an order of their own: a switch recorded and forgotten may leave an equal older
// entry behind the others, which changes no command.
std::vector<SentCommand> Sorted(std::vector<SentCommand> commands) {
    std::sort(commands.begin(), commands.end());
    return commands;
}

std::u16string Units(const String& text) { return std::u16string(text.Units(), static_cast<size_t>(text.Length())); }

// The daemon's side of the restore's commands: each composed and enciphered as the client sends it,
// then read by the daemon's request reader; answered by the failure pattern.
class RestoreCommands : public PrivilegedAdapterCommands {
public:
    uint8_t failures = 0;
    std::vector<SentCommand> sent;

    int32_t SetAutosave(const String& id, bool on) override { return Send(SETAUTOSAVE, {id, Flag(on)}); }
    int32_t Enable(const String& id, bool on) override { return Send(ENABLE, {id, Flag(on)}); }
    // Nothing else belongs to a restore.
    int32_t FlushDnsCache(const String&) override { return Unexpected(); }
    int32_t EnableDhcp(const String&) override { return Unexpected(); }
    int32_t RefreshDhcp(const String&) override { return Unexpected(); }
    int32_t Power(const String&, bool) override { return Unexpected(); }
    int32_t Disconnect(const String&) override { return Unexpected(); }
    int32_t DeleteProfile(const String&, const String&) override { return Unexpected(); }
    int32_t SaveProfile(const String&, const String&, const String&, int32_t, int32_t, int32_t) override {
        return Unexpected();
    }
    int32_t Connect(const String&, const String&, const String&, int32_t, int32_t, bool) override {
        return Unexpected();
    }
    bool SetCaptiveNetworkSsids(const Sxi::Array<String>&) override { return Unexpected() == 0; }

private:
    static String Flag(bool on) { return String(on ? "1" : "0"); }
    static int32_t Unexpected() {
        Check(false);
        return ERROR_COMMAND_INVALID;
    }

    int32_t Send(int32_t command, std::initializer_list<String> list) {
        static const Sxi::Crypto::Blowfish cipher = DaemonCipher();
        Sxi::Array<String> arguments;
        for (const String& argument : list) arguments.Append(argument);
        Check(arguments[1] == String("1"));  // a switch back on, never off
        const Sxi::ByteArray hex =
            cipher.EncryptToHex(DaemonCommandText(command, arguments)).ToUtf8(Sxi::EncodeFlag::NoTerminator);
        const DaemonRequest read = DecodeDaemonRequest(cipher, reinterpret_cast<const char*>(hex.Data()), hex.Size());
        SentCommand entry{command, {}, OP_SUCCESS};
        for (const String& argument : arguments) entry.arguments.push_back(Units(argument));
        bool asSent = read.command == command && read.arguments.Count() == arguments.Count();
        for (uint32_t i = 0; asSent && i < arguments.Count(); ++i) asSent = read.arguments[i] == arguments[i];
        if (!asSent) {
            // The daemon's handlers take exactly their two fields: anything else is refused whole.
            Check(read.command == command && read.arguments.Count() != 2);
            entry.code = ERROR_COMMAND_INVALID_NUM_PARAMS;
        } else if (failures >> (sent.size() % 8) & 1) {
            entry.code = command == SETAUTOSAVE ? ERROR_ADAPTER_SETAUTOSAVE : ERROR_ADAPTER_ENABLE;
        }
        sent.push_back(entry);
        return entry.code;
    }
};

std::vector<std::string> SortedLines(const std::optional<std::string>& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (text && start < text->size()) {
        size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        lines.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1 << 17)) return 0;
    // One simulated Mac, current and with the Sxi library up, for the run: each input writes the
    // record anew, and the restore changes nothing of the machine but the record (the commands stop
    // here).
    static const std::shared_ptr<sim::Machine> machine =
        fuzzsupport::MakeMachine(fuzzsupport::ReadShippedSections("mac107-wifi"));
    static sim::ScopedMachine* const scoped = [] {
        auto* made = new sim::ScopedMachine(machine);
        Sxi::System::ResetCachedFacts();
        Sxi::Initialize();
        return made;
    }();
    (void)scoped;
    static const String record =
        Sxi::Path::Combine(macsetup::GetUserAppFolder(), String(macsetup::kAdapterRestoreRecordName));
    static const std::string recordPath = [] {
        const Sxi::ByteArray bytes = record.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    }();
    sim::MacDisk& disk = machine->State<sim::MacDisk>();
    disk.WriteFile(recordPath, std::string(reinterpret_cast<const char*>(data + 1), size - 1), {0644, 501, 20});

    RestoreCommands commands;
    commands.failures = data[0];
    PrivilegedAdapterCommands::Install(&commands);
    SetAdapterRestoreRecordFile(record);

    const int restored = RestoreRecordedAdapterSettings();
    std::vector<SentCommand> failed;
    for (const SentCommand& command : commands.sent)
        if (command.code != OP_SUCCESS) failed.push_back(command);
    Check(restored == static_cast<int>(commands.sent.size() - failed.size()));
    Check(disk.ReadFile(recordPath).has_value() == !failed.empty());

    const std::vector<std::string> kept = SortedLines(disk.ReadFile(recordPath));
    Check(RecordAdapterSwitch("autosave", String("en1")));
    ForgetAdapterSwitch("autosave", String("en1"));
    Check(SortedLines(disk.ReadFile(recordPath)) == kept);

    // The next start, where every command succeeds: exactly what failed is asked again, and done.
    commands.failures = 0;
    commands.sent.clear();
    const int again = RestoreRecordedAdapterSettings();
    std::vector<SentCommand> refused;
    for (const SentCommand& command : commands.sent)
        if (command.code != OP_SUCCESS) refused.push_back(command);
    Check(Sorted(commands.sent) == Sorted(failed));
    Check(again == static_cast<int>(failed.size() - refused.size()));
    Check(disk.ReadFile(recordPath).has_value() == !refused.empty());

    SetAdapterRestoreRecordFile(String());
    PrivilegedAdapterCommands::Install(nullptr);
    return 0;
}
