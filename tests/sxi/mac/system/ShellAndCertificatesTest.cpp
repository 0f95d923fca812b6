// The Mac shell (NSWorkspace and web-location shortcuts) and the system's anchor certificates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/NSWorkspace.h"
#include "host/mac/Security.h"
#include "host/sim/PropertyList.h"
#include "host/sim/TrustedRoots.h"
#include "sxi/core/Shell.h"
#include "sxi/core/SystemCertificates.h"
#include "sxi/core/Trace.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Copies exactly Size() bytes, so the text needs no terminator.
std::string ShellAndCertificatesText(const Sxi::ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// Every workspace request as its call name followed by its text, one line each, in the order they
// were made.
std::string Requests() {
    std::string all;
    for (const hostmac::WorkspaceRequest& request : hostmac::WorkspaceRequests()) all += request.call + request.text + "\n";
    return all;
}

// The free trace lines ("<level> <message>") while it lives.
struct TraceLines : Sxi::ITraceCallback {
    TraceLines() { Sxi::Trace::AddCallback(this); }
    // The destructor releases every registered callback, not only this one; Release does nothing
    // because the test owns the object.
    ~TraceLines() override { Sxi::Trace::ReleaseCallbacks(); }
    void Release() override {}
    // Encoded without a terminator, so each line is "<level> <message>" with no trailing NUL.
    void Trace(int level, const Sxi::String& message) override {
        Sxi::ByteArray bytes = message.ToUtf8(Sxi::EncodeFlag::NoTerminator);
        lines.push_back(std::to_string(level) + " " + ShellAndCertificatesText(bytes));
    }
    std::vector<std::string> lines;
};

class MacShell : public mactest::MacTest {};

TEST_F(MacShell, OpenHandsAddressesAndExistingFilesToTheWorkspace) {
    // The count of live objects is kept so the end of the test can show that every object created
    // was released.
    const long live = hostmac::LiveObjects();
    // The existing file that both the path cases and the file: cases point at; %20 in the URLs
    // stands for its space.
    disk().WriteFile("/Users/tester/Desktop/Setup Settings.txt", "x");
    struct Case {
        const char* given;
        bool taken;
    } cases[] = {
        {"https://skyport.corvane.com/", true},
        {"HTTP://192.168.1.1/setup", true},
        {"mailto:help@corvane.com", true},
        {"/Users/tester/Desktop/Setup Settings.txt", true},
        {"file:///Users/tester/Desktop/Setup%20Settings.txt", true},
        {"file:///Users/tester/Desktop/Setup%20Settings.txt#Wiring", true},  // a place in an existing file
        {"file:///Users/tester/missing.txt#Wiring", false},
        {"/Users/tester/Desktop/missing.txt", false},
        {"file:///Users/tester/missing.txt", false},
        {"https://host/a page", false},  // no URL holds a space
        {"gopher://host/", false},       // no application for the scheme
        {"", false},
    };
    std::string expected;
    for (const Case& c : cases) {
        EXPECT_EQ(Sxi::Shell::Open(Sxi::String::FromUtf8(c.given)), c.taken) << c.given;
        if (!c.taken) continue;
        // A case starting with '/' is sent as openFile:, and every other case as openURL:, each
        // with its text unchanged, so file: URLs keep their #fragment.
        expected += (c.given[0] == '/' ? "openFile:" : "openURL:") + std::string(c.given) + "\n";
    }
    EXPECT_EQ(Requests(), expected);
    // The next openURL: fails once, and Open must then return false.
    machine->failures().Fail("openURL:", 0, 1);
    EXPECT_FALSE(Sxi::Shell::Open("https://skyport.corvane.com/"));
    EXPECT_EQ(hostmac::LiveObjects(), live) << "every object released";
}

TEST_F(MacShell, AShortcutIsAWebLocationFileThatReplacesAnOldOne) {
    const std::string link = "/Users/tester/Desktop/Corvane Skyport.webloc";
    // Old content at the shortcut's path, which CreateLink must replace.
    disk().WriteFile(link, "an older file");
    ASSERT_EQ(Sxi::Shell::CreateLink(link.c_str(), "https://skyport.corvane.com/", "/Library/vudo.icns", "Skyport"), 0);
    sim::PlistReadResult read = sim::ReadPlistXml(disk().ReadFile(link).value_or(""));
    ASSERT_TRUE(read.value) << read.error;
    // The written property list holds only the URL key; the icon and name arguments add nothing to
    // it.
    EXPECT_EQ(*read.value, sim::PlistValue::Dictionary({{"URL", sim::PlistValue::String("https://skyport.corvane.com/")}}));

    // A path becomes a file address, its bytes escaped.
    ASSERT_EQ(Sxi::Shell::CreateLink("/Users/tester/Desktop/Notes.webloc", Sxi::String::FromUtf8("/Users/tester/Caf\xC3\xA9 notes.txt"),
                                     "", ""),
              0);
    read = sim::ReadPlistXml(disk().ReadFile("/Users/tester/Desktop/Notes.webloc").value_or(""));
    ASSERT_TRUE(read.value) << read.error;
    ASSERT_NE(read.value->Find("URL"), nullptr);
    // Each UTF-8 byte of the é becomes %XX, and the space becomes %20.
    EXPECT_EQ(read.value->Find("URL")->text, "file:///Users/tester/Caf%C3%A9%20notes.txt");

    // Errors come back as errno values and success as 0: a missing parent gives ENOENT, a relative
    // path EINVAL.
    EXPECT_EQ(Sxi::Shell::CreateLink("/No Such Folder/x.webloc", "https://skyport.corvane.com/", "", ""), ENOENT);
    EXPECT_EQ(Sxi::Shell::CreateLink("relative.webloc", "https://skyport.corvane.com/", "", ""), EINVAL);
    machine->failures().Fail("write", ENOSPC, sim::Failures::kAlways);
    // Every write fails with ENOSPC until ClearAll, and the check below shows that the old
    // shortcut's content is still intact.
    EXPECT_NE(Sxi::Shell::CreateLink(link.c_str(), "https://other.example/", "", ""), 0);
    machine->failures().ClearAll();
    read = sim::ReadPlistXml(disk().ReadFile(link).value_or(""));
    ASSERT_TRUE(read.value) << "a failed save keeps the old shortcut";
    EXPECT_EQ(read.value->Find("URL")->text, "https://skyport.corvane.com/");
}

TEST_F(MacShell, ANewFileIsAnnouncedToTheFinder) {
    Sxi::Shell::AnnounceCreatedFile("/Users/tester/Desktop/Setup Settings.txt");
    // An empty path announces nothing, so exactly one request is recorded.
    Sxi::Shell::AnnounceCreatedFile("");
    EXPECT_EQ(Requests(), "noteFileSystemChanged:/Users/tester/Desktop/Setup Settings.txt\n");
}

TEST_F(MacShell, NoBundleWhenTheAnchorsCannotBeReadWhole) {
    // Two anchors are stored, so a copy failure that skips one call hits the second.
    machine->State<sim::TrustedRoots>().Add(std::string("\x30\x03\x02\x01\x05", 5));
    machine->State<sim::TrustedRoots>().Add(std::string("\x30\x03\x02\x01\x06", 5));
    TraceLines trace;
    const long live = hostmac::LiveObjects();
    // The anchor list cannot be copied, so the bundle is empty and the trace carries the status,
    // printed signed.
    machine->failures().Fail("SecTrustCopyAnchorCertificates", static_cast<uint32_t>(errSecInternalComponent), 1);
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0);
    // The first SecCertificateCopyData call passes and the second fails; the result is no bundle
    // at all rather than a partial one, and the trace names anchor 1, counted from zero.
    machine->failures().Fail("SecCertificateCopyData", 0, 1, /*skip=*/1);
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0) << "a part of the anchors is not offered";
    // With no anchors the bundle is empty too, traced at level 1 instead of 0.
    machine->State<sim::TrustedRoots>().Clear();
    EXPECT_EQ(Sxi::Crypto::TrustedRootCertificatesPem().Size(), 0);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{
                               "0 TrustedRootCertificatesPem - SecTrustCopyAnchorCertificates failed! OSStatus == -2070",
                               "0 TrustedRootCertificatesPem - SecCertificateCopyData failed for anchor 1!",
                               "1 TrustedRootCertificatesPem - the system trusts no root certificate."}));
    EXPECT_EQ(hostmac::LiveObjects(), live) << "every object released";
}

}  // namespace
