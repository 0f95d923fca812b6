/*
 * Delivers named notifications to the handlers registered for them. A notification retains its
 * name, sender and user info for as long as it lives, and each machine keeps its default centre in
 * that machine's state. Registrations sit in a vector guarded by a mutex, and each one holds its
 * handler and a removed flag behind shared pointers. This lets a post copy the matching
 * registrations, drop the lock and still call them while observers add or remove in between.
 * Removal sets the flag, which the post checks again before each call, and releases the retained
 * names once the lock is gone.
 */
#include "host/mac/NSNotificationCenter.h"

#include <algorithm>

#include "host/mac/world.h"

NSNotification::NSNotification(CFStringRef name, const NSObject* object, const NSDictionary* userInfo)
    : name_(name), object_(object), userInfo_(userInfo) {
    // A nil name is refused here because the destructor releases name_ without checking it.
    if (!name_) hostmac::Crash("NSNotification without a name");
    name_->retain();
    if (object_) object_->retain();
    if (userInfo_) userInfo_->retain();
}

NSNotification::~NSNotification() {
    name_->release();
    if (object_) object_->release();
    if (userInfo_) userInfo_->release();
}

NSNotification* NSNotification::notificationWithName(CFStringRef name, const NSObject* object, const NSDictionary* userInfo) {
    return static_cast<NSNotification*>((new NSNotification(name, object, userInfo))->autorelease());
}

// The default centre of one machine, released with it.
struct DefaultNotificationCenter {
    // This holder owns the centre's single reference, and its destructor's release frees the
    // centre.
    NSNotificationCenter* center = new NSNotificationCenter;
    ~DefaultNotificationCenter() { center->release(); }
};

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    return hostmac::CurrentMachine().State<DefaultNotificationCenter>().center;
}

NSNotificationCenter::~NSNotificationCenter() {
    for (Registration& registration : registrations_)
        if (registration.name) registration.name->release();
}

// A null registered name matches any posted name, and a null registered object matches any sender,
// but a registered name never matches a nil posted name. Example: a registration for (nil, A)
// matches a post of ("x", A) but not one of ("x", B).
bool NSNotificationCenter::Matches(const Registration& registration, CFStringRef name, const NSObject* object) {
    return (!registration.name || (name && CFEqual(registration.name, name))) &&
           (!registration.object || registration.object == object);
}

void NSNotificationCenter::addObserver(const NSObject* observer, Handler handler, CFStringRef name, const NSObject* object) {
    if (!observer) hostmac::Crash("addObserver with a nil observer");
    // The name stays retained for the life of the registration, and removeObserver or the centre's
    // destructor releases it.
    if (name) name->retain();
    std::lock_guard lock(mutex_);
    registrations_.push_back({observer, std::make_shared<Handler>(std::move(handler)), name, object});
}

void NSNotificationCenter::removeObserver(const NSObject* observer) { removeObserver(observer, nullptr, nullptr); }

void NSNotificationCenter::removeObserver(const NSObject* observer, CFStringRef name, const NSObject* object) {
    std::vector<CFStringRef> releasing;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(registrations_, [&](const Registration& registration) {
            // Nil arguments widen the removal: a nil name takes the observer's registrations of
            // every name, not only those registered with nil.
            bool gone = registration.observer == observer && (!name || (registration.name && CFEqual(registration.name, name))) &&
                        (!object || registration.object == object);
            if (gone) {
                *registration.removed = true;
                if (registration.name) releasing.push_back(registration.name);
            }
            return gone;
        });
    }
    // The names are released only after the mutex is unlocked, so no release runs while it is
    // held.
    for (CFStringRef released : releasing) released->release();
}

void NSNotificationCenter::postNotification(NSNotification* notification) {
    if (!notification) hostmac::Crash("postNotification with a nil notification");
    // These copies share the handler and the removed flag with the stored registrations, so a
    // removal made during delivery is seen here.
    std::vector<Registration> matching;
    {
        std::lock_guard lock(mutex_);
        for (const Registration& registration : registrations_)
            if (Matches(registration, notification->name(), notification->object())) matching.push_back(registration);
    }
    // Called outside the lock so that an observer may post, register and remove in turn.
    notification->retain();
    for (const Registration& registration : matching) {
        bool removed;
        {
            std::lock_guard lock(mutex_);
            // The flag is read under the lock because removeObserver writes it under the same
            // lock.
            removed = *registration.removed;
        }
        // An empty std::function is skipped rather than called.
        if (!removed && *registration.handler) (*registration.handler)(notification);
    }
    notification->release();
}

void NSNotificationCenter::postNotificationName(CFStringRef name, const NSObject* object, const NSDictionary* userInfo) {
    // The notification is made with its one reference instead of being autoreleased, and that
    // reference is dropped as soon as delivery ends.
    auto* notification = new NSNotification(name, object, userInfo);
    postNotification(notification);
    notification->release();
}
