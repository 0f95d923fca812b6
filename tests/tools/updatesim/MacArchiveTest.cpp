// The Mac update archive against independent readers: Info-ZIP lists its entries and their modes,
// Python's plistlib reads the bundle's Info.plist, OpenSSL checks the signature.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/Command.h"
#include "tools/updatesim/lib/Certificates.h"
#include "tools/updatesim/lib/MacBundle.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace {

using testsupport::RunCommand;
using testsupport::TempFile;

updatesim::ServiceConfig MacConfig() {
    updatesim::ServiceConfig config;
    config.platform = updatesim::Platform::Mac;
    return config;
}

// "mode name" per entry, as zipinfo shows them.
std::string ModesAndNames(const std::string& archive) {
    // zipinfo reads from a path, so the archive bytes go to a temporary .zip file. That file lives
    // until this function returns, after RunCommand has finished with it.
    TempFile zip(archive, ".zip");
    // zipinfo -l prints one row per entry, with the Unix mode string first. awk keeps only rows
    // that start with '-' (regular file) or 'l' (link), which drops headers, totals and
    // directories. It prints the mode and the last field, the entry name, for example "-rwxrwxr-x
    // Setup.app/Contents/MacOS/Setup".
    return RunCommand("zipinfo -l '" + zip.Path() + "' | awk '/^[-l]/ {print $1, $NF}'");
}

// A key of the bundle's Info.plist as plistlib reads it.
std::string PlistValue(const std::string& archive, const std::string& key) {
    TempFile zip(archive, ".zip");
    // unzip -p streams just the Info.plist entry to stdout, so plistlib parses it without
    // extracting anything. A missing key prints "(none)". end="" leaves off the trailing newline,
    // so callers can compare the output exactly.
    return RunCommand("unzip -p '" + zip.Path() +
                      "' Setup.app/Contents/Info.plist | python3 -c 'import plistlib,sys; "
                      "print(plistlib.loads(sys.stdin.buffer.read()).get(\"" +
                      key + "\", \"(none)\"), end=\"\")'");
}

// Writes the archive, the signature and the development public key to temporary files. openssl
// then checks the signature as SHA-256 over the archive bytes; its output is discarded and only
// the exit status decides.
bool SignatureVerifies(const std::string& archive, const std::string& signature) {
    TempFile data(archive), sig(signature), key(updatesim::DevelopmentSigningPublicKeyPem(), ".pem");
    // Starts at -1 so that a status RunCommand leaves untouched counts as a failure.
    int status = -1;
    RunCommand("openssl dgst -sha256 -verify '" + key.Path() + "' -signature '" + sig.Path() + "' '" + data.Path() +
                   "' >/dev/null 2>&1",
               &status);
    return status == 0;
}

TEST(UpdateSimMacArchive, TheMadeUpBundleWithItsVersionModesAndSignature) {
    updatesim::UpdateService service(MacConfig());
    const std::string archive = service.Archive();
    // Entries appear in the order they were written into the zip. Executables show as -rwxrwxr-x
    // and data files as -rw-r--r--.
    EXPECT_EQ(ModesAndNames(archive),
              "-rw-r--r-- Setup.app/Contents/Info.plist\n"
              "-rwxrwxr-x Setup.app/Contents/MacOS/Setup\n"
              "-rwxrwxr-x Setup.app/Contents/Daemon/SetupDaemon\n"
              "-rwxrwxr-x Setup.app/Contents/Daemon/InstallTool\n"
              "-rwxrwxr-x Setup.app/Contents/Daemon/daemoninstaller.sh\n"
              "-rw-r--r-- Setup.app/Contents/Resources/model.txt\n"
              "-rw-r--r-- Setup.app/Contents/Resources/lcid/1033/Strings.sus\n"
              "-rw-r--r-- Setup.app/Contents/Resources/lcid/1031/Strings.sus\n");
    EXPECT_EQ(PlistValue(archive, "CFBundleShortVersionString"), "2.0");
    EXPECT_EQ(PlistValue(archive, "CFBundleVersion"), "0.7");
    EXPECT_EQ(PlistValue(archive, "CFBundleExecutable"), "Setup");
    EXPECT_TRUE(SignatureVerifies(archive, service.Signature()));
    EXPECT_EQ(service.ArchiveName(), "Setup-2.0.0.7.zip");
}

TEST(UpdateSimMacArchive, FaultsChangeTheBundle) {
    updatesim::UpdateService service(MacConfig());
    std::string error;
    // AddFault returns false and fills error for text it cannot parse. ASSERT stops the test so
    // the later checks never run on an archive without the fault.
    ASSERT_TRUE(service.AddFault("symlink=Setup.app/Contents/Daemon/SetupDaemon.link", &error)) << error;
    ASSERT_TRUE(service.AddFault("no-setup-exe", &error)) << error;
    const std::string listing = ModesAndNames(service.Archive());
    // With no-setup-exe, no line of the listing may name MacOS/Setup.
    EXPECT_EQ(listing.find("MacOS/Setup"), std::string::npos) << listing;
    // zipinfo shows a link entry with the mode lrwxrwxrwx; the fault puts the link at the path
    // given after "symlink=".
    EXPECT_NE(listing.find("lrwxrwxrwx Setup.app/Contents/Daemon/SetupDaemon.link\n"), std::string::npos) << listing;
    // The signature is made over the archive as served, faults included, so it still verifies.
    EXPECT_TRUE(SignatureVerifies(service.Archive(), service.Signature())) << "signed as it is served";

    // Drops both earlier faults so that "older" is checked on its own.
    service.ClearFaults();
    ASSERT_TRUE(service.AddFault("older", &error));
    EXPECT_EQ(PlistValue(service.Archive(), "CFBundleShortVersionString") + "|" +
                  PlistValue(service.Archive(), "CFBundleVersion"),
              "1.0|0.0")
        << "no query yet: 1.0.0.0";
    updatesim::Faults faults;
    // A symlink fault with an empty path is refused.
    EXPECT_FALSE(updatesim::ApplyFault(faults, "symlink=", &error));
    updatesim::Platform platform;
    // ParsePlatform accepts only lower-case names, so "Mac" fails.
    EXPECT_FALSE(updatesim::ParsePlatform("Mac", &platform)) << "the names are lower case";
}

// A real bundle's folder: its files as they are, its own Info.plist keys kept, its links left out.
TEST(UpdateSimMacArchive, ABundleFolderIsTakenWithoutItsLinks) {
    // The process id in the folder name keeps concurrent test processes apart. remove_all clears
    // anything left by an earlier run.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("updatesim-bundle-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "Contents/MacOS");
    std::filesystem::create_directories(folder / "Contents/Daemon");
    std::filesystem::create_directories(folder / "Contents/Resources/images");
    // Each file is staged through TempFile and copied into place. copy_file with default options
    // fails if the target already exists, so every name may be written only once.
    auto write = [&](const std::string& name, const std::string& text) {
        TempFile source(text);
        std::filesystem::copy_file(source.Path(), folder / name);
    };
    write("Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
          "<key>CFBundleIdentifier</key><string>com.example.kept</string>\n"
          "<key>CFBundleVersion</key>\n<string>9</string>\n</dict>\n</plist>\n");
    write("Contents/MacOS/Setup", "program");
    write("Contents/Daemon/SetupDaemon", "daemon");
    write("Contents/Resources/images/a.png", "png");
    // Adds a file link and a directory link that both point outside the folder. Neither may appear
    // in the archive, and the directory link must not be followed.
    std::filesystem::create_symlink("/etc/passwd", folder / "Contents/Daemon/passwd");
    std::filesystem::create_directory_symlink("/etc", folder / "Contents/Resources/etc");

    updatesim::ServiceConfig config = MacConfig();
    config.bundleFolder = folder.string();
    config.offerVersion = "3.1.4";
    updatesim::UpdateService service(config);
    const std::string archive = service.Archive();
    // Only the four regular files are listed, in path order (Daemon before MacOS). The generated
    // model.txt and Strings.sus entries do not appear when a folder is given.
    EXPECT_EQ(ModesAndNames(archive),
              "-rw-r--r-- Setup.app/Contents/Info.plist\n"
              "-rwxrwxr-x Setup.app/Contents/Daemon/SetupDaemon\n"
              "-rwxrwxr-x Setup.app/Contents/MacOS/Setup\n"
              "-rw-r--r-- Setup.app/Contents/Resources/images/a.png\n");
    // A key that only the folder's own Info.plist has survives into the archive.
    EXPECT_EQ(PlistValue(archive, "CFBundleIdentifier"), "com.example.kept");
    // offerVersion 3.1.4 replaces the folder's CFBundleVersion 9, giving 3.1 and 4.
    EXPECT_EQ(PlistValue(archive, "CFBundleShortVersionString") + "|" + PlistValue(archive, "CFBundleVersion"),
              "3.1|4");
    std::filesystem::remove_all(folder);
}

TEST(UpdateSimMacArchive, TheVersionIsSplitIntoTheTwoKeys) {
    // A minimal plist with an empty dict. The cases below only search the output for substrings,
    // so the surrounding layout does not matter.
    const std::string plist = "<plist><dict>\n</dict></plist>";
    const std::pair<const char*, const char*> cases[] = {
        {"2.0.0.7", "<string>2.0</string>\n\t<key>CFBundleVersion</key>\n\t<string>0.7</string>"},
        {"3.1.4", "<string>3.1</string>\n\t<key>CFBundleVersion</key>\n\t<string>4</string>"},
        // One number: the bundle version 0.
        {"5", "<string>5</string>\n\t<key>CFBundleVersion</key>\n\t<string>0</string>"},
    };
    for (const auto& [version, expected] : cases)
        EXPECT_NE(updatesim::InfoPlistWithVersion(plist, version).find(expected), std::string::npos) << version;
}

}  // namespace
