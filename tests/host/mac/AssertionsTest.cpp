// Assertion failures: recorded on the machine with their source, raised as NSException by the
// default handler, and handed to a handler a program puts in place.
#include <gtest/gtest.h>

#include "host/mac/NSAssertionHandler.h"
#include "host/mac/NSException.h"
#include "host/mac/NSThread.h"

#include <future>
#include "tests/host/mac/MacTest.h"

namespace {

// A handler that counts failures in seen and raises nothing, so a failure it receives returns to
// the caller and the count shows which handler got it.
class IgnoringHandler : public NSAssertionHandler {
public:
    int seen = 0;

protected:
    // This override only counts. Yet the test below expects both failures recorded, so recording
    // happens whether or not the default handler responds.
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString*) override { ++seen; }
};

using MacAssertions = mactest::MacTest;

TEST_F(MacAssertions, TheDefaultHandlerRaisesAndAProgramsHandlerMayGoOn) {
    // The pool holds the autoreleased description strings passed to the failure calls until the
    // drain at the end.
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    try {
        // No handler has been set, so the default one takes this failure and throws an NSException
        // pointer; the catch checks its name and reason, then releases it.
        NSAssertionHandler::currentHandler()->handleFailureInMethod("-[SUIElement elementName]", nullptr,
                                                                    "lib/public/SUIElement", 12,
                                                                    hostmac::AutoreleasedString("abstract"));
        // Reached only if the default handler returned instead of raising.
        ADD_FAILURE() << "the default handler raises";
    } catch (NSException* exception) {
        EXPECT_EQ(hostmac::Utf8(exception->name()), "NSInternalInconsistencyException");
        EXPECT_EQ(hostmac::Utf8(exception->reason()), "abstract");
        exception->release();
    }
    auto* handler = new IgnoringHandler;
    // From here the process-wide handler is the counting one, so the next failure returns instead
    // of throwing.
    NSAssertionHandler::setCurrentHandler(handler);
    NSAssertionHandler::currentHandler()->handleFailureInMethod("m", nullptr, "lib/util/SUIDefaults", 7,
                                                                hostmac::AutoreleasedString("false"));
    EXPECT_EQ(handler->seen, 1);
    // Clearing before the release puts the default back, so a later failure never reaches the
    // released handler.
    NSAssertionHandler::setCurrentHandler(nullptr);
    handler->release();
    auto records = hostmac::RecordedAssertions();
    // Records keep the order of the failures: index 0 holds the first failure's file and line,
    // index 1 the second's description.
    ASSERT_EQ(records.size(), 2u) << "both recorded, whichever handler took them";
    EXPECT_EQ(records[0].file, "lib/public/SUIElement");
    EXPECT_EQ(records[0].line, 12);
    EXPECT_EQ(records[1].description, "false");
    pool->drain();
}

TEST_F(MacAssertions, TheThreadDictionarysEntryTakesTheFailuresOfItsThread) {
    auto* handler = new IgnoringHandler;
    // An object stored under "NSAssertionHandler" in a thread's dictionary takes that thread's
    // failures in place of the process-wide handler.
    NSMutableDictionary* dictionary = NSThread::currentThread()->threadDictionary();
    dictionary->setObject(handler, CFSTR("NSAssertionHandler"));
    EXPECT_EQ(NSAssertionHandler::currentHandler(), handler);
    NSAssertionHandler::currentHandler()->handleFailureInMethod("m", nullptr, "f", 1, CFSTR("main"));
    // Another thread with its own entry; one without keeps the default.
    std::promise<bool> ownTaken;
    // The worker installs its own handler; its failure must reach only worker, leaving
    // handler->seen at 1. The promise carries the outcome back.
    NSThread::detachNewThreadSelector([&](NSObject*, NSObject*) {
        auto* worker = new IgnoringHandler;
        NSThread::currentThread()->threadDictionary()->setObject(worker, CFSTR("NSAssertionHandler"));
        NSAssertionHandler::currentHandler()->handleFailureInMethod("m", nullptr, "f", 2, CFSTR("worker"));
        ownTaken.set_value(worker->seen == 1 && handler->seen == 1);
        worker->release();
    }, nullptr, nullptr);
    // get() blocks until the worker has set the promise, so its check is over before the main
    // thread removes its entry.
    EXPECT_TRUE(ownTaken.get_future().get());
    dictionary->removeObjectForKey(CFSTR("NSAssertionHandler"));
    EXPECT_NE(NSAssertionHandler::currentHandler(), handler) << "without the entry the default is back";
    EXPECT_EQ(handler->seen, 1);
    handler->release();
}

}  // namespace
