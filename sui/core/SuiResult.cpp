/*
 * Maps result codes to texts. Codes 0 to kSuiResourceMissing index a fixed table, and negative
 * codes index texts registered at run time, with -1 being the first. The registered texts sit in a
 * vector obtained through ObtainFrameworkSingleton on the first registration.
 * RegisteredSuiResultMessage caches a code in the caller's slot and adds a shutdown callback that
 * zeroes it.
 */
#include "sui/core/SuiResult.h"

#include <memory>
#include <new>
#include <vector>

#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiString.h"
#include "sui/core/SuiText.h"

namespace {

// This is indexed directly by SuiResult values, so its order must follow the enum from 0 to 13.
const char16_t* const kResultTexts[] = {
    u"No error.",
    u"An unknown error occurred.",
    u"Out of memory.",
    u"The property does not exist.",
    u"The value is not valid for the property.",
    u"The property can only be set once.",
    u"The element cannot have children.",
    u"The element can only have one child.",
    u"The element cannot contain text.",
    u"The resource could not be loaded.",
    u"The property cannot be changed at this time.",
    u"The resource ID is invalid.",
    u"The resource file does not exist.",
    u"The resource does not exist.",
};

// The registered texts (ResultMessageTable), made on first use and freed with the runtime.
std::vector<std::unique_ptr<SuiString>>* g_messages = nullptr;

std::vector<std::unique_ptr<SuiString>>* Messages(bool create) {
    return create ? ObtainFrameworkSingleton(g_messages) : g_messages;
}

}  // namespace

int RegisterSuiResultMessage(const char16_t* text) {
    if (IsNullOrEmpty(text)) return kSuiUnknownError;
    auto* messages = Messages(true);
    if (!messages) return kSuiUnknownError;
    auto copy = std::unique_ptr<SuiString>(new (std::nothrow) SuiString(text));
    if (!copy || copy->IsEmpty()) return kSuiUnknownError;
    try {
        messages->push_back(std::move(copy));
    } catch (const std::bad_alloc&) {
        return kSuiUnknownError;
    }
    // The code is minus the new size, so after the third push it is -3, which GetSuiResultMessage
    // maps back to index 2.
    return -static_cast<int>(messages->size());
}

int RegisteredSuiResultMessage(int& code, const char16_t* text) {
    if (code == 0) {
        code = RegisterSuiResultMessage(text);
        // Only a real registration, with a negative code, arms the callback. A failure stores 1,
        // which is nonzero, so later calls answer 1 without trying again.
        if (code < 0) SuiAddShutdownCallback([](void* slot) { *static_cast<int*>(slot) = 0; }, &code);
    }
    return code;
}

const char16_t* GetSuiResultMessage(int code) {
    // Negating through int64_t keeps the most negative int from overflowing. g_messages is read
    // without being created, so a negative code before any registration falls through to the
    // unknown text.
    if (code < 0 && g_messages && static_cast<size_t>(-static_cast<int64_t>(code)) <= g_messages->size())
        return (*g_messages)[static_cast<size_t>(-static_cast<int64_t>(code)) - 1]->c_str();
    if (code >= 0 && code <= kSuiResourceMissing) return kResultTexts[code];
    return kResultTexts[kSuiUnknownError];
}
