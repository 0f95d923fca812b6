#include "host/mac/NSThread.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/mac/world.h"

struct NSThreadTable;

namespace {

// Guards whether a machine's table still lives, for threads that end after adopting an object of
// it: the thread's own end forgets its object, so that a later thread under the same id gets one of
// its own.
std::mutex adoptionMutex;

struct Adoptions {
    std::vector<std::pair<NSThreadTable*, std::shared_ptr<bool>>> tables;
    ~Adoptions();
};
thread_local Adoptions adoptions;

}  // namespace

// The thread objects of one machine, and the threads started on it (joined when the machine ends,
// so that no thread outlives the machine it works on).
struct NSThreadTable {
    struct Started {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::mutex mutex;
    std::map<std::thread::id, NSThread*> threads;
    std::thread::id main;
    bool hasMain = false;
    std::vector<Started> started;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    ~NSThreadTable() {
        {
            std::lock_guard lock(adoptionMutex);
            *alive = false;
        }
        JoinAll();
        for (auto& [id, thread] : threads) thread->release();
    }

    void JoinAll() {
        std::vector<Started> joining;
        {
            std::lock_guard lock(mutex);
            joining.swap(started);
        }
        for (Started& run : joining) run.thread.join();
    }

    // The calling thread's object, adopting a thread not started here (the first becomes main).
    NSThread* Current() {
        std::lock_guard lock(mutex);
        auto id = std::this_thread::get_id();
        if (auto it = threads.find(id); it != threads.end()) return it->second;
        bool isMain = !hasMain;
        if (isMain) {
            hasMain = true;
            main = id;
        } else {
            adoptions.tables.emplace_back(this, alive);
        }
        return threads[id] = new NSThread(isMain, id);
    }

    // The calling thread's object when it has one already (nothing is adopted).
    NSThread* Known() {
        std::lock_guard lock(mutex);
        auto it = threads.find(std::this_thread::get_id());
        return it == threads.end() ? nullptr : it->second;
    }

    // An adopted thread ends.
    void Forget(std::thread::id id) {
        NSThread* thread = nullptr;
        {
            std::lock_guard lock(mutex);
            if (auto it = threads.find(id); it != threads.end()) {
                thread = it->second;
                threads.erase(it);
            }
        }
        if (thread) thread->release();
    }

    void JoinFinished() {
        std::vector<Started> finished;
        {
            std::lock_guard lock(mutex);
            for (auto it = started.begin(); it != started.end();) {
                if (*it->done) {
                    finished.push_back(std::move(*it));
                    it = started.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Started& run : finished) run.thread.join();
    }
};

Adoptions::~Adoptions() {
    std::lock_guard lock(adoptionMutex);
    for (auto& [table, alive] : tables)
        if (*alive) table->Forget(std::this_thread::get_id());
}

namespace {

NSThreadTable& Table() { return hostmac::CurrentMachine().State<NSThreadTable>(); }

}  // namespace

NSThread::~NSThread() { dictionary_->release(); }

void NSThread::detachNewThreadSelector(std::function<void(NSObject*, NSObject*)> call, NSObject* target,
                                       NSObject* argument) {
    NSThreadTable& table = Table();
    table.JoinFinished();
    if (hostmac::CurrentMachine().failures().Take("detachNewThreadSelector")) return;
    if (target) target->retain();
    if (argument) argument->retain();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(table.mutex);
    std::thread thread([&table, call = std::move(call), target, argument, done] {
        auto* self = new NSThread(false, std::this_thread::get_id());
        {
            std::lock_guard lock(table.mutex);
            table.threads[std::this_thread::get_id()] = self;
        }
        call(target, argument);
        if (argument) argument->release();
        if (target) target->release();
        {
            std::lock_guard lock(table.mutex);
            table.threads.erase(std::this_thread::get_id());
        }
        self->release();
        *done = true;
    });
    table.started.push_back({std::move(thread), done});
}

NSThread* NSThread::currentThread() { return Table().Current(); }

NSThread* hostmac::KnownCurrentThread() { return Table().Known(); }

void hostmac::JoinDetachedThreads() { Table().JoinAll(); }

NSThread* NSThread::mainThread() {
    NSThreadTable& table = Table();
    table.Current();  // a first caller not started here is the main thread
    std::lock_guard lock(table.mutex);
    return table.threads.at(table.main);
}

bool NSThread::isMainThread() { return currentThread()->main_; }

NSThread::NSThread(bool main, std::thread::id id)
    : main_(main),
      id_(id),
      // Made with the object, so that other threads may ask for it without a race.
      dictionary_(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks)) {}

NSMutableDictionary* NSThread::threadDictionary() { return dictionary_; }
