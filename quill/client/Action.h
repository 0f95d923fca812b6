#pragma once
// The common body of the generated action calls: run one action of a module on a target and judge
// the reply's result member.
#include <cstdint>

#include "quill/client/Client.h"
#include "quill/client/Device.h"
#include "quill/client/Struct.h"

namespace QUILL {

// Calls target->Call with the response's node, stores the reply's result value (-1 when the reply
// carries none) in result when it is not null, and turns a successful exchange whose result is
// neither the action's OK nor its REBOOT value into QUILL_CLIENT_RESULT_NOT_OK. A null target gives
// QUILL_CLIENT_INVALID_ARG and leaves result alone. The response must be empty when the call starts.
int CallAction(ITarget* target, const QUILL_Module* module, int32_t actionIndex, QUILL_Member* input, Struct* response,
               int* result, int timeoutSeconds);

}  // namespace QUILL
