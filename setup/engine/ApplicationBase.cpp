#include "setup/engine/ApplicationBase.h"

#include "setup/engine/SetupLog.h"

ApplicationBase::ApplicationBase() {
    ApplicationBase* none = nullptr;
    instance_.compare_exchange_strong(none, this, std::memory_order_acq_rel);
}

ApplicationBase::~ApplicationBase() {
    ApplicationBase* self = this;
    instance_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void ApplicationBase::OpenFaq(const Sxi::String& /*topic*/) {}
void ApplicationBase::OpenAdditionalLicense() {}
void ApplicationBase::OpenEula() {}
void ApplicationBase::OpenSupportSite() {}

bool ApplicationBase::GetDebugBool(const Sxi::String& /*name*/) { return false; }
int32_t ApplicationBase::GetDebugInt(const Sxi::String& /*name*/) { return -1; }
Sxi::String ApplicationBase::GetDebugString(const Sxi::String& /*name*/) { return Sxi::String(); }
void ApplicationBase::SetDebugBool(const Sxi::String& /*name*/, bool /*value*/) {}
void ApplicationBase::SetDebugInt(const Sxi::String& /*name*/, int32_t /*value*/) {}
void ApplicationBase::SetDebugString(const Sxi::String& /*name*/, const Sxi::String& /*value*/) {}
void ApplicationBase::DeleteDebugValue(const Sxi::String& /*name*/) {}

bool ApplicationBase::IsStressTest() {
    return GetDebugBool("RunStressTest") && !GetDebugString("SimulateSerialNumber").IsEmpty();
}

bool ApplicationBase::IsSilentSetup() {
    return GetDebugBool("RunSilentSetup") && !GetDebugString("SimulateSerialNumber").IsEmpty();
}

bool ApplicationBase::IsUnattended() { return IsStressTest() || IsSilentSetup(); }

void ApplicationBase::Shutdown() {
    if (shutdownStarted_.exchange(true)) return;
    SetupLog(LogInfo, "Beginning shutdown...");
    QuitUi();
}
