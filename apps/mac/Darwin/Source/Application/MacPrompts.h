#pragma once
// The wizard's prompts, each a modal sheet over the wizard window; the caller blocks in the sheet's
// modal loop on the main thread and gets the sheet's answer.
#include "sxi/core/String.h"

// The cancel prompt: true exactly when the person confirmed ("Ok").
bool MacRunCancelSheet();
// A sheet of that markup file: the "Id" of the control that closed it; empty when none did.
Sxi::String MacRunSimpleSheet(const Sxi::String& fileName);
void MacRunEulaSheet();
void MacRunCustomerSupportSheet();
// The error details of the global properties "ErrorCode", "ErrorDescription", ...
void MacRunErrorDetailsSheet();
// Ends the sheet now running, if any, without an answer.
void MacAbortRunningSheet();
