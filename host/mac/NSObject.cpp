/*
 * Counts references and live objects, and keeps a stack of autorelease pools for each thread. Each
 * thread's pools, along with whatever it autoreleased with no pool in place, sit in a thread_local
 * record whose destructor drains any leftover pools and releases those leftovers when the thread
 * ends. autorelease appends to the held list of the innermost pool. drain first drains every pool
 * above its own, then releases until the list stays empty, pops the pool and drops the pool's own
 * reference.
 */
#include "host/mac/NSObject.h"

#include <vector>

namespace {

std::atomic<long> liveObjects{0};
std::atomic<long> withoutPool{0};

struct ThreadPools {
    std::vector<NSAutoreleasePool*> stack;
    std::vector<const NSObject*> orphans;  // autoreleased without a pool

    ~ThreadPools() {
        while (!stack.empty()) stack.back()->drain();
        for (const NSObject* object : orphans) object->release();
    }
};

thread_local ThreadPools pools;

}  // namespace

struct NSAutoreleasePool::Held {
    std::vector<const NSObject*> objects;
};

NSObject::NSObject() { ++liveObjects; }

NSObject::~NSObject() {
    if (!constant_) --liveObjects;
}

void NSObject::MakeConstant() {
    // Once an object is constant it is no longer counted, so the destructor's check keeps it from
    // being subtracted a second time.
    if (!constant_) --liveObjects;
    constant_ = true;
}

NSObject* NSObject::retain() const {
    if (!constant_) ++count_;
    return const_cast<NSObject*>(this);
}

void NSObject::release() const {
    if (constant_) return;
    // Only the release that takes the count to zero deletes the object.
    if (--count_ == 0) delete this;
}

NSObject* NSObject::autorelease() const {
    NSAutoreleasePool::addObject(this);
    return const_cast<NSObject*>(this);
}

CFIndex NSObject::retainCount() const { return constant_ ? static_cast<CFIndex>(0x7FFFFFFFFFFFFFFF) : count_.load(); }

NSAutoreleasePool* NSAutoreleasePool::alloc() { return new NSAutoreleasePool(); }

NSAutoreleasePool* NSAutoreleasePool::init() {
    // addObject writes into held_, so a pool becomes the innermost one only after init has made
    // its list.
    held_ = new Held;
    pools.stack.push_back(this);
    return this;
}

void NSAutoreleasePool::addObject(const NSObject* object) {
    if (pools.stack.empty()) {
        ++withoutPool;
        pools.orphans.push_back(object);
        return;
    }
    pools.stack.back()->held_->objects.push_back(object);
}

void NSAutoreleasePool::Empty() {
    // Releasing may autorelease more into this pool: empty it until it stays empty.
    while (held_ && !held_->objects.empty()) {
        std::vector<const NSObject*> objects;
        objects.swap(held_->objects);
        for (const NSObject* object : objects) object->release();
    }
}

void NSAutoreleasePool::drain() {
    auto& stack = pools.stack;
    // Pools made after this one go first.
    while (!stack.empty() && stack.back() != this) stack.back()->drain();
    Empty();
    // After the loop above, the back of the stack is this pool whenever this pool was on the
    // stack.
    if (!stack.empty()) stack.pop_back();
    delete held_;
    held_ = nullptr;
    // The NSObject version is named explicitly because this class's release override calls drain,
    // which would recurse. This call drops the reference that alloc gave.
    NSObject::release();
}

void NSAutoreleasePool::release() const { const_cast<NSAutoreleasePool*>(this)->drain(); }

namespace hostmac {

long LiveObjects() { return liveObjects.load(); }

long AutoreleasedWithoutPool() { return withoutPool.load(); }

}  // namespace hostmac
