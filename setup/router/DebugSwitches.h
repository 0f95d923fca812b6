#pragma once
// The developer switches the router object reads (debug values of the application): false and
// empty while no application runs.
#include "setup/engine/ApplicationBase.h"

namespace DebugSwitches {

inline bool IsSet(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app && app->GetDebugBool(Sxi::String(name));
}

inline Sxi::String Text(const char* name) {
    ApplicationBase* app = ApplicationBase::Instance();
    return app ? app->GetDebugString(Sxi::String(name)) : Sxi::String();
}

}  // namespace DebugSwitches
