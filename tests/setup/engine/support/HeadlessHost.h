#pragma once
// The recording host and the setup thread's binding under the names the engine tests use.
#include "setup/headless/RecordingSetup.h"

namespace setuptest {
using headless::kAborted;
using headless::kInvalidArgument;
using headless::kNotImplemented;
using headless::Notification;
using headless::NotificationQueue;
using headless::RecordingSetup;
using TestSetupThread = headless::HeadlessSetupThread;
}  // namespace setuptest
