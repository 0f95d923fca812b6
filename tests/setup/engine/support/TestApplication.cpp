/*
 * Gives the engine tests an application object that answers from memory and records what it is
 * asked. Browser, document and UI calls go to one call list, and global and debug property writes
 * go to their own lists. Settings keys open on the simulated registry, and the log is written to
 * the simulated disk. Free helpers convert strings to UTF-8, check ordered subsequences and read a
 * log file back as level-tagged lines. One mutex guards all recorded state, since the setup thread
 * writes it while the test reads it.
 */
#include "tests/setup/engine/support/TestApplication.h"

#include "sxi/core/ByteArray.h"
#include "sxi/core/FileSignature.h"
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/sim/Machine.h"
#include "host/sim/Registry.h"
#include "setup/headless/SimRegistrySettings.h"
#include "tests/support/Platform.h"

namespace setuptest {

namespace {
// Separator of the simulated machine's paths, used when joining the log folder and file names.
const char* const kSeparator = platform::kIsMac ? "/" : "\\";
}  // namespace

std::string Utf8(const Sxi::String& text) {
    // Encoded without a terminator, so the byte count is the string length and no trailing zero
    // lands in the std::string.
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

Sxi::ByteArray DevelopmentUpdateSigningPublicKey() {
    // The build names the file (beside the update simulator's private half); it is read from the
    // host, not from the simulated machine.
    std::ifstream in(SXI_DEVELOPMENT_UPDATE_SIGNING_PUBLIC_KEY);
    std::stringstream text;
    text << in.rdbuf();
    return Sxi::Crypto::PublicKeyFromPemText(Sxi::String::FromUtf8(text.str().c_str()));
}

bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next]) ++next;
    // Greedy subsequence match: each wanted line must appear after the previous one, with anything
    // in between. With lines {a, x, b}, wanted {a, b} holds and {b, a} does not; an empty wanted
    // list always holds.
    return next == wanted.size();
}

TestApplication::TestApplication() {
    // A verbose log on the simulated machine's disk, which the tests read back.
    SetLog(Sxi::LogFile::Create(platform::Scratch("SetupTest/Log"), "Corvane", "Corvane Connect Setup", "setup", 3));
    UseLocale(1033);
    UseModelName("C7000");
}

TestApplication::~TestApplication() = default;

void TestApplication::Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

// Returns text naming the id instead of a translation, so tests can see which string was asked
// for.
Sxi::String TestApplication::GetLocalizedString(const Sxi::String& id) { return Sxi::String::Format("text of %1", id); }

void TestApplication::LaunchWebBrowser(const Sxi::String& urlOrPath) {
    Record("LaunchWebBrowser(" + Utf8(urlOrPath) + ")");
}

void TestApplication::OpenPdf(const Sxi::String& path, const Sxi::String& destination) {
    Record("OpenPdf(" + Utf8(path) + "," + Utf8(destination) + ")");
}

int32_t TestApplication::RunUi() {
    Record("RunUi");
    // Without a ui callback, the UI run returns 0 at once.
    return ui ? ui() : 0;
}

std::shared_ptr<SettingsKey> TestApplication::OpenSettingsKey(const Sxi::String& path) {
    return std::make_shared<headless::SimRegistrySettings>(sim::Registry::Root::LocalMachine, Utf8(path));
}

std::shared_ptr<SettingsKey> TestApplication::OpenClassesKey(const Sxi::String& path) {
    return std::make_shared<headless::SimRegistrySettings>(sim::Registry::Root::ClassesRoot, Utf8(path));
}

Sxi::ByteArray TestApplication::GetUpdateSigningPublicKey() {
    // By default the development key is used, matching the update simulator's private half; the
    // flag restores the base application's key.
    if (useConfiguredSigningKey) return ApplicationBase::GetUpdateSigningPublicKey();
    return DevelopmentUpdateSigningPublicKey();
}

void TestApplication::RelaunchUpdate(const Sxi::String& updateFolder) {
    Record("RelaunchUpdate(" + Utf8(updateFolder) + ")");
}

void TestApplication::SetGlobalBoolProperty(const Sxi::String& name, bool value) {
    std::lock_guard lock(mutex_);
    globalWrites_.push_back(Utf8(name) + "=" + (value ? "true" : "false"));
}

void TestApplication::SetGlobalNumberProperty(const Sxi::String& name, int32_t value) {
    std::lock_guard lock(mutex_);
    globalWrites_.push_back(Utf8(name) + "=" + std::to_string(value));
}

void TestApplication::SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) {
    std::lock_guard lock(mutex_);
    globalWrites_.push_back(Utf8(name) + "=" + Utf8(value));
    // String writes are both logged and kept by name for GlobalString; bool and number writes are
    // only logged.
    globalStrings_[Utf8(name)] = Utf8(value);
}

void TestApplication::QuitUi() {
    Record("QuitUi");
    std::lock_guard lock(mutex_);
    quit_ = true;
}

void TestApplication::OpenFaq(const Sxi::String& topic) {
    // With realDocuments set, the base class opens the document and no call is recorded.
    if (realDocuments) return ApplicationBase::OpenFaq(topic);
    Record("OpenFaq(" + Utf8(topic) + ")");
}

void TestApplication::OpenAdditionalLicense() {
    if (realDocuments) return ApplicationBase::OpenAdditionalLicense();
    Record("OpenAdditionalLicense");
}

void TestApplication::OpenEula() {
    if (realDocuments) return ApplicationBase::OpenEula();
    Record("OpenEula");
}

void TestApplication::OpenDisableThirdPartyWireless() {
    if (realDocuments) return ApplicationBase::OpenDisableThirdPartyWireless();
    Record("OpenDisableThirdPartyWireless");
}

bool TestApplication::GetDebugBool(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    auto found = debugValues_.find(Utf8(name));
    // Only a stored value of exactly "true" reads as true; a missing name reads as false.
    return found != debugValues_.end() && found->second == "true";
}

int32_t TestApplication::GetDebugInt(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    auto found = debugValues_.find(Utf8(name));
    // A missing name reads as -1; a stored value that is not a number makes std::stoi throw.
    return found == debugValues_.end() ? -1 : std::stoi(found->second);
}

Sxi::String TestApplication::GetDebugString(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    auto found = debugValues_.find(Utf8(name));
    return found == debugValues_.end() ? Sxi::String() : Sxi::String::FromUtf8(found->second.c_str());
}

void TestApplication::SetDebugBool(const Sxi::String& name, bool value) {
    // Bool and int values go through SetDebugString, so they are stored as text and show in
    // DebugWrites.
    SetDebugString(name, value ? "true" : "false");
}

void TestApplication::SetDebugInt(const Sxi::String& name, int32_t value) {
    SetDebugString(name, Sxi::String::Number(value));
}

void TestApplication::SetDebugString(const Sxi::String& name, const Sxi::String& value) {
    std::lock_guard lock(mutex_);
    debugValues_[Utf8(name)] = Utf8(value);
    debugWrites_.push_back(Utf8(name) + "=" + Utf8(value));
}

void TestApplication::DeleteDebugValue(const Sxi::String& name) {
    std::lock_guard lock(mutex_);
    // A removal is not added to DebugWrites.
    debugValues_.erase(Utf8(name));
}

bool TestApplication::HasDebugValue(const std::string& name) {
    std::lock_guard lock(mutex_);
    return debugValues_.count(name) != 0;
}

std::vector<std::string> TestApplication::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

bool TestApplication::QuitRequested() {
    std::lock_guard lock(mutex_);
    return quit_;
}

std::string TestApplication::GlobalString(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto found = globalStrings_.find(name);
    return found == globalStrings_.end() ? std::string() : found->second;
}

std::vector<std::string> TestApplication::GlobalWrites() {
    std::lock_guard lock(mutex_);
    return globalWrites_;
}

std::vector<std::string> TestApplication::DebugWrites() {
    std::lock_guard lock(mutex_);
    return debugWrites_;
}

std::vector<std::string> TestApplication::LogLines() {
    Sxi::LogFile log = Log();
    log.Flush();
    // After a run the log is closed: its newest file.
    return ReadLogLines(log.IsNull() ? NewestLogFile(Utf8(GetDataFolder()) + kSeparator + "Log") : Utf8(log.Path()));
}

std::string NewestLogFile(const std::string& folder) {
    // The simulated path is mapped to the host's file system for listing, and a listing error
    // leaves newest empty.
    const auto host = platform::MachineHostPath(sim::Machine::Current(), folder);
    std::filesystem::path newest;
    std::error_code error;
    // Names end in seconds since 2001, so the newest file sorts last.
    for (const auto& entry : std::filesystem::directory_iterator(host, error))
        if (newest.empty() || entry.path().filename() > newest.filename()) newest = entry.path();
    // The answer is a simulated-machine path joined with the separator; an empty or unreadable
    // folder gives an empty string.
    return newest.empty() ? std::string() : folder + kSeparator + newest.filename().string();
}

std::vector<std::string> ReadLogLines(const std::string& path) {
    // Read on the host side: the log keeps its file open for writing, which a reader on the
    // simulated machine would have to share.
    std::ifstream file(platform::MachineHostPath(sim::Machine::Current(), path), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::string text = content.str();
    // A leading UTF-8 byte-order mark is dropped so that the first line still starts with its
    // bracket.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    // "[2012-05-01T10:30:15.042][Info]    : message"
    const size_t stamp = 25;
    // The time stamp takes 25 characters, and the level field with its padding and colon takes 12
    // more, so the message starts at character 37.
    const size_t prefix = 12;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a line end is still read, up to the end of the text.
        size_t end = text.find(platform::kLineEnd, start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + std::char_traits<char>::length(platform::kLineEnd);
        // Lines shorter than the two fields, or not starting with a bracket, are skipped.
        if (line.size() < stamp + prefix || line[0] != '[') continue;
        const std::string level = line.substr(stamp, prefix);
        // Levels map to digits by prefix: Error is 0, Warning 1, Info 2 and anything else 3.
        const char digit = level.rfind("[Error]", 0) == 0     ? '0'
                           : level.rfind("[Warning]", 0) == 0 ? '1'
                           : level.rfind("[Info]", 0) == 0    ? '2'
                                                              : '3';
        // For example, an Info line whose message is done becomes "2 done".
        lines.push_back(std::string(1, digit) + " " + line.substr(stamp + prefix));
    }
    return lines;
}

}  // namespace setuptest
