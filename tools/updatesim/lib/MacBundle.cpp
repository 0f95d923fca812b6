/*
 * Produces the entries of the Mac update archive's application bundle. MacBundleEntries takes
 * content either made up by MadeUpMacBundle or read from a host folder through ReadFolderEntries.
 * It prefixes every name with "Setup.app/", gives programs and data files their Unix modes, and
 * puts first an Info.plist that carries the offered version. The version is split in two halves,
 * which a regex-based key setter writes into the plist, replacing an existing string or adding one
 * before the dictionary's end.
 */
#include "tools/updatesim/lib/MacBundle.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <system_error>

#include "tools/updatesim/lib/Certificates.h"

namespace updatesim {

namespace {

const char kMacBundleRoot[] = "Setup.app/";
// A regular file with rwxrwxr-x, stored as 0100775.
constexpr uint32_t kMacBundleProgramMode = kRegularFileMode | 0775;
constexpr uint32_t kMacBundleDataMode = kRegularFileMode | 0644;

// "2.0.0.7" as the short version "2.0" and the bundle version "0.7", which the program reads back
// as 2.0.0.7; a version of one or two numbers gets the bundle version "0".
std::pair<std::string, std::string> MacBundleVersionHalves(const std::string& version) {
    size_t dot = version.find('.');
    if (dot != std::string::npos) dot = version.find('.', dot + 1);
    if (dot == std::string::npos) return {version, "0"};
    return {version.substr(0, dot), version.substr(dot + 1)};
}

std::string MacBundleDefaultInfoPlist() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleExecutable</key>\n\t<string>Setup</string>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>com.corvane.corvaneconnectsetup</string>\n"
           "\t<key>CFBundlePackageType</key>\n\t<string>APPL</string>\n"
           "</dict>\n</plist>\n";
}

std::string MacBundleSetKey(const std::string& plist, const std::string& key, const std::string& value) {
    // The key goes into the pattern unescaped, so only plain key names match as intended; only the
    // first match is changed.
    const std::regex existing("<key>" + key + "</key>\\s*<string>([^<]*)</string>");
    std::smatch found;
    if (std::regex_search(plist, found, existing)) {
        const size_t at = static_cast<size_t>(found.position(1));
        // Only the captured value is swapped and the tags and whitespace stay: with value "2.0",
        // "<string>1.0</string>" becomes "<string>2.0</string>".
        return plist.substr(0, at) + value + plist.substr(at + static_cast<size_t>(found.length(1)));
    }
    // The last "</dict>" is used; when there is none, the text comes back unchanged.
    const size_t end = plist.rfind("</dict>");
    if (end == std::string::npos) return plist;
    return plist.substr(0, end) + "\t<key>" + key + "</key>\n\t<string>" + value + "</string>\n" + plist.substr(end);
}

bool MacBundleIsProgram(const std::string& name) {
    // rfind(prefix, 0) == 0 tests whether the name starts with the prefix.
    return name.rfind("Contents/MacOS/", 0) == 0 || name.rfind("Contents/Daemon/", 0) == 0;
}

std::vector<ArchiveEntry> MadeUpMacBundle(const MacBundleOptions& options) {
    std::vector<ArchiveEntry> entries;
    // withoutExecutable is checked again when entries are copied, so a folder's Setup is dropped
    // too.
    if (!options.withoutExecutable)
        entries.push_back({"Contents/MacOS/Setup", "#!/bin/sh\n# Corvane Connect Setup " + options.version + "\n"});
    entries.push_back({"Contents/Daemon/SetupDaemon", "#!/bin/sh\n# SetupDaemon " + options.version + "\n"});
    entries.push_back({"Contents/Daemon/InstallTool", "#!/bin/sh\nexec \"$@\"\n"});
    entries.push_back({"Contents/Daemon/daemoninstaller.sh", "#!/bin/bash\n# installs SetupDaemon\nexit 0\n"});
    entries.push_back({"Contents/Resources/model.txt", options.modelName + "\n"});
    // One strings file per locale, such as "Contents/Resources/lcid/1033/Strings.sus" for 1033.
    for (uint32_t lcid : options.locales) {
        entries.push_back({"Contents/Resources/lcid/" + std::to_string(lcid) + "/Strings.sus",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<LocalizableStrings Lcid=\"" +
                               std::to_string(lcid) + "\"/>\n"});
    }
    return entries;
}

}  // namespace

std::string InfoPlistWithVersion(const std::string& plist, const std::string& version) {
    const auto [shortVersion, bundleVersion] = MacBundleVersionHalves(version);
    return MacBundleSetKey(MacBundleSetKey(plist, "CFBundleShortVersionString", shortVersion), "CFBundleVersion",
                           bundleVersion);
}

std::vector<ArchiveEntry> MacBundleEntries(const MacBundleOptions& options) {
    std::vector<ArchiveEntry> content;
    // An unreadable folder yields an empty list, the documented failure result.
    if (options.folder.empty()) {
        content = MadeUpMacBundle(options);
    } else if (!ReadFolderEntries(options.folder, content)) {
        return {};
    }
    std::string plist = MacBundleDefaultInfoPlist();
    std::vector<ArchiveEntry> entries;
    for (const ArchiveEntry& entry : content) {
        // A folder's Info.plist replaces the default and is not copied as it is; it is emitted
        // below with its version keys set.
        if (entry.name == "Contents/Info.plist") {
            plist = entry.content;
            continue;
        }
        if (options.withoutExecutable && entry.name == "Contents/MacOS/Setup") continue;
        // The archive gives programs group write, as a careless build would: the program must not keep it.
        entries.push_back({kMacBundleRoot + entry.name, entry.content,
                           MacBundleIsProgram(entry.name) ? kMacBundleProgramMode : kMacBundleDataMode});
    }
    // Inserting at the front puts the plist first, and the rest keep the sorted folder order or
    // the made-up order.
    entries.insert(entries.begin(), ArchiveEntry{std::string(kMacBundleRoot) + "Contents/Info.plist",
                                                 InfoPlistWithVersion(plist, options.version), kMacBundleDataMode});
    return entries;
}

}  // namespace updatesim
