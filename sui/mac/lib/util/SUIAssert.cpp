/*
 * Turns the UTF-8 failure text into an NSString and passes it, with method, object, source and
 * line, to the thread's current assertion handler.
 */
#include "sui/mac/lib/util/SUIAssert.h"

#include "host/mac/CFString.h"
#include "host/mac/NSAssertionHandler.h"

void SUIAssertionFailed(const char* method, const NSObject* object, const char* source, int line,
                        const std::string& text) {
    NSString* description = NSString::stringWithUTF8String(text.c_str());
    NSAssertionHandler::currentHandler()->handleFailureInMethod(method, object, source, line, description);
}
