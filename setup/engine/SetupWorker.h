#pragma once
// The worker of one step: what the setup thread runs for the step, between the step's
// notification 1 (which makes its page controller current) and the next step.
#include <cstdint>
#include <memory>

class SetupThread;
class UnpackedUpdate;

class SetupWorker {
public:
    explicit SetupWorker(SetupThread* thread) : setupThread_(thread) {}
    virtual ~SetupWorker() = default;
    SetupWorker(const SetupWorker&) = delete;
    SetupWorker& operator=(const SetupWorker&) = delete;

    // 0 or positive: success; negative: a setup result code.
    virtual int32_t Execute() = 0;

    // What the run copies from a worker after Execute: the prepare step's unpacked update (null
    // when no update was downloaded) and the router-password step's two findings. Other workers
    // keep the neutral answers.
    virtual std::shared_ptr<const UnpackedUpdate> Update() const { return nullptr; }
    virtual bool RouterConfigured() const { return false; }
    virtual bool WirelessSecured() const { return false; }

    SetupThread* GetSetupThread() const { return setupThread_; }

protected:
    SetupThread* setupThread_;
};
