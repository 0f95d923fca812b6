// The Mac forms of Sxi::String and the Mac's recursive lock.
#include "sxi/core/String.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/mac/CoreFoundation.h"
#include "sxi/mac/system/Mutex.h"
#include "tests/host/mac/MacTest.h"

namespace {

using Sxi::String;

// LiveObjects counts the system objects that are alive. The +1 inside the block and the return to
// the baseline after it show that one CFString is made on the first request and released with the
// text.
TEST(MacString, TheSystemStringIsMadeOnceAndGoesWithTheText) {
    const long before = hostmac::LiveObjects();
    {
        String text = String::FromUtf8("Caf\xC3\xA9");
        CFStringRef first = text.ToCFString();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(hostmac::Utf8(first), "Caf\xC3\xA9");
        String copy = text;
        EXPECT_EQ(copy.ToCFString(), first) << "copies share the block and its system string";
        // Only one object exists, even though two Strings asked for it.
        EXPECT_EQ(hostmac::LiveObjects(), before + 1);
    }
    EXPECT_EQ(hostmac::LiveObjects(), before) << "released with the last String";
    // An empty String still yields a CFString, and its length is 0.
    EXPECT_EQ(CFStringGetLength(String().ToCFString()), 0);
}

TEST(MacString, ThreadsRacingForTheSystemStringShareOne) {
    const long before = hostmac::LiveObjects();
    // Fifty rounds give the threads many chances to collide. Each round makes a new text whose
    // system string has not been created yet.
    for (int round = 0; round < 50; ++round) {
        String text = String::Number(round);
        std::vector<CFStringRef> seen(4);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (size_t t = 0; t < seen.size(); ++t)
            threads.emplace_back([&, t] {
                while (!go) std::this_thread::yield();
                seen[t] = text.ToCFString();
            });
        // go is set only after all four threads exist and are spinning on it, so they reach
        // ToCFString together.
        go = true;
        for (auto& thread : threads) thread.join();
        // All four threads must receive the same pointer, and only one object may stay alive
        // afterwards.
        for (CFStringRef s : seen) EXPECT_EQ(s, seen[0]);
        EXPECT_EQ(hostmac::LiveObjects(), before + 1) << "the losers released theirs";
    }
    // Each round's text dies at the end of its iteration, so no system string outlives the loop.
    EXPECT_EQ(hostmac::LiveObjects(), before);
}

TEST(MacString, FromASystemString) {
    // A null reference and an empty system string both give an empty String.
    EXPECT_TRUE(String::FromCFString(nullptr).IsEmpty());
    EXPECT_TRUE(String::FromCFString(CFSTR("")).IsEmpty());
    CFStringRef source = hostmac::MakeString("Gr\xC3\xBC\xC3\x9F" "e");
    {
        String text = String::FromCFString(source);
        EXPECT_EQ(text, String::FromUtf8("Gr\xC3\xBC\xC3\x9F" "e"));
        EXPECT_EQ(text.ToCFString(), source) << "the source is kept as the text's system string";
        // The text retains the source instead of copying it, which raises the retain count from 1
        // to 2 until the text is destroyed.
        EXPECT_EQ(CFGetRetainCount(source), 2);
    }
    EXPECT_EQ(CFGetRetainCount(source), 1);
    // A lone surrogate is replaced, so the source no longer stands for the text.
    const UniChar broken[] = {u'a', 0xD800, u'b'};
    CFStringRef ill = CFStringCreateWithCharacters(kCFAllocatorDefault, broken, 3);
    String mended = String::FromCFString(ill);
    // The lone high surrogate 0xD800 becomes U+FFFD, so the text is a, the replacement character,
    // then b.
    EXPECT_EQ(mended, String(u"a\uFFFDb"));
    EXPECT_NE(mended.ToCFString(), ill);
    CFRelease(ill);
    CFRelease(source);
}

TEST(MacMutex, IsRecursiveForItsOwner) {
    Sxi::Mutex mutex;
    mutex.Lock();
    // The owner may lock again, and the mutex now counts two holds.
    EXPECT_TRUE(mutex.TryLock());
    bool other = true;
    std::thread([&] { other = mutex.TryLock(); }).join();
    EXPECT_FALSE(other);
    // One unlock leaves one hold, so another thread still fails to take the mutex.
    mutex.Unlock();
    std::thread([&] { other = mutex.TryLock(); }).join();
    EXPECT_FALSE(other) << "still held once";
    mutex.Unlock();
    // After the second unlock another thread can take the mutex. It unlocks at once so the mutex
    // is not destroyed while held.
    std::thread([&] {
        other = mutex.TryLock();
        if (other) mutex.Unlock();
    }).join();
    EXPECT_TRUE(other);
}

}  // namespace
