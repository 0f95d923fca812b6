#pragma once
// Broken invariants of the Mac framework: reported through the thread's assertion handler with
// the method, the object and the framework's source path; the program's handler lets execution
// go on, and each caller then takes the fallback its comment states.
#include <string>

#include "host/mac/NSObject.h"

void SUIAssertionFailed(const char* method, const NSObject* object, const char* source, int line,
                        const std::string& text);

#define SUI_ASSERT_FAILED(object, source, text) SUIAssertionFailed(__func__, (object), (source), __LINE__, (text))
