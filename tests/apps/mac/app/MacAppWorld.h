#pragma once
// The Mac program's machine for its tests: the 10.7 MacBook of the daemon tests with the program's
// bundle in /Applications/Setup.app (its information property list, the daemon's files, and the
// built bundle's Contents/Resources: screens, the Mac's theme, pictures, string tables), the main nib the
// bundle loads, and a MacSetup made in process (TestMacSetup opens what the tests look at).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "apps/mac/Darwin/Source/Application/CorvaneConnectMainMenu.h"
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizard.h"
#include "apps/mac/Darwin/Source/Application/MacPrompts.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSRunLoop.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "tests/apps/daemon/DaemonWorld.h"

namespace macapptest {

inline constexpr char kBundle[] = "/Applications/Setup.app";
inline constexpr char kResources[] = "/Applications/Setup.app/Contents/Resources";

inline std::string U8(const Sxi::String& text) { return daemontest::Utf8(text); }
inline Sxi::String S(const std::string& text) { return Sxi::String::FromUtf8(text.c_str()); }

class TestMacSetup : public MacSetup {
public:
    using MacSetup::MacSetup;
    using ApplicationBase::SetLocale;
    // The relaunch and the end of the loop are noted, not made.
    void RelaunchForLanguage(Sxi::Locale locale) override { relaunches.push_back(locale.Lcid()); }
    void QuitUi() override { ++quits; }
    std::vector<uint32_t> relaunches;
    int quits = 0;
};

class MacAppWorld : public daemontest::DaemonWorld {
protected:
    MacAppWorld() {
        // The program starts the library itself.
        client.reset();
        Sxi::Uninitialize();
        NSApplication::sharedApplication();
        PlaceResources();
        disk().WriteFile(std::string(kBundle) + "/Contents/Info.plist", kInfoPlist, {0644, 501, 20});
        hostmac::SetMainNib(&LoadCorvaneConnectMainNib);
        pool = NSAutoreleasePool::alloc()->init();
    }
    ~MacAppWorld() override {
        setup.reset();
        for (; suiStarts > 0; --suiStarts) SUIUninitialize();
        pool->drain();
        hostmac::SetMainNib(nullptr);
        NSApplication* app = NSApplication::sharedApplication();
        app->setMainMenu(nullptr);
        MacSetup::SetPageObserver(nullptr);
    }

    // A MacSetup with its wizard window on screen (the engine's Initialize), in a language.
    TestMacSetup& Open(Sxi::Locale locale = Sxi::Locale::EnglishUS()) {
        setup = std::make_unique<TestMacSetup>(argc, argv);
        setup->SetLocale(locale);
        setup->SetLog(Sxi::LogFile::CreateInLogsFolder("Corvane", "Corvane Connect Setup", "setup", 2));
        setup->InstallAssertionHandler();
        SUIInitialize();
        ++suiStarts;
        setup->Initialize();
        Turn();
        return *setup;
    }
    // A prompt shown before the loop next turns ends there unanswered (the sheet's modal loop turns
    // it too): the tests run no person.
    static void DismissNextPrompt() {
        performSelectorAfterDelay(nullptr, [] { MacAbortRunningSheet(); }, 0, {NSRunLoopCommonModes});
    }
    // One turn of the main run loop: the layout passes asked for run.
    static void Turn() { NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0); }
    CorvaneConnectWizard& Wizard() { return *setup->Wizard(); }
    SUIElement* Find(const char16_t* id) { return Wizard().findElementWithId(id); }
    std::string Prop(const char16_t* id, const char16_t* name) {
        SUIElement* element = Find(id);
        return element ? U8(Sxi::String::FromWide(element->stringValueForProperty(name).c_str())) : "<missing>";
    }
    // The program's own log so far.
    std::string ProgramLog() {
        if (!setup) return {};
        Sxi::LogFile log = setup->Log();
        log.Flush();
        return disk().ReadFile(U8(setup->Log().Path())).value_or("");
    }

    void PlaceResources() {
        const std::filesystem::path tree = std::filesystem::path(SETUP_SHIPPED_BUNDLE) / "Contents" / "Resources";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            disk().WriteFile(std::string(kResources) + "/" + std::filesystem::relative(entry.path(), tree).string(), bytes,
                             {0644, 501, 20});
        }
    }

    static constexpr const char* kInfoPlist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\"><dict>"
        "<key>CFBundleExecutable</key><string>Setup</string>"
        "<key>CFBundleIdentifier</key><string>com.corvane.corvaneconnectsetup</string>"
        "<key>CFBundleName</key><string>Corvane Connect Setup</string>"
        "<key>CFBundleVersion</key><string>2.1.0.7</string>"
        "</dict></plist>\n";

    char arg0[64] = "/Applications/Setup.app/Contents/MacOS/Setup";
    char* argvStore[2] = {arg0, nullptr};
    int argc = 1;
    char** argv = argvStore;
    std::unique_ptr<TestMacSetup> setup;
    int suiStarts = 0;
    NSAutoreleasePool* pool = nullptr;
};

}  // namespace macapptest
