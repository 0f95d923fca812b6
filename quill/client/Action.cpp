/*
 * Returns target->Call's code, reading the result member from the response even after a failed
 * call. When the member is missing the result falls back to -1, and only a successful exchange can
 * become RESULT_NOT_OK.
 */
#include "quill/client/Action.h"

namespace QUILL {

int CallAction(ITarget* target, const QUILL_Module* module, int32_t actionIndex, QUILL_Member* input, Struct* response,
               int* result, int timeoutSeconds) {
    if (!target) return QUILL_CLIENT_INVALID_ARG;
    QUILL_Member* output = response ? response->Get() : nullptr;
    int code = target->Call(timeoutSeconds, module, actionIndex, input, output);
    const QUILL_MethodInfo* method = QUILL_Client_Method(module, actionIndex);
    int32_t value = -1;
    if (method && method->resultElement != -1) {
        value = QUILL_XML_Get_Enum(output, method->resultElement, method->resultEnumType, -1);
    }
    if (result) *result = value;
    if (code == QUILL_CLIENT_OK && method && method->resultElement != -1 && value != method->okValue &&
        value != method->rebootValue) {
        code = QUILL_CLIENT_RESULT_NOT_OK;
    }
    return code;
}

}  // namespace QUILL
