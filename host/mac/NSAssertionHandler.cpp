/*
 * Routes assertion failures to a handler and logs them. currentHandler answers the handler stored
 * in the current thread's dictionary under "NSAssertionHandler", else a per-thread default kept in
 * a thread_local slot. handleFailureInMethod first appends the failure to the machine's log under
 * its mutex, then calls the handler's virtual respondToFailure. The log belongs to the machine
 * rather than the thread, so failures from every thread land in one list; RecordedAssertions
 * copies it out and ForgetRecordedAssertions empties it.
 */
#include "host/mac/NSAssertionHandler.h"

#include <mutex>

#include "host/mac/NSException.h"
#include "host/mac/NSThread.h"
#include "host/mac/world.h"

namespace {

// The failures reported on one machine.
struct AssertionLog {
    std::mutex mutex;
    std::vector<hostmac::AssertionRecord> records;
};

// The thread's handler, released when the thread ends.
struct ThreadHandler {
    // Holds one reference, taken either by setCurrentHandler or by the creation in currentHandler.
    NSAssertionHandler* handler = nullptr;
    ~ThreadHandler() {
        if (handler) handler->release();
    }
};
thread_local ThreadHandler t_handler;

}  // namespace

NSAssertionHandler* NSAssertionHandler::currentHandler() {
    // A handler the program put in its thread's dictionary takes the failures, as on the platform.
    if (NSThread* thread = hostmac::KnownCurrentThread()) {
        const NSObject* entry = thread->threadDictionary()->objectForKey(CFSTR("NSAssertionHandler"));
        // An entry that is not an NSAssertionHandler is passed over. A handler found in the
        // dictionary is answered without touching the thread_local slot.
        if (auto* handler = dynamic_cast<NSAssertionHandler*>(const_cast<NSObject*>(entry))) return handler;
    }
    if (!t_handler.handler) t_handler.handler = new NSAssertionHandler;
    return t_handler.handler;
}

void NSAssertionHandler::setCurrentHandler(NSAssertionHandler* handler) {
    if (handler) handler->retain();
    if (t_handler.handler) t_handler.handler->release();
    t_handler.handler = handler;
}

void NSAssertionHandler::handleFailureInMethod(const char* method, const NSObject* object, const char* file, int line,
                                               const NSString* description) {
    AssertionLog& log = hostmac::CurrentMachine().State<AssertionLog>();
    {
        std::lock_guard lock(log.mutex);
        // A null method or file is stored as an empty string, so a record never holds a null
        // pointer.
        log.records.push_back({method ? method : "", file ? file : "", line, hostmac::Utf8(description)});
    }
    // The record is made before responding because the default response raises and does not come
    // back here.
    respondToFailure(method, object, file, line, description);
}

void NSAssertionHandler::respondToFailure(const char*, const NSObject*, const char*, int, const NSString* description) {
    NSException::exceptionWithName(NSInternalInconsistencyException, description)->raise();
}

std::vector<hostmac::AssertionRecord> hostmac::RecordedAssertions() {
    AssertionLog& log = CurrentMachine().State<AssertionLog>();
    std::lock_guard lock(log.mutex);
    return log.records;
}

void hostmac::ForgetRecordedAssertions() {
    AssertionLog& log = CurrentMachine().State<AssertionLog>();
    std::lock_guard lock(log.mutex);
    log.records.clear();
    // shrink_to_fit gives back the vector's storage as well, so a long-lived machine does not keep
    // the peak size.
    log.records.shrink_to_fit();
}
