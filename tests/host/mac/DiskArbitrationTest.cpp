// Disk Arbitration sessions and the File Manager's volumes by index of the Mac stand-in.
#include "host/mac/DiskArbitration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/Files.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacDiskArbitration : public mactest::MacTest {
protected:
    // The session is unscheduled from the current run loop before its last release, so a test may
    // leave it scheduled.
    void TearDown() override {
        if (session) {
            DASessionUnscheduleFromRunLoop(session, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
            CFRelease(session);
        }
    }
    static void Pump() {
        // Runs the loop with zero timeout, returning after one source each pass, until a pass
        // handles none; every queued callback is delivered without blocking.
        while (CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, true) == kCFRunLoopRunHandledSource) {
        }
    }
    // What a disk's description says: "disk2s1 /Volumes/Stick" (the path only when it has one).
    static std::string Describe(DADiskRef disk) {
        CFDictionaryRef description = DADiskCopyDescription(disk);
        std::string text = hostmac::Utf8(
            static_cast<CFStringRef>(CFDictionaryGetValue(description, kDADiskDescriptionMediaBSDNameKey)));
        // Only a mounted volume has a path in its description, so the path part is optional.
        if (auto url = static_cast<CFURLRef>(CFDictionaryGetValue(description, kDADiskDescriptionVolumePathKey))) {
            CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
            text += " " + hostmac::Utf8(path);
            CFRelease(path);
        }
        // The text before the first space, or all of it when no path was added, must equal the
        // disk's BSD name.
        EXPECT_EQ(text.substr(0, text.find(' ')), DADiskGetBSDName(disk));
        CFRelease(description);
        return text;
    }
    static void Appeared(DADiskRef disk, void* context) {
        // context is the heard vector passed at registration.
        static_cast<std::vector<std::string>*>(context)->push_back("appeared " + Describe(disk));
    }
    static void Disappeared(DADiskRef disk, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back("disappeared " + Describe(disk));
    }
    static void Changed(DADiskRef disk, CFArrayRef keys, void* context) {
        std::string text = "changed " + Describe(disk);
        // Adds each changed key that was registered for, in brackets.
        for (CFIndex i = 0; i < CFArrayGetCount(keys); ++i)
            text += " [" + hostmac::Utf8(static_cast<CFStringRef>(CFArrayGetValueAtIndex(keys, i))) + "]";
        static_cast<std::vector<std::string>*>(context)->push_back(text);
    }

    DASessionRef session = nullptr;
    std::vector<std::string> heard;
};

TEST_F(MacDiskArbitration, ASessionTellsOfDisksThroughItsRunLoop) {
    disk().Mount("Stick", "stick", "disk2s1");
    session = DASessionCreate(kCFAllocatorDefault);
    ASSERT_NE(session, nullptr);
    // A null match dictionary registers the callback for every disk.
    DARegisterDiskAppearedCallback(session, nullptr, &Appeared, &heard);
    DARegisterDiskDisappearedCallback(session, nullptr, &Disappeared, &heard);
    const void* keys[] = {kDADiskDescriptionVolumePathKey};
    CFArrayRef watch = CFArrayCreate(kCFAllocatorDefault, keys, 1, &kCFTypeArrayCallBacks);
    DARegisterDiskDescriptionChangedCallback(session, nullptr, watch, &Changed, &heard);
    CFRelease(watch);
    Pump();
    EXPECT_TRUE(heard.empty()) << "not scheduled yet";

    // Scheduling lets callbacks reach this run loop; the disks already present are then announced
    // as appeared.
    DASessionScheduleWithRunLoop(session, CFRunLoopGetCurrent(), kCFRunLoopDefaultMode);
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"appeared disk0s2 /", "appeared disk2s1 /Volumes/Stick"}))
        << "the disks there are, to a new appeared callback";

    heard.clear();
    // A mount, a rename, a refused rename and an unmount while the loop is idle; the refused
    // rename queues nothing.
    disk().Mount("Card", "card", "disk3s1");
    ASSERT_TRUE(disk().RenameVolume("stick", "Backup"));
    EXPECT_FALSE(disk().RenameVolume("Backup", "card")) << "the name is taken";
    ASSERT_TRUE(disk().Unmount("Card"));
    EXPECT_TRUE(heard.empty()) << "only while the run loop runs";
    Pump();
    EXPECT_EQ(heard, (std::vector<std::string>{"appeared disk3s1 /Volumes/Card",
                                               "changed disk2s1 /Volumes/Backup [DAVolumePath]",
                                               "disappeared disk3s1 /Volumes/Card"}));

    heard.clear();
    disk().Mount("Late", "late", "disk4s1");
    // Unregistering takes the callback pointer and its context; the appearance of Late already
    // queued is dropped with it.
    DAUnregisterCallback(session, reinterpret_cast<void*>(&Appeared), &heard);
    disk().Unmount("Late");
    Pump();
    EXPECT_EQ(heard, std::vector<std::string>{"disappeared disk4s1 /Volumes/Late"})
        << "an unregistered callback hears nothing, not even what was queued";

    machine->failures().Fail("DASessionCreate", 1, 1);
    EXPECT_EQ(DASessionCreate(kCFAllocatorDefault), nullptr);
}

TEST_F(MacDiskArbitration, VolumesByIndexWithTheirDeviceNames) {
    disk().Mount("Stick", "stick", "disk2s1");
    std::vector<std::string> seen;
    // Volume indexes start at 1, and an index past the last volume returns nsvErr, which ends the
    // loop; the bound of 10 stops a listing that never ends.
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
        FSRef root;
        OSErr error = FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, nullptr, &root);
        if (error == nsvErr) break;
        ASSERT_EQ(error, noErr);
        ASSERT_LT(index, 10u);
        GetVolParmsInfoBuffer parameters{};
        HParamBlockRec block{};
        block.ioParam.ioVRefNum = volume;
        // PBHGetVolParmsSync fills at most ioReqCount bytes of this buffer.
        block.ioParam.ioBuffer = reinterpret_cast<char*>(&parameters);
        block.ioParam.ioReqCount = sizeof parameters;
        ASSERT_EQ(PBHGetVolParmsSync(&block), noErr);
        // vMDeviceID points at the volume's BSD device name as a C string.
        seen.push_back(std::string(static_cast<const char*>(parameters.vMDeviceID)) + " " + mactest::PathOf(root));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"disk0s2 /", "disk2s1 /Volumes/Stick"}));

    // Cut to what was asked for: no device id in the first bytes only.
    GetVolParmsInfoBuffer parameters{};
    HParamBlockRec block{};
    block.ioParam.ioVRefNum = disk().Startup().refNum;
    block.ioParam.ioBuffer = reinterpret_cast<char*>(&parameters);
    block.ioParam.ioReqCount = 2;
    ASSERT_EQ(PBHGetVolParmsSync(&block), noErr);
    // ioActCount reports the bytes actually written, here the 2 asked for.
    EXPECT_EQ(block.ioParam.ioActCount, 2);
    EXPECT_EQ(parameters.vMDeviceID, nullptr);
    // No volume has ref number -5.
    block.ioParam.ioVRefNum = -5;
    EXPECT_EQ(PBHGetVolParmsSync(&block), nsvErr);
}

}  // namespace
