#pragma once
// NSAssertionHandler: where assertion failures go. Each thread has a current handler (made on
// first use); a program puts its own in place through the thread dictionary's entry
// "NSAssertionHandler" (which wins while it holds a handler), or setCurrentHandler.
// Kept from the platform: handleFailureInMethod:object:file:lineNumber:description: hands the
// failure to the handler, whose default raises NSInternalInconsistencyException with the
// description; a handler of the program's own may do anything else (log and go on).
// The stand-in also records every failure reported, whichever handler takes it, on the machine
// (hostmac::RecordedAssertions), so that tests see what was reported and where.
#include "host/mac/types.h"

#include <string>
#include <vector>

#include "host/mac/CFString.h"

class NSAssertionHandler : public NSObject {
public:
    // The calling thread's handler (not retained for the caller).
    static NSAssertionHandler* currentHandler();
    // Puts a handler in place for the calling thread (retained); null brings back the default.
    static void setCurrentHandler(NSAssertionHandler* handler);
    static NSAssertionHandler* Make() { return new NSAssertionHandler; }

    // Records the failure, then lets the handler respond.
    void handleFailureInMethod(const char* method, const NSObject* object, const char* file, int line,
                               const NSString* description);

protected:
    NSAssertionHandler() = default;
    // The default raises NSInternalInconsistencyException with the description.
    virtual void respondToFailure(const char* method, const NSObject* object, const char* file, int line,
                                  const NSString* description);
};

namespace hostmac {

struct AssertionRecord {
    std::string method;
    std::string file;
    int line = 0;
    std::string description;
};

// The failures reported on the current machine, oldest first.
std::vector<AssertionRecord> RecordedAssertions();
// Forgets them: a machine that lives for a long run of inputs (a fuzz target's) keeps no record of
// the earlier ones.
void ForgetRecordedAssertions();

}  // namespace hostmac
