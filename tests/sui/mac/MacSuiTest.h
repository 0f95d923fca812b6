#pragma once
// What the Mac framework's tests share: a fresh Mac with the framework started, an assertion
// handler that records each failure's text and lets the framework go on with its fallback (as the
// program's does), an autorelease pool per test, a host that answers names from a table and counts
// the layout passes asked of it, and files placed on the Mac's disk.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/mac/CFNumber.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSAssertionHandler.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIQuietHost.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/util/SUIParserImp.h"

namespace suimactest {

class RecordingHandler : public NSAssertionHandler {
public:
    std::vector<std::string> failures;

protected:
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString* description) override {
        failures.push_back(description ? description->UTF8String() : "");
    }
};

inline NSString* Text(const char16_t* text) {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text), std::char_traits<char16_t>::length(text));
}

inline CFURLRef MakeFileUrl(const std::string& path) {
    CFStringRef text = hostmac::MakeString(path);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return url;
}

// A host whose names come from a table and whose files lie in one folder of the Mac's disk.
class TestHost : public SUIQuietHost {
public:
    std::map<std::u16string, SUIRef<NSObject>> names;
    std::vector<std::u16string> asked;  // every name resolved, in order
    std::vector<std::string> resourceFiles;  // paths each new parser reads
    int layoutPasses = 0;
    std::string folder = "/Library/Application Support/Test";

    void scheduleUpdate() override { ++layoutPasses; }
    NSObject* resolveBinding(const NSString* identifier) override {
        std::u16string name = identifier ? identifier->Units() : u"";
        asked.push_back(name);
        auto found = names.find(name);
        return found == names.end() ? nullptr : found->second.get();
    }
    CFURLRef resourceFileWithName(const NSString* name) override {
        std::string path = folder + "/" + (name ? name->UTF8String() : "");
        if (!hostmac::Disk().Node(path)) return nullptr;
        CFURLRef url = MakeFileUrl(path);
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
    NSArray* resourcesURLs() override {
        if (resourceFiles.empty()) return nullptr;
        NSMutableArray* urls = NSMutableArray::array();
        for (const std::string& path : resourceFiles) {
            CFURLRef url = MakeFileUrl(path);
            urls->addObject(const_cast<NSURL*>(url));
            CFRelease(url);
        }
        return urls;
    }
};

class MacSuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        machine->State<sim::MacProcesses>();  // the machine is a Mac before anything touches it
        handler = new RecordingHandler;
        NSAssertionHandler::setCurrentHandler(handler);
        pool = NSAutoreleasePool::alloc()->init();
        SUIInitialize();
    }
    void TearDown() override {
        parser.Reset();
        SUIUninitialize();
        pool->drain();
        NSAssertionHandler::setCurrentHandler(nullptr);
        handler->release();
    }

    // Places a file in the host's folder.
    void Place(const std::string& name, const std::string& bytes) { hostmac::Disk().WriteFile(host.folder + "/" + name, bytes); }
    std::string PathOf(const std::string& name) const { return host.folder + "/" + name; }

    // Reads a document placed under that name with a new parser of the host (kept until the next).
    SUIBaseElement* Load(const std::string& name, const std::string& bytes) {
        Place(name, bytes);
        parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        parser->SetObserver(&seen);
        CFURLRef url = MakeFileUrl(PathOf(name));
        auto* root = static_cast<SUIBaseElement*>(parser->loadFile(url));
        CFRelease(url);
        return root;
    }

    // A new element of the registered class (kept by the test's pool).
    SUIBaseElement* Make(const char16_t* name) {
        if (!parser) parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        auto* element = static_cast<SUIBaseElement*>(parser->createElement(name));
        element->autorelease();
        return element;
    }

    sim::ScopedMachine machine;
    RecordingHandler* handler = nullptr;
    NSAutoreleasePool* pool = nullptr;
    TestHost host;
    SUIRef<SUIParserImp> parser;
    // What the readers of Load logged.
    struct Seen : SUIReadingObserver {
        std::vector<std::string> problems;
        void Problem(const std::string& line) override { problems.push_back(line); }
    } seen;
};

}  // namespace suimactest
