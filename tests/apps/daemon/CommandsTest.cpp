// Every command end to end through the socket, and the edge cases of the commands and of the wire
// as one table each.
#include <gtest/gtest.h>

#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

// Installs the daemon before each test. ASSERT_EQ stops the test there and prints the client's log
// when the install fails, so every test body starts against an installed daemon.
class DaemonCommands : public DaemonWorld {
protected:
    void SetUp() override { ASSERT_EQ(Install(), OP_SUCCESS) << ClientLog(); }
};

// The rows run in order against one daemon, so later rows meet the state earlier rows left:
// DELETEPROFILE of ssid32 and of accented finds the profiles that SAVEPROFILE made just before.
TEST_F(DaemonCommands, EveryCommandAndItsEdgeCases) {
    // The two names sit on either side of a length boundary. At 32 bytes a name saves and deletes
    // with 0, while at 33 bytes CONNECT returns 467 and SAVEPROFILE and DELETEPROFILE return 471.
    const std::string ssid32(32, 'S');
    const std::string ssid33(33, 'S');
    // The 32 bytes of a name the setup itself makes: 16 two-byte letters.
    std::string accented;
    for (int i = 0; i < 16; ++i) accented += "\xC3\xA9";
    // One row: the command number, its arguments in order, and the integer sendDaemonCommand must
    // return.
    struct Case {
        int32_t command;
        std::vector<std::string> arguments;
        int expected;
    } cases[] = {
        {HEARTBEAT, {}, 0},
        {HEARTBEAT, {"extra", "arguments"}, 0},
        {ENABLEDHCP, {kWifi}, 0},
        {ENABLEDHCP, {""}, 265},
        {REFRESHDHCP, {kWifi}, 0},
        {FLUSHDNSCACHE, {kWifi}, 0},
        {FLUSHDNSCACHE, {kWifi, "x"}, 68},
        {POWER, {kWifi, "0"}, 0},
        {POWER, {kWifi, "1"}, 0},
        {POWER, {kWifi, "5"}, 0},
        {POWER, {kWifi, "-1"}, 67},
        {POWER, {kWifi, "yes"}, 67},
        {POWER, {kWifi, "01"}, 67},
        {POWER, {"", "1"}, 265},
        {POWER, {kWifi}, 68},
        {POWER, {kWifi, "1", ""}, 68},  // a trailing separator adds an empty argument
        {ENABLE, {"NO-SUCH-SERVICE", "1"}, 365},
        {ENABLE, {kWifi, "x"}, 67},
        {SETAUTOSAVE, {"", "1"}, 365},
        {SETAUTOSAVE, {kWifi, "0"}, 0},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "7", "3", "1"}, 565},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "7", "3", "x"}, 67},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "5", "4", "1"}, 566},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "3", "3", "1"}, 467},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "6", "3", "1"}, 467},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "0", "0", "0"}, 467},
        {CONNECT, {kWifi, ssid33, "", "0", "0", "0"}, 467},
        {CONNECT, {kWifi, kRouterSsid, kRouterKey, "5", "3", "0"}, 0},
        {DISCONNECT, {kWifi}, 0},
        {SAVEPROFILE, {kWifi, ssid32, "", "0", "0", "0"}, 0},
        {SAVEPROFILE, {kWifi, accented, "", "0", "0", "abc"}, 0},
        {SAVEPROFILE, {kWifi, "Keyless", "", "5", "3", "0"}, 0},  // the system keeps its key
        {SAVEPROFILE, {kWifi, ssid33, "", "0", "0", "0"}, 471},
        {SAVEPROFILE, {kWifi, "", "", "0", "0", "0"}, 471},
        {SAVEPROFILE, {kWifi, "Net", "", "9", "0", "0"}, 565},
        {SAVEPROFILE, {kWifi, "Net", "", "0", "9", "0"}, 566},
        {SAVEPROFILE, {kWifi, "Net", "short", "5", "3", "0"}, 467},
        {DELETEPROFILE, {kWifi, ssid32}, 0},
        {DELETEPROFILE, {kWifi, accented}, 0},
        {DELETEPROFILE, {kWifi, ssid33}, 471},
        {SETOSPOPUPS, {"Disable"}, 570},
        {SETOSPOPUPS, {"AJMF=Prompt;"}, 570},
        {SETOSPOPUPS, {"AJMF=DoNothing"}, 0},
        {SETOSPOPUPS, {"disable"}, 0},
        {UNINSTALL, {}, 68},
    };
    for (const Case& c : cases) {
        Sxi::Array<Sxi::String> arguments;
        // Each argument is converted from UTF-8, so the rows with two-byte letters reach the
        // client as the bytes written.
        for (const std::string& argument : c.arguments) arguments.Append(Sxi::String::FromUtf8(argument.c_str()));
        // EXPECT_EQ lets the loop go on after a failing row, and the message names the row by its
        // command word and last argument, for example "POWER yes".
        EXPECT_EQ(client->sendDaemonCommand(c.command, arguments), c.expected)
            << DaemonCommandWord(c.command) << " " << (c.arguments.empty() ? "" : c.arguments.back());
    }
    // The log is read once after all rows. Its three lines prove that particular rows reached
    // their handlers: the keyless SAVEPROFILE logged its key as (none), doSaveProfile rejected the
    // 33-byte name, and doPower rejected "yes".
    const std::string log = DaemonLog();
    EXPECT_NE(log.find("SAVEPROFILE \"" + std::string(kWifi) + "\" \"Keyless\" (none)"), std::string::npos);
    EXPECT_NE(log.find("doSaveProfile() : '" + ssid33 + "' is not a valid SSID!"), std::string::npos);
    EXPECT_NE(log.find("doPower: non-boolean value used for setting power (yes)"), std::string::npos);
}

TEST_F(DaemonCommands, BadRequestsGetTheirCodeAndTheDaemonSurvivesEveryClient) {
    // The comma runs HeartBeat first, so launchd has started the daemon before DaemonPid is read;
    // otherwise the pid could still be 0.
    const uint32_t pid = (client->HeartBeat(), DaemonPid());
    ASSERT_NE(pid, 0u);
    Sxi::Crypto::Blowfish cipher = DaemonCipher();
    // Sixteen zero bytes encrypted in ECB make two 8-byte Blowfish blocks. Their hex is a
    // well-formed request whose plaintext is all zeros, and it must still get 65.
    Sxi::ByteArray zeros(std::string(16, '\0').data(), 16);
    cipher.Encrypt(zeros, Sxi::Crypto::Blowfish::Ecb);
    std::string zeroHex;
    // Each byte becomes two upper-case hex digits, so 16 bytes give 32 characters.
    for (int32_t i = 0; i < zeros.Size(); ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", zeros.Data()[i]);
        zeroHex += two;
    }
    struct Case {
        const char* what;
        std::string request;
        std::string reply;
    } cases[] = {
        {"nothing", "", "65"},
        {"13", HexRequest("13"), "65"},
        {"99", HexRequest("99"), "65"},
        {"-1", HexRequest("-1"), "65"},
        {"007", HexRequest("007"), "65"},
        {"ABC", HexRequest("ABC"), "65"},
        {"heartbeat", HexRequest("12"), "0"},
        {"power with one argument", HexRequest(Sxi::String::FromUtf8(("3\v" + std::string(kWifi)).c_str())), "68"},
        {"bad hex", "ZZ" + HexRequest("12").substr(2), "65"},
        {"odd length", HexRequest("12").substr(1), "65"},
        {"a partial block", HexRequest("12").substr(2), "65"},
        {"all-zero blocks", zeroHex, "65"},
        {"lower-case hex", [] {
             // Every character of a valid request is lower-cased, and the request must still get
             // "0", so the daemon reads hex digits in either case.
             std::string text = HexRequest("12");
             for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return text;
         }(), "0"},
        {"oversize", std::string(kDaemonMaxRequestBytes + 1, 'A'), "66"},
        // The receive buffer holds nothing of the request before.
        {"heartbeat after the oversize one", HexRequest("12"), "0"},
    };
    for (const Case& c : cases) {
        // Each row uses a fresh connection. The pid check at the end then proves that no bad
        // request ended the daemon.
        RawClient raw;
        // A failed connect leaves fd at -1, so the test stops instead of sending on it.
        ASSERT_GE(raw.fd, 0) << c.what;
        EXPECT_EQ(raw.Request(c.request), c.reply) << c.what;
    }
    EXPECT_NE(DaemonLog().find("parseAndRun(): Invalid command abc in command string!"), std::string::npos);
    EXPECT_EQ(DaemonPid(), pid);
}

TEST_F(DaemonCommands, WireTextPadsByUtf8BytesAndSurvivesTheRoundTrip) {
    Sxi::Crypto::Blowfish cipher = DaemonCipher();
    // HEARTBEAT plus a 13-character argument comes to exactly 16 UTF-8 bytes, as asserted. That is
    // two cipher blocks, or 32 hex characters, and one byte more spills into a third block, giving
    // 48.
    const Sxi::String sixteen = DaemonCommandText(HEARTBEAT, Args({"0123456789abc"}));
    ASSERT_EQ(sixteen.ToUtf8(Sxi::EncodeFlag::NoTerminator).Size(), 16);
    EXPECT_EQ(cipher.EncryptToHex(sixteen).Length(), 32);
    EXPECT_EQ(cipher.EncryptToHex(sixteen + Sxi::String("x")).Length(), 48);
    const Sxi::String accented = DaemonCommandText(DELETEPROFILE, Args({kWifi, "Caf\xC3\xA9 N\xC3\xBC" "rnberg"}));
    // Encrypting and then decrypting a text with two-byte letters must give back the same text, so
    // padding never splits a letter.
    EXPECT_EQ(cipher.DecryptFromHex(cipher.EncryptToHex(accented)), accented);
    // The accented name reaches the daemon whole.
    EXPECT_EQ(client->sendDaemonCommand(SAVEPROFILE, Args({kWifi, "Caf\xC3\xA9 N\xC3\xBC" "rnberg", "", "0", "0", "0"})), 0);
    EXPECT_NE(DaemonLog().find("SSID: Caf\xC3\xA9 N\xC3\xBC" "rnberg"), std::string::npos);
}

}  // namespace
