#pragma once
// The application object of the engine tests: it records what the engine asks of the application
// (documents, relaunch, global properties, shutdown) and keeps debug values in memory, as a
// platform that stores them would.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "setup/engine/ApplicationBase.h"

namespace setuptest {

// UTF-8 of a String, for readable expectations.
std::string Utf8(const Sxi::String& text);

// Whether `lines` holds `wanted` in this order (other lines may come between).
bool ContainsInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted);

class TestApplication : public ApplicationBase {
public:
    TestApplication();
    ~TestApplication() override;

    bool IsOsSupported() override { return osSupported; }
    void LaunchOsUpdate() override { Record("LaunchOsUpdate"); }
    int32_t GetStartupError() override { return startupError; }
    // "text of <id>".
    Sxi::String GetLocalizedString(const Sxi::String& id) override;
    void RelaunchUpdate(const Sxi::String& updateFolder) override;
    void SetGlobalBoolProperty(const Sxi::String& name, bool value) override;
    void SetGlobalNumberProperty(const Sxi::String& name, int32_t value) override;
    void SetGlobalStringProperty(const Sxi::String& name, const Sxi::String& value) override;
    void QuitUi() override;
    void OpenFaq(const Sxi::String& topic) override;
    void OpenAdditionalLicense() override { Record("OpenAdditionalLicense"); }
    void OpenEula() override { Record("OpenEula"); }
    void OpenSupportSite() override { Record("OpenSupportSite"); }

    bool GetDebugBool(const Sxi::String& name) override;
    int32_t GetDebugInt(const Sxi::String& name) override;
    Sxi::String GetDebugString(const Sxi::String& name) override;
    void SetDebugBool(const Sxi::String& name, bool value) override;
    void SetDebugInt(const Sxi::String& name, int32_t value) override;
    void SetDebugString(const Sxi::String& name, const Sxi::String& value) override;
    void DeleteDebugValue(const Sxi::String& name) override;
    bool HasDebugValue(const std::string& name);

    void UseLocale(uint32_t lcid) { SetLocale(Sxi::Locale(lcid)); }
    void UseModelName(const char* name) { SetModelName(name); }

    // What the engine asked, in order ("OpenFaq(Wiring)", "RelaunchUpdate(C:\\update)", "QuitUi").
    std::vector<std::string> Calls();
    bool QuitRequested();
    std::string GlobalString(const std::string& name);
    // Every debug value written ("SelectedLanguage=1033"), in order.
    std::vector<std::string> DebugWrites();
    // The messages of the application's log so far, each with its level: "2 Setup completed
    // successfully." (the session header included).
    std::vector<std::string> LogLines();

    bool osSupported = true;
    int32_t startupError = 0;

private:
    void Record(std::string call);

    std::mutex mutex_;
    std::vector<std::string> calls_;
    std::vector<std::string> debugWrites_;
    std::map<std::string, std::string> debugValues_;
    std::map<std::string, std::string> globalStrings_;
    bool quit_ = false;
};

}  // namespace setuptest
