#pragma once
// NSThread: the threads of the program, each with its own dictionary.
// Kept from the platform: detachNewThreadSelector starts a thread that runs the call, keeping the
// target and the argument (retained) until the call returns; currentThread answers the same object
// for the whole life of a thread, also for threads not started here; mainThread and isMainThread
// name the program's main thread; threadDictionary is the thread's own mutable dictionary, released
// with the thread; objects autoreleased on a thread without a pool are released when it ends.
// Not kept: the main thread is the first thread of the machine not started here that asks for it
// (the thread a test or a program's main runs on); priorities, names, stack sizes, cancellation,
// NSThread objects made without starting. A machine that ends waits for the threads started on it,
// and releases the thread objects and dictionaries of the threads it adopted.
// The switch "detachNewThreadSelector" makes a detach start nothing (target and argument are not
// kept), as a program that cannot make a thread any more would see its work never start.
#include "host/mac/types.h"

#include <functional>
#include <thread>

#include "host/mac/CFDictionary.h"

class NSThread : public NSObject {
public:
    // +detachNewThreadSelector:toTarget:withObject:, the selector being `call`.
    static void detachNewThreadSelector(std::function<void(NSObject* target, NSObject* argument)> call, NSObject* target,
                                        NSObject* argument);
    static NSThread* currentThread();
    static NSThread* mainThread();
    static bool isMainThread();

    NSMutableDictionary* threadDictionary();
    // The stand-in's own: the thread this object stands for.
    std::thread::id ThreadId() const { return id_; }

private:
    NSThread(bool main, std::thread::id id);
    ~NSThread() override;
    friend struct NSThreadTable;

    bool main_;
    std::thread::id id_;
    NSMutableDictionary* dictionary_;
};

namespace hostmac {
// The calling thread's object when the thread has one already, without adopting it (nil else).
NSThread* KnownCurrentThread();
// Waits until every thread detachNewThreadSelector started on the current machine has ended, its
// thread object and thread-local objects released: a test's way to count objects after a thread
// whose work it saw finish.
void JoinDetachedThreads();
}  // namespace hostmac
