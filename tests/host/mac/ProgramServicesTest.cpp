// What a Mac program asks of the system besides its windows: the log, exceptions with their call
// stacks, child tasks with a working folder, the dequarantine tool, the front process, synthetic
// pointer moves and whether a debugger is attached.
#include <gtest/gtest.h>

#include "host/mac/CGEvent.h"
#include "host/mac/NSException.h"
#include "host/mac/NSLog.h"
#include "host/mac/NSTask.h"
#include "host/mac/NSXMLDocument.h"
#include "host/mac/Processes.h"
#include "host/mac/posix_process.h"

#include <cstring>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/sim/InputStream.h"
#include "host/sim/MacNetTools.h"
#include "host/sim/Scenario.h"
#include "tests/host/mac/MacTest.h"

namespace {

// Adds one helper to the Mac fixture so that argument lists and NSLog objects can be written as
// plain word lists.
class MacProgramServices : public mactest::MacTest {
protected:
    // Keeps the words in the given order as NSStrings. The result is typed NSArray so it can go
    // straight to setArguments or to an NSLog %@ argument.
    NSArray* Words(std::initializer_list<const char*> words) {
        NSMutableArray* array = NSMutableArray::array();
        for (const char* word : words) array->addObject(NSString::stringWithUTF8String(word));
        return array;
    }
};

// For %@, NSLog prints each object's description. An array becomes a parenthesised list, one item
// per indented line; a dictionary becomes braces around "key = value;" lines; a null object
// becomes (null). Printf conversions follow C rules: %5.1f of 2.25 pads to width 5 and rounds to
// one decimal, giving "  2.2".
TEST_F(MacProgramServices, NSLogFormatsObjectsAndNumbersIntoTheMachineLog) {
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    // The value comes before the key, so the dictionary maps k to v and prints as "k = v;".
    info->setObject(CFSTR("v"), CFSTR("k"));
    NSLog(CFSTR("Exception Reason: %@"), CFSTR("boom"));
    NSLog(CFSTR("%@ | %@ | %@ | %@"), Words({"a", "b"}), info, NSNumber::numberWithInt(42), nullptr);
    NSLog(CFSTR("%d%% 0x%08X %s %ld %5.1f"), 7, 0x82BF0101u, "text", 123456789012L, 2.25);
    EXPECT_EQ(hostmac::MachineLog(), (std::vector<std::string>{
                                         "Exception Reason: boom",
                                         "(\n    a,\n    b\n) | {\n    k = v;\n} | 42 | (null)",
                                         "7% 0x82BF0101 text 123456789012   2.2",
                                     }));
}

// noinline keeps this as its own frame, so the exception raised here carries a call stack above
// the test body.
[[gnu::noinline]] void ProgramServicesThrowDeep() {
    NSMutableDictionary* info = NSMutableDictionary::dictionary();
    info->setObject(CFSTR("1"), CFSTR("depth"));
    NSException::exceptionWithName(CFSTR("Broken"), CFSTR("why"), info)->raise();
}

// An exception that was only created has an empty stack. Raising it fills in return addresses and
// symbols, one symbol per address, and the catch block takes the thrown pointer and releases it.
TEST_F(MacProgramServices, ARaisedExceptionKeepsItsUserInfoAndCallStack) {
    NSException* fresh = NSException::exceptionWithName(CFSTR("Fresh"), nullptr);
    EXPECT_EQ(fresh->callStackSymbols()->count(), 0u) << "no stack before it is raised";
    try {
        ProgramServicesThrowDeep();
        FAIL() << "raise returns";
    } catch (NSException* exception) {
        EXPECT_EQ(hostmac::Utf8(exception->name()), "Broken");
        EXPECT_EQ(hostmac::Describe(exception->userInfo()), "{\n    depth = 1;\n}");
        NSArray* addresses = exception->callStackReturnAddresses();
        NSArray* symbols = exception->callStackSymbols();
        // Only a lower bound is checked, because the frames below the test body depend on how the
        // test runner calls it.
        EXPECT_GT(addresses->count(), 2u);
        EXPECT_EQ(symbols->count(), addresses->count());
        std::string all = hostmac::Describe(symbols);
        // Described symbols are numbered frames. The first frame shows as an indented line
        // starting with 0.
        EXPECT_NE(all.find("\n    0 "), std::string::npos) << "numbered frames";
        exception->release();
    }
}

TEST_F(MacProgramServices, TasksRunInTheirWorkingFolderAndRaiseWhenTheyCannotStart) {
    disk().WriteFile("/Users/tester/Update/Setup.app/Contents/MacOS/readme", "x", {0644, 501, 20});
    processes().Install("/Users/tester/Update/Setup.app/Contents/MacOS/Setup", [](sim::ProgramContext& context) {
        std::string line = context.machine().State<sim::MacProcesses>().Facts(context.pid()).cwd;
        for (const std::string& argument : context.arguments()) line += " " + argument;
        context.Write(1, line);
        return 3;
    });
    NSTask* task = new NSTask;
    NSPipe* output = NSPipe::pipe();
    task->setLaunchPath(CFSTR("/Users/tester/Update/Setup.app/Contents/MacOS/Setup"));
    task->setCurrentDirectoryPath(CFSTR("/Users/tester/Update/Setup.app/Contents/MacOS"));
    task->setArguments(Words({"-isupdate", "-lcid", "1031"}));
    task->setStandardOutput(output);
    task->launch();
    // The pipe is read to its end before waitUntilExit, so the whole line is there once the
    // program has written it.
    EXPECT_EQ(output->ReadToEnd(),
              "/Users/tester/Update/Setup.app/Contents/MacOS /Users/tester/Update/Setup.app/Contents/MacOS/Setup -isupdate -lcid 1031");
    task->waitUntilExit();
    EXPECT_FALSE(task->isRunning());
    EXPECT_EQ(task->terminationStatus(), 3);
    task->release();

    // Each case must make launch raise NSInvalidArgumentException with the given reason. Gone does
    // not exist, and readme exists but has mode 0644 with no execute bit; both give "launch path
    // not accessible". A missing working folder has its own reason. An armed "NSTask launch"
    // failure makes a valid executable fail like an inaccessible path. An empty path gives "launch
    // path not set".
    struct Case {
        const char* path;
        const char* folder;
        const char* armed;
        const char* reason;
    } cases[] = {
        {"/Users/tester/Update/Setup.app/Contents/MacOS/Gone", nullptr, nullptr, "launch path not accessible"},
        {"/Users/tester/Update/Setup.app/Contents/MacOS/readme", nullptr, nullptr, "launch path not accessible"},
        {"/Users/tester/Update/Setup.app/Contents/MacOS/Setup", "/Users/tester/Nowhere", nullptr, "working directory doesn't exist."},
        {"/Users/tester/Update/Setup.app/Contents/MacOS/Setup", nullptr, "NSTask launch", "launch path not accessible"},
        {"", nullptr, nullptr, "launch path not set"},
    };
    for (const Case& c : cases) {
        // The failure is armed just before this one launch, so later cases run without it.
        if (c.armed) machine->failures().Fail(c.armed, 1, 1);
        NSTask* failing = new NSTask;
        failing->setLaunchPath(NSString::stringWithUTF8String(c.path));
        if (c.folder) failing->setCurrentDirectoryPath(NSString::stringWithUTF8String(c.folder));
        try {
            failing->launch();
            ADD_FAILURE() << c.path << " started";
        } catch (NSException* exception) {
            EXPECT_EQ(hostmac::Utf8(exception->name()), "NSInvalidArgumentException") << c.path;
            EXPECT_EQ(hostmac::Utf8(exception->reason()), c.reason) << c.path;
            exception->release();
        }
        failing->release();
    }
    // One successful launch plus five refused ones makes six. Refused attempts are recorded too,
    // with started set to false.
    std::vector<hostmac::TaskLaunch> launches = hostmac::LaunchedTasks();
    ASSERT_EQ(launches.size(), 6u) << "every attempt is recorded";
    EXPECT_TRUE(launches[0].started);
    EXPECT_EQ(launches[0].arguments, (std::vector<std::string>{"-isupdate", "-lcid", "1031"}));
    EXPECT_EQ(launches[0].directory, "/Users/tester/Update/Setup.app/Contents/MacOS");
    for (size_t i = 1; i < launches.size(); ++i) EXPECT_FALSE(launches[i].started) << i;
}

// Calls to /usr/bin/xattr are answered by the simulated tool. Exit status 0 means the attribute
// was removed, 1 means the file is missing, and 2 means an unknown option or too few arguments,
// which prints the usage line.
TEST_F(MacProgramServices, TheDequarantineToolIsRecordedAndAnswersForItsPaths) {
    disk().WriteFile("/Users/tester/Update/Setup.app/Contents/Info.plist", "x", {0644, 501, 20});
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } cases[] = {
        {{"-D", "-r", "com.apple.quarantine", "/Users/tester/Update/Setup.app"}, 0, ""},
        {{"-d", "com.apple.quarantine", "/Users/tester/Update/Gone.app"}, 1, "xattr: No such file: /Users/tester/Update/Gone.app\n"},
        {{"-l", "/Users/tester/Update/Setup.app"}, 2, "xattr: option -l not recognized\n"},
        {{"-d", "com.apple.quarantine"}, 2, "usage: xattr -d [-r] attr_name file [file ...]\n"},
    };
    for (const Case& c : cases) {
        // The tool log is cleared for every case, so Runs() afterwards holds exactly this run.
        machine->State<sim::MacToolLog>().Clear();
        NSTask* task = new NSTask;
        NSPipe* error = NSPipe::pipe();
        task->setLaunchPath(CFSTR("/usr/bin/xattr"));
        NSMutableArray* arguments = NSMutableArray::array();
        for (const std::string& argument : c.arguments) arguments->addObject(NSString::stringWithUTF8String(argument.c_str()));
        task->setArguments(arguments);
        task->setStandardError(error);
        task->launch();
        task->waitUntilExit();
        EXPECT_EQ(task->terminationStatus(), c.status) << c.arguments[0];
        // Only the first c.error.size() bytes of stderr are compared. The success case expects an
        // empty prefix, so any stderr passes there.
        EXPECT_EQ(error->ReadToEnd().substr(0, c.error.size()), c.error) << c.arguments[0];
        task->release();
        std::vector<sim::MacToolRun> runs = machine->State<sim::MacToolLog>().Runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].path, "/usr/bin/xattr");
        EXPECT_EQ(runs[0].arguments, c.arguments);
    }
}

TEST_F(MacProgramServices, AnotherInstanceIsFoundByBundleIdAndBroughtToTheFront) {
    // This Info.plist gives the Setup.app bundle its CFBundleIdentifier. The second instance
    // spawned from that bundle reports the same identifier as the running program.
    disk().WriteFile("/Applications/Setup.app/Contents/Info.plist",
                     R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                     R"(<key>CFBundleIdentifier</key><string>com.corvane.connectsetup</string></dict></plist>)",
                     {0644, 0, 80});
    // Both programs sleep long enough to stay alive through the walk; they are killed with signal
    // 9 at the end.
    processes().Install("/Applications/Setup.app/Contents/MacOS/Setup", [](sim::ProgramContext& context) {
        context.Sleep(60000);
        return 0;
    });
    processes().Install("/usr/bin/helper", [](sim::ProgramContext& context) {
        context.Sleep(60000);
        return 0;
    });
    uint32_t first = 0, helper = 0;
    sim::SpawnRequest request;
    request.path = "/Applications/Setup.app/Contents/MacOS/Setup";
    ASSERT_EQ(processes().Spawn(own(), request, first), 0);
    request.path = "/usr/bin/helper";
    ASSERT_EQ(processes().Spawn(own(), request, helper), 0);

    ProcessSerialNumber current{};
    ASSERT_EQ(GetCurrentProcess(&current), noErr);
    ProcessSerialNumber front{};
    ASSERT_EQ(GetFrontProcess(&front), noErr);
    Boolean same = false;
    ASSERT_EQ(SameProcess(&current, &front, &same), noErr);
    // Before any SetFrontProcess call, GetFrontProcess reports the test's own process.
    EXPECT_TRUE(same) << "the program is in front until another is brought forward";

    // The walk the program makes: the other processes with the same bundle identifier.
    std::vector<std::pair<uint32_t, std::string>> seen;
    ProcessSerialNumber walk{0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        Boolean itself = false;
        ASSERT_EQ(SameProcess(&walk, &current, &itself), noErr);
        if (itself) continue;  // the program itself lies in the same bundle
        // The dictionary is a copy owned by the caller, so it is released at the end of each step
        // of the loop.
        CFDictionaryRef info = ProcessInformationCopyDictionary(&walk, kProcessDictionaryIncludeAllInformationMask);
        ASSERT_TRUE(info);
        pid_t pid = 0;
        GetProcessPID(&walk, &pid);
        const NSObject* identifier = info->objectForKey(kCFBundleIdentifierKey);
        // The helper has no bundle, so its identifier is missing and is recorded as "-".
        seen.emplace_back(static_cast<uint32_t>(pid), identifier ? hostmac::Describe(identifier) : "-");
        // Only processes with the matching identifier are brought forward, which here is just the
        // spawned Setup instance.
        if (identifier && hostmac::Describe(identifier) == "com.corvane.connectsetup") EXPECT_EQ(SetFrontProcess(&walk), noErr);
        CFRelease(info);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(first, std::string("com.corvane.connectsetup"))), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::make_pair(helper, std::string("-"))), seen.end());
    // FrontProcesses records each process made front by SetFrontProcess, in order.
    EXPECT_EQ(hostmac::FrontProcesses(), (std::vector<uint32_t>{first}));

    // The injected -600 is returned by the next call in place of a real result.
    machine->failures().Fail("SetFrontProcess", static_cast<uint32_t>(-600), 1);
    EXPECT_EQ(SetFrontProcess(&current), -600);
    // This serial names no live process, so SetFrontProcess reports procNotFound.
    ProcessSerialNumber gone{0, 0x1000 + 9999};
    EXPECT_EQ(SetFrontProcess(&gone), procNotFound);
    // Neither failed call adds an entry, so the list still holds only the first instance.
    EXPECT_EQ(hostmac::FrontProcesses().size(), 1u);
    for (uint32_t pid : {first, helper}) processes().Kill(own(), static_cast<int>(pid), 9);
}

// CGEventCreate with no source reads the current pointer position, (40, 60). Posting a move
// records its type, tap and source state, and queues one event on the input stream.
TEST_F(MacProgramServices, APostedMouseMoveIsRecordedAndMovesThePointer) {
    machine->State<sim::InputStream>().SetCursor({40, 60});
    CGEventSourceRef source = CGEventSourceCreate(kCGEventSourceStateCombinedSessionState);
    ASSERT_TRUE(source);
    CGEventRef here = CGEventCreate(nullptr);
    CGPoint at = CGEventGetLocation(here);
    EXPECT_EQ(at.x, 40);
    EXPECT_EQ(at.y, 60);
    CGEventRef move = CGEventCreateMouseEvent(source, kCGEventMouseMoved, at, kCGMouseButtonLeft);
    CGEventPost(kCGHIDEventTap, move);
    std::vector<hostmac::PostedEvent> posted = hostmac::PostedEvents();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, kCGEventMouseMoved);
    EXPECT_EQ(posted[0].tap, kCGHIDEventTap);
    EXPECT_EQ(posted[0].sourceState, kCGEventSourceStateCombinedSessionState);
    EXPECT_EQ(machine->State<sim::InputStream>().Pending(), 1u) << "the move reaches the input stream";
    // Each of the three created objects is released once.
    for (CFTypeRef object : {static_cast<CFTypeRef>(here), static_cast<CFTypeRef>(move), static_cast<CFTypeRef>(source)}) CFRelease(object);
    // With source creation armed to fail, CGEventSourceCreate returns nullptr.
    machine->failures().Fail("CGEventSourceCreate", 1, 1);
    EXPECT_EQ(CGEventSourceCreate(kCGEventSourceStateCombinedSessionState), nullptr);
}

// The scenario's debuggerAttached flag shows up as P_TRACED in the kinfo_proc that sysctl returns
// for the process's own pid. True runs first, so the false pass checks that reapplying the
// scenario clears the flag.
TEST_F(MacProgramServices, TheScenarioSaysWhetherADebuggerIsAttached) {
    for (bool attached : {true, false}) {
        sim::ApplyScenarioText(*machine, attached ? R"({"macProcess": {"debuggerAttached": true}})" : R"({"macProcess": {"debuggerAttached": false}})");
        int name[4] = {posix::CTL_KERN, posix::KERN_PROC, posix::KERN_PROC_PID, static_cast<int>(posix::getpid())};
        posix::kinfo_proc record;
        // The record is zeroed so that a set P_TRACED can only come from sysctl.
        std::memset(&record, 0, sizeof record);
        size_t size = sizeof record;
        ASSERT_EQ(posix::sysctl(name, 4, &record, &size, nullptr, 0), 0);
        EXPECT_EQ((record.kp_proc.p_flag & posix::P_TRACED) != 0, attached);
    }
}

}  // namespace

namespace {

using MacXmlDocument = mactest::MacTest;

// The root holds one StringTableEntry, two Items and one SubItem. There are three State elements
// in all: Plain, and two named Busy (one in Welcome, one in the SubItem). The &amp; entity in the
// attribute must decode to a plain ampersand.
constexpr const char* kXmlGallery = R"(<?xml version="1.0" encoding="utf-8"?>
<ShowAll>
  <StringTableEntry Name="Next" StringTableId="IDS_NEXT"/>
  <Item Name="Welcome" ResourceId="Welcome.sui">
    <State Name="Plain"><SetPage PageId="WelcomePage"/></State>
    <State Name="Busy">
      <SetPage PageId="BusyPage"/>
      <AddSubItem SubItem="Prompt.sui" ContainerId="PopupContainer"/>
    </State>
  </Item>
  <Item Name="Done" ResourceId="Done.sui"/>
  <SubItem ResourceId="Prompt.sui"><State Name="Busy"><SetProperty TargetId="Ok" Property="Text" Value="it's &amp; ok"/></State></SubItem>
</ShowAll>)";

// A null result becomes {"nil"}, so refused queries can be compared like empty ones. An attribute
// shows as "@" plus its value. Every other node is treated as an element and shows its name, with
// ":" and its Name attribute when it has one.
std::vector<std::string> XmlNames(NSArray* nodes) {
    if (!nodes) return {"nil"};
    std::vector<std::string> names;
    for (NSUInteger i = 0; i < nodes->count(); ++i) {
        auto* node = static_cast<NSXMLNode*>(nodes->objectAtIndex(i));
        if (node->kind() == NSXMLAttributeKind) {
            names.push_back("@" + hostmac::Utf8(node->stringValue()));
            continue;
        }
        std::string name = hostmac::Utf8(node->name());
        if (NSXMLNode* label = static_cast<NSXMLElement*>(node)->attributeForName(CFSTR("Name")))
            name += ":" + hostmac::Utf8(label->stringValue());
        names.push_back(name);
    }
    return names;
}

TEST_F(MacXmlDocument, XPathQueriesFindTheNodesInDocumentOrder) {
    NSError* error = nullptr;
    NSXMLDocument* document = NSXMLDocument::initWithXMLString(NSString::stringWithUTF8String(kXmlGallery), 0, &error);
    ASSERT_TRUE(document) << (error ? hostmac::Utf8(error->description()) : "");
    NSXMLElement* root = document->rootElement();
    EXPECT_EQ(hostmac::Utf8(root->name()), "ShowAll");
    EXPECT_EQ(root->elementsForName(CFSTR("Item"))->count(), 2u);
    // The four children are StringTableEntry, the two Items and SubItem; the text between them
    // does not count.
    EXPECT_EQ(root->childCount(), 4u) << "white space between elements is dropped";
    // The Welcome item's Busy state is the context for the relative queries and for the absolute
    // query that still starts at the document root.
    NSXMLNode* busy = static_cast<NSXMLNode*>(root->nodesForXPath(CFSTR("//Item[@Name='Welcome']/State[@Name='Busy']"), nullptr)->objectAtIndex(0));
    // "../State[2]" counts from 1, so it picks Busy. "//State" lists matches in document order, so
    // the SubItem's Busy state comes last. The last five expressions (count(), an unclosed
    // predicate, a trailing slash, a step after an attribute, last()) are refused with nil.
    struct Case {
        const NSXMLNode* from;
        const char* xpath;
        std::vector<std::string> names;
    } cases[] = {
        {document, "/ShowAll/Item", {"Item:Welcome", "Item:Done"}},
        {busy, "/ShowAll/StringTableEntry", {"StringTableEntry:Next"}},
        {document, "//State", {"State:Plain", "State:Busy", "State:Busy"}},
        {document, "//Item[@Name=\"Done\"]", {"Item:Done"}},
        {document, "//Item[@Name='Nothing']", {}},
        {busy, "./SetPage/@PageId", {"@BusyPage"}},
        {busy, "AddSubItem", {"AddSubItem"}},
        {busy, "..", {"Item:Welcome"}},
        {busy, "../State[2]", {"State:Busy"}},
        {document, "//SubItem[@ResourceId='Prompt.sui']/State[@Name='Busy']/SetProperty/@Value", {"@it's & ok"}},
        {document, "/ShowAll/*[@ResourceId]", {"Item:Welcome", "Item:Done", "SubItem"}},
        {document, "//Item//SetPage", {"SetPage", "SetPage"}},
        {document, "count(//Item)", {"nil"}},
        {document, "//Item[", {"nil"}},
        {document, "/ShowAll/", {"nil"}},
        {document, "@Name/Item", {"nil"}},
        {document, "//Item[last()]", {"nil"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlNames(c.from->nodesForXPath(NSString::stringWithUTF8String(c.xpath), &error)), c.names) << c.xpath;
    // The same error pointer is passed to every query, so this only shows that at least one
    // refused expression set it.
    EXPECT_TRUE(error) << "a refused expression reports why";
    document->release();
}

TEST_F(MacXmlDocument, BadDocumentsGiveNilAndAnErrorWhitespaceKeptOnRequest) {
    // The inputs are empty input, mismatched tags, text with no root element and an undefined
    // entity. Each one gives nil and sets the error.
    for (const char* bad : {"", "<a><b></a>", "just text", "<a>&undefined;</a>"}) {
        NSError* error = nullptr;
        EXPECT_EQ(NSXMLDocument::initWithXMLString(NSString::stringWithUTF8String(bad), 0, &error), nullptr) << bad;
        EXPECT_TRUE(error) << bad;
    }
    // With NSXMLNodePreserveWhitespace, the spaces around b stay as text children, making three
    // children. The element's string value joins all its text, including CDATA taken literally,
    // giving " x<y> ".
    NSXMLDocument* kept = NSXMLDocument::initWithXMLString(CFSTR("<a> <b>x<![CDATA[<y>]]></b> </a>"), NSXMLNodePreserveWhitespace, nullptr);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->rootElement()->childCount(), 3u);
    EXPECT_EQ(hostmac::Utf8(kept->rootElement()->stringValue()), " x<y> ");
    kept->release();
}

}  // namespace
