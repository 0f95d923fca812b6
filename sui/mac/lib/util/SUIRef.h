#pragma once
// A counted reference to a Foundation object: holding one retains it, letting go releases it.
#include <utility>

#include "host/mac/NSObject.h"

template <class T>
class SUIRef {
public:
    SUIRef() = default;
    SUIRef(T* object) : object_(object) {  // NOLINT: implicit, as an object reference is
        if (object_) object_->retain();
    }
    SUIRef(const SUIRef& other) : SUIRef(other.object_) {}
    SUIRef(SUIRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    SUIRef(const SUIRef<U>& other) : SUIRef(other.get()) {}  // NOLINT
    SUIRef& operator=(SUIRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~SUIRef() { Reset(); }
    // Takes over a reference the caller holds (a new object's).
    static SUIRef Adopt(T* object) {
        SUIRef ref;
        ref.object_ = object;
        return ref;
    }
    void Reset() {
        if (T* object = std::exchange(object_, nullptr)) object->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    bool operator==(const SUIRef& other) const { return object_ == other.object_; }

private:
    T* object_ = nullptr;
};

// The object as the class asked for, or null.
template <class T>
T* SUIAs(const NSObject* object) {
    return dynamic_cast<T*>(const_cast<NSObject*>(object));
}
