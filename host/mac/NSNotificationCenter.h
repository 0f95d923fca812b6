#pragma once
// NSNotification and NSNotificationCenter: notifications posted by name and sender to the
// observers registered for them.
// Kept from the platform: defaultCenter is one centre per program (machine); addObserver registers
// an observer's method (here the call) for a name and a sender, a nil name meaning every name and a
// nil sender every sender; the observer and the sender are not retained; posting delivers
// synchronously on the posting thread, to the matching registrations in the order they were made,
// each as often as it was registered; a registration removed during a post is not called after its
// removal, and one added during a post is called from the next post on; removeObserver takes every
// registration of the observer, or those matching a name and a sender (nil matching all); the
// notification keeps its name, sender and user info (retained).
// Not kept: queues, distributed notifications, block observers and operation queues.
#include "host/mac/types.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"

class NSNotification : public NSObject {
public:
    // Autoreleased.
    static NSNotification* notificationWithName(CFStringRef name, const NSObject* object, const NSDictionary* userInfo);
    CFStringRef name() const { return name_; }
    NSObject* object() const { return const_cast<NSObject*>(object_); }
    NSDictionary* userInfo() const { return const_cast<NSDictionary*>(userInfo_); }

private:
    NSNotification(CFStringRef name, const NSObject* object, const NSDictionary* userInfo);
    ~NSNotification() override;
    friend class NSNotificationCenter;

    CFStringRef name_;
    const NSObject* object_;
    const NSDictionary* userInfo_;
};

class NSNotificationCenter : public NSObject {
public:
    using Handler = std::function<void(NSNotification* notification)>;

    static NSNotificationCenter* defaultCenter();
    // -addObserver:selector:name:object:, the selector being `handler`.
    void addObserver(const NSObject* observer, Handler handler, CFStringRef name, const NSObject* object);
    void removeObserver(const NSObject* observer);
    void removeObserver(const NSObject* observer, CFStringRef name, const NSObject* object);
    void postNotification(NSNotification* notification);
    void postNotificationName(CFStringRef name, const NSObject* object, const NSDictionary* userInfo = nullptr);

private:
    NSNotificationCenter() = default;
    ~NSNotificationCenter() override;
    friend struct DefaultNotificationCenter;

    struct Registration {
        const NSObject* observer;
        std::shared_ptr<Handler> handler;
        CFStringRef name;  // retained; null for every name
        const NSObject* object;
        std::shared_ptr<bool> removed = std::make_shared<bool>(false);
    };
    static bool Matches(const Registration& registration, CFStringRef name, const NSObject* object);

    std::mutex mutex_;
    std::vector<Registration> registrations_;
};
