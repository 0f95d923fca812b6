#pragma once
// Sxi::RefCounted<T>: a handle to one T in a shared heap block with an interlocked reference
// count. Copies share the object; the last handle released destroys it. The containers Array and
// Map, and other shared library objects, carry their state this way.
//
// Only the count is thread-safe: handles may be copied and destroyed on any threads at once, but
// the object itself is not guarded.
#include <atomic>
#include <cstdint>
#include <utility>

namespace Sxi {

// The shared block: the object, and its reference count (starting at 1) right after it.
template <class T>
struct RefCountedObjectWrapper {
    template <class... Args>
    explicit RefCountedObjectWrapper(Args&&... args) : object(std::forward<Args>(args)...) {}
    T object;
    std::atomic<int32_t> count{1};
};

template <class T>
class RefCounted {
public:
    // No object yet.
    RefCounted() noexcept = default;
    RefCounted(const RefCounted& other) noexcept : wrapper_(other.wrapper_) { AddRef(); }
    RefCounted& operator=(const RefCounted& other) noexcept {
        if (wrapper_ != other.wrapper_) {
            other.AddRef();
            Release();
            wrapper_ = other.wrapper_;
        }
        return *this;
    }
    ~RefCounted() { Release(); }

    // Releases the current object and makes a fresh one from the arguments, with count 1.
    template <class... Args>
    void MakeNew(Args&&... args) {
        auto* fresh = new RefCountedObjectWrapper<T>(std::forward<Args>(args)...);
        Release();
        wrapper_ = fresh;
    }

    bool IsNull() const { return wrapper_ == nullptr; }
    T* Get() const { return wrapper_ ? &wrapper_->object : nullptr; }
    T& operator*() const { return wrapper_->object; }
    T* operator->() const { return &wrapper_->object; }
    // Whether two handles share one object.
    bool SharesWith(const RefCounted& other) const { return wrapper_ == other.wrapper_; }
    // The number of handles sharing the object (0 when there is none); for tests and diagnostics.
    int32_t UseCount() const { return wrapper_ ? wrapper_->count.load(std::memory_order_relaxed) : 0; }

private:
    void AddRef() const {
        if (wrapper_) wrapper_->count.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() {
        if (wrapper_ && wrapper_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete wrapper_;
        wrapper_ = nullptr;
    }

    RefCountedObjectWrapper<T>* wrapper_ = nullptr;
};

}  // namespace Sxi
