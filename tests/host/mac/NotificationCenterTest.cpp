// NSNotificationCenter: who hears a notification, in which order, and what a post may change.
#include <gtest/gtest.h>

#include "host/mac/NSNotificationCenter.h"

#include <string>
#include <vector>

#include "host/mac/CFArray.h"
#include "tests/host/mac/MacTest.h"

namespace {

using MacNotifications = mactest::MacTest;

// An object to observe with or to post from.
struct Object {
    Object() : array(CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks)) {}
    ~Object() { CFRelease(array); }
    operator const NSObject*() const { return array; }
    CFMutableArrayRef array;
};

TEST_F(MacNotifications, ARegistrationHearsItsNameAndSenderWithNilMatchingAll) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    EXPECT_EQ(center, NSNotificationCenter::defaultCenter());
    Object observer, sender, other;
    std::vector<std::string> heard;
    // hear(who) returns an observer block that records "who:name" for each notification it gets;
    // `who` is captured by value because hear's own parameter is gone once hear returns, while
    // `heard` is shared by reference across all four blocks.
    auto hear = [&](const char* who) {
        return [&heard, who](NSNotification* notification) {
            heard.push_back(std::string(who) + ":" + hostmac::Utf8(notification->name()));
        };
    };
    // One observer holds four registrations, each with a different filter, and nil in the name or
    // sender slot matches anything; the expected lists below also require the blocks to run in the
    // order they were added here.
    center->addObserver(observer, hear("name+sender"), CFSTR("Moved"), sender);
    center->addObserver(observer, hear("name"), CFSTR("Moved"), nullptr);
    center->addObserver(observer, hear("sender"), nullptr, sender);
    center->addObserver(observer, hear("all"), nullptr, nullptr);

    // Each case posts `name` from `object` and lists the blocks expected to hear it, in order; for
    // example "Sized" from sender matches only the two registrations with a nil name, so it gives
    // "sender:Sized", "all:Sized".
    struct Case {
        const char* name;
        const NSObject* object;
        std::vector<std::string> heard;
    } cases[] = {
        {"Moved", sender, {"name+sender:Moved", "name:Moved", "sender:Moved", "all:Moved"}},
        {"Moved", other, {"name:Moved", "all:Moved"}},
        {"Moved", nullptr, {"name:Moved", "all:Moved"}},  // a registration for a sender ignores nil senders
        {"Sized", sender, {"sender:Sized", "all:Sized"}},
    };
    for (const Case& c : cases) {
        heard.clear();
        // The name is built fresh instead of taken from a CFSTR constant, so a registration can
        // match it only by string equality, not by pointer.
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, c.name, kCFStringEncodingUTF8);
        center->postNotificationName(name, c.object);
        CFRelease(name);
        EXPECT_EQ(heard, c.heard) << c.name;
    }

    heard.clear();
    // Removing by the name Moved with a nil sender drops both Moved registrations, whatever sender
    // they named; the two nil-name ones stay.
    center->removeObserver(observer, CFSTR("Moved"), nullptr);
    center->postNotificationName(CFSTR("Moved"), sender);
    EXPECT_EQ(heard, (std::vector<std::string>{"sender:Moved", "all:Moved"})) << "only the registrations for Moved went";
    // Without a name or sender, every registration of this observer goes.
    center->removeObserver(observer);
    heard.clear();
    center->postNotificationName(CFSTR("Moved"), sender);
    EXPECT_TRUE(heard.empty());
}

TEST_F(MacNotifications, APostSeesRemovalsAtOnceAndAdditionsFromTheNextPost) {
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    Object first, second, late;
    std::vector<std::string> heard;
    // While the post is running, this block removes `second`, which was registered after it, and
    // registers `late`.
    center->addObserver(first, [&](NSNotification*) {
        heard.push_back("first");
        center->removeObserver(second);
        center->addObserver(late, [&](NSNotification*) { heard.push_back("late"); }, CFSTR("Tick"), nullptr);
    }, CFSTR("Tick"), nullptr);
    center->addObserver(second, [&](NSNotification*) { heard.push_back("second"); }, CFSTR("Tick"), nullptr);
    center->postNotificationName(CFSTR("Tick"), nullptr);
    // `second` was still registered when the post began but did not run, so a removal takes effect
    // at once; `late` did not run either, so an addition waits for the next post.
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    // Removing `first` keeps its block from running again and registering `late` a second time, so
    // the next post hears `late` exactly once.
    center->removeObserver(first);
    heard.clear();
    center->postNotificationName(CFSTR("Tick"), nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"late"}));
    // The default centre is shared, so this test's last registration has to go before the test
    // ends.
    center->removeObserver(late);
}

TEST_F(MacNotifications, TheNotificationKeepsItsSenderAndUserInfo) {
    Object observer;
    // The count is taken after `observer` exists but before the centre is fetched, so the check at
    // the end allows exactly one extra object, the centre.
    long before = hostmac::LiveObjects();
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    const NSObject* seenObject = nullptr;
    const NSDictionary* seenInfo = nullptr;
    center->addObserver(observer, [&](NSNotification* notification) {
        seenObject = notification->object();
        seenInfo = notification->userInfo();
    }, CFSTR("Done"), nullptr);
    {
        Object sender;
        const void* keys[] = {CFSTR("ID")};
        const void* values[] = {CFSTR("7")};
        CFDictionaryRef info = CFDictionaryCreate(kCFAllocatorDefault, keys, values, 1, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks);
        // The notification comes back autoreleased, so a pool has to stand around it; draining
        // that pool below is what frees the notification.
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        NSNotification* notification = NSNotification::notificationWithName(CFSTR("Done"), sender, info);
        // The dictionary is released before the post, so seeing its value in the block shows that
        // the notification holds the dictionary itself.
        CFRelease(info);
        // Two references: the Object's own, plus the one the notification took.
        EXPECT_EQ(CFGetRetainCount(sender), 2) << "the notification keeps its sender";
        center->postNotification(notification);
        EXPECT_EQ(seenObject, static_cast<const NSObject*>(sender));
        EXPECT_TRUE(CFEqual(CFDictionaryGetValue(seenInfo, CFSTR("ID")), CFSTR("7")));
        // Draining frees the notification, which lets go of its sender, so the count falls back to
        // 1; seenObject and seenInfo are not read after this.
        pool->drain();
        EXPECT_EQ(CFGetRetainCount(sender), 1);
    }
    center->removeObserver(observer);
    EXPECT_EQ(hostmac::LiveObjects(), before + 1) << "only the centre itself lives on, until the machine ends";
}

}  // namespace
