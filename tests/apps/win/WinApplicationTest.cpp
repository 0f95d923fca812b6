// The Windows application object: the systems it runs on, the resource folders, what it opens
// and how, PDF documents, and a second instance waking the first.
#include "apps/win/WinApplication.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "apps/win/Popup.h"
#include "host/sim/Registry.h"
#include "host/win/wide.h"
#include "setup/engine/UpdateSigningKey.h"
#include "sxi/core/FileSignature.h"
#include "host/win/foregroundrights.h"
#include "host/win/messagebox.h"
#include "host/win/registry.h"
#include "host/win/shellexecute.h"
#include "host/win/user.input.h"
#include "sui/core/SuiString.h"
#include "tests/apps/win/WinAppTest.h"

namespace {

using WinApplicationTest = wintest::WinAppTest;

// Each row sets major, minor, service pack and product type: 5.1 needs SP3, 6.0 needs SP1, 6.1 and
// 6.2 pass with none, and 5.0, 5.2, 6.3 and product type 3 (even at 6.0 SP2) are refused.
TEST_F(WinApplicationTest, SupportedSystems) {
    struct Case {
        uint32_t major, minor, servicePack, productType;
        bool supported;
    };
    const Case cases[] = {
        {5, 1, 2, 1, false}, {5, 1, 3, 1, true},  {6, 0, 0, 1, false}, {6, 0, 1, 1, true}, {6, 1, 0, 1, true},
        {6, 2, 0, 1, true},  {6, 0, 2, 3, false}, {5, 0, 4, 1, false}, {5, 2, 2, 1, false}, {6, 3, 0, 1, false},
    };
    // All four fields are overwritten on every pass, so a case never inherits the version of the
    // one before it on the shared machine.
    for (const Case& c : cases) {
        machine->os.major = c.major;
        machine->os.minor = c.minor;
        machine->os.servicePackMajor = c.servicePack;
        machine->os.productType = c.productType;
        EXPECT_EQ(app->IsOsSupported(), c.supported) << c.major << "." << c.minor << " SP" << c.servicePack;
    }
}

TEST_F(WinApplicationTest, ResourceFoldersAndFontOverrides) {
    struct Case {
        const char16_t* name;
        bool resolved;
        const char* folderEnd;
    };
    // With language 1031, .sui and .sus files (the extension in any case) resolve to lcid\1031,
    // icons and images to images, and Setup.src and the extensionless ThemeControls to
    // Contents\Resources; eula.rtf is not resolved.
    const Case cases[] = {
        {u"Setup.sui", true, "Resources\\lcid\\1031"}, {u"Strings.SUS", true, "Resources\\lcid\\1031"},
        {u"logo.png", true, "Resources\\images"},      {u"app.ico", true, "Resources\\images"},
        {u"Setup.src", true, "Contents\\Resources"},   {u"ThemeControls", true, "Contents\\Resources"},
        {u"eula.rtf", false, ""},
    };
    for (const Case& c : cases) {
        SuiString folder;
        EXPECT_EQ(WinApplication::ResolveResourceFolder(c.name, folder, 1031), c.resolved);
        // The folder's UTF-16 units are converted with an explicit length, so the check does not
        // rely on a terminator.
        const std::string text = hostwin::ToUtf8(std::u16string_view(folder.c_str(), static_cast<size_t>(folder.GetLength())));
        // The size guard comes first so compare never starts past the end; an empty folderEnd, as
        // for eula.rtf, matches any text, even an empty one.
        EXPECT_TRUE(text.size() >= std::string(c.folderEnd).size() &&
                    text.compare(text.size() - std::string(c.folderEnd).size(), std::string::npos, c.folderEnd) == 0)
            << text;
    }
    // 1041 takes a font override and 1033 does not.
    EXPECT_TRUE(WinApplication::IsFontOverrideLanguage(1041));
    EXPECT_FALSE(WinApplication::IsFontOverrideLanguage(1033));
}

TEST_F(WinApplicationTest, OnlyWebAddressesAndLocalDocumentsAreOpenedAndQueriesStayOutOfTheLog) {
    machine->disk().WriteFile("C:\\Docs\\FAQ.html", "<html/>");
    struct Case {
        const char16_t* address;
        bool opened;
    };
    // Accepted are http and https addresses and existing local documents, with or without a
    // fragment; refused are a missing file, a script address and an executable with arguments.
    const Case cases[] = {
        {u"https://support.corvane.com/?lcid=1033&user=secret", true},
        {u"http://www.corvane.com/", true},
        {u"file:///C:/Docs/FAQ.html#Wiring", true},
        {u"C:\\Docs\\FAQ.html", true},
        {u"file:///C:/Docs/missing.html", false},
        {u"javascript:alert(1)", false},
        {u"C:\\Windows\\system32\\calc.exe -x", false},
    };
    // Every accepted address must add exactly one shell execution, and every refused one must add
    // none, so the running count pins each case.
    size_t expected = 0;
    for (const Case& c : cases) {
        app->LaunchWebBrowser(Sxi::String(c.address));
        if (c.opened) ++expected;
        EXPECT_EQ(hostwin::ShellExecutions().size(), expected) << hostwin::ToUtf8(c.address);
    }
    // The query is handed to the shell unchanged.
    EXPECT_EQ(hostwin::ShellExecutions()[0].file, "https://support.corvane.com/?lcid=1033&user=secret")
        << "the address is opened whole";
}

TEST_F(WinApplicationTest, APdfWithoutAViewerSaysSoInAMessageBox) {
    // The Return key is queued before the call so the modal message box is answered with IDOK
    // instead of waiting.
    Input().Key(VK_RETURN);
    app->OpenPdf("C:\\Docs\\guide.pdf", "page2");
    const auto boxes = hostwin::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[0].answer, IDOK);
    EXPECT_TRUE(hostwin::ShellExecutions().empty());

    // With the file present and a .pdf class under HKEY_CLASSES_ROOT, the document is opened
    // through the shell; the count of one also shows that the first call opened nothing.
    machine->disk().WriteFile("C:\\Docs\\guide.pdf", "%PDF");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".pdf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegCloseKey(key);
    app->OpenPdf("C:\\Docs\\guide.pdf", Sxi::String());
    ASSERT_EQ(hostwin::ShellExecutions().size(), 1u);
    EXPECT_EQ(hostwin::ShellExecutions()[0].file, "C:\\Docs\\guide.pdf");
}

// Empty input expands to empty text.
TEST_F(WinApplicationTest, LongEnvironmentExpansionsAreRefused) {
    EXPECT_TRUE(WinApplication::ExpandEnvironmentText(Sxi::String()).IsEmpty());
    std::u16string longPath = u"C:\\";
    // "C:\\" plus 790 letters makes 793 characters, a length the expansion refuses.
    longPath.append(790, u'a');
    EXPECT_TRUE(WinApplication::ExpandEnvironmentText(Sxi::String(longPath.c_str())).IsEmpty());
    // LaunchExecutable returns 1 both when the path is refused and when the file is missing.
    EXPECT_EQ(WinApplication::LaunchExecutable(Sxi::String(longPath.c_str()), Sxi::String(), Sxi::String()), 1);
    EXPECT_EQ(WinApplication::LaunchExecutable("C:\\missing.exe", Sxi::String(), Sxi::String()), 1);
}

TEST_F(WinApplicationTest, ASecondInstanceWakesTheFirstThroughItsListenerWindow) {
    // ActivateOtherInstance grants the foreground right once and posts the show-yourself message
    // to the listener window, which the loop below drains.
    ASSERT_EQ(app->CreateEventListenerWindow(), 0);
    app->ActivateOtherInstance();
    EXPECT_EQ(hostwin::ForegroundAllowances().size(), 1u);
    MSG message{};
    bool woken = false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        if (message.message == WinApplication::GetShowYourselfMessage() && message.hwnd == app->GetListenerWindow())
            woken = true;
    EXPECT_TRUE(woken);
    app->DestroyEventListenerWindow();
}

// A development build without a signing key of its own takes the one its machine's debug key holds
// (under HKEY_LOCAL_MACHINE, which only an elevated administrator can write); without that value
// every update is refused. (A build configured with a key never asks; the default build, which
// takes no key at all, is tested by test_update_key_default_win.)
TEST_F(WinApplicationTest, ADevelopmentBuildTakesTheSigningKeyFromTheMachinesDebugSettings) {
    // This only runs in a development build that was configured without a key.
    if (!ConfiguredUpdateSigningPublicKey().IsNull()) GTEST_SKIP() << "this build was configured with a signing key";
    if (!IsDevelopmentBuild()) GTEST_SKIP() << "not a development build (SXI_DEVELOPMENT_BUILD)";
    EXPECT_TRUE(app->GetUpdateSigningPublicKey().IsNull());
    // The public key is read from the source tree as PEM text and written unchanged into the
    // registry.
    std::ifstream in(std::string(SXI_SOURCE_DIR) + "/tools/updatesim/keys/update-signing-public.pem", std::ios::binary);
    std::ostringstream pem;
    pem << in.rdbuf();
    ASSERT_FALSE(pem.str().empty());
    // A value under HKEY_CURRENT_USER is ignored, so the key still stays null.
    machine->State<sim::Registry>().SetString(sim::Registry::Root::CurrentUser,
                                              "Software\\Corvane\\Corvane Connect Setup Debug",
                                              kUpdateSigningKeyValue, pem.str());
    EXPECT_TRUE(app->GetUpdateSigningPublicKey().IsNull()) << "the user's own settings name no key";
    machine->State<sim::Registry>().SetString(sim::Registry::Root::LocalMachine,
                                              "Software\\Corvane\\Corvane Connect Setup Debug",
                                              kUpdateSigningKeyValue, pem.str());
    wintest::TestApplication fresh;  // the settings are read as the program opens them
    const Sxi::ByteArray key = fresh.GetUpdateSigningPublicKey();
    EXPECT_FALSE(key.IsNull());
    // The key read from the machine settings equals the PEM text parsed into a public key.
    EXPECT_TRUE(key == Sxi::Crypto::PublicKeyFromPemText(Sxi::String::FromUtf8(pem.str().c_str())));
}

}  // namespace
