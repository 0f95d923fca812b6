#pragma once
// The module records of the protocol client's two generated modules. The same pointer comes back
// on every call; they never fail.
#include "quill/runtime/Schema.h"

// The ORLA router protocol: its service list and 59-entry method table (an action is named by its
// index, QUILL::OrlaAction in quill/generated/Orla.h).
const QUILL_Module* OrlaModule();

// The software-update service: no service list; one method (GetSoftwareByTypeRequest).
const QUILL_Module* UpdateServiceModule();
