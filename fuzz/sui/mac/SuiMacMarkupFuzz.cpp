// Arbitrary documents through the Mac's markup reader, and the same bytes as a resource file: a
// document gives a tree or nothing, nothing given is always logged, and the tree's values,
// bindings, ids and tooltips can all be read. The documents "Self.sui" (the input itself) and
// "Part.sui" can be included, so that includes, cycles and their limits are reached too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/mac/CFURL.h"
#include "host/mac/NSAssertionHandler.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIQuietHost.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/views/ColoredBlockView.h"
#include "sui/mac/lib/util/SUIParserImp.h"

namespace {

using fuzzsupport::Check;

constexpr char kFolder[] = "/Library/Fuzz";
const char kPart[] =
    "<?Sui Version=\"1\"?><OverlapPanel Id='Part'><Container Visible='~Shown'><Text>part</Text></Container></OverlapPanel>";

// Lets the framework go on with its fallbacks, as the program's handler does.
class QuietHandler : public NSAssertionHandler {
protected:
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString*) override {}
};

class Problems : public SUIReadingObserver {
public:
    int count = 0;
    void Problem(const std::string& line) override {
        Check(!line.empty());
        ++count;
    }
};

class FuzzHost : public SUIQuietHost {
public:
    NSObject* resolveBinding(const NSString* identifier) override {
        std::string name = identifier ? identifier->UTF8String() : "";
        if (name == "Shown") return const_cast<CFBooleanObject*>(kCFBooleanTrue);
        if (name == "Count") return NSNumber::numberWithInt(3);
        return nullptr;
    }
    CFURLRef resourceFileWithName(const NSString* name) override {
        std::string file = name ? name->UTF8String() : "";
        if (file != "Self.sui" && file != "Part.sui") return nullptr;
        return Url(std::string(kFolder) + "/" + file);
    }

    static CFURLRef Url(const std::string& path) {
        CFStringRef text = hostmac::MakeString(path);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
};

// Reads everything a screen would: values (each bound one evaluated), texts, tips, ids.
void Visit(SUIBaseElement* element, int depth) {
    Check(depth < 300);
    for (const char16_t* name : {u"Id", u"Text", u"Visible", u"TextColor", u"FontSize", u"MinWidth", u"HorizontalAlignment"})
        (void)element->valueForProperty(name);
    (void)element->text();
    (void)element->isTrueVisible();
    if (SUIBaseElement* tip = element->toolTip()) Visit(tip, depth + 1);
    for (SUIElement* child : element->children()) {
        Check(child->parent() == element);
        Visit(static_cast<SUIBaseElement*>(child), depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool ready = [] {
        (*machine)->State<sim::MacProcesses>();
        auto* handler = new QuietHandler;
        NSAssertionHandler::setCurrentHandler(handler);
        handler->release();
        hostmac::Disk().WriteFile(std::string(kFolder) + "/Part.sui", kPart);
        // The framework runs for the whole run, as in the program: starting it holds no state an
        // input could change, and starting it anew for each input cost more than the input.
        SUIInitialize();
        return true;
    }();
    (void)ready;
    if (size > (1 << 16)) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    hostmac::Disk().WriteFile(std::string(kFolder) + "/Self.sui", input);

    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    ColoredBlockView::resetPaletteIndex();  // each input colours its blocks from the first colour
    FuzzHost host;
    {
        Problems problems;
        SUIRef<SUIParserImp> parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        parser->SetObserver(&problems);
        auto* root = static_cast<SUIBaseElement*>(parser->LoadBytes(input, "Self.sui", std::string(kFolder) + "/Self.sui"));
        Check(root || problems.count > 0);
        if (root) {
            Check(root->parent() == nullptr);
            root->validateLoadedBindingsInTree();
            Visit(root, 0);
            (void)root->findElementWithId(u"Part");
            (void)root->findDefaultButton();
        }

        Problems resourceProblems;
        parser->resources()->SetObserver(&resourceProblems);
        bool read = parser->resources()->AddResourcesFromBytes(input, "Self.sui");
        Check(read || resourceProblems.count > 0);
        for (const char16_t* id : {u"A", u"B", u"Heading", u"Quiet", u"Accent"}) {
            if (SUIDefaults* defaults = parser->resources()->defaultsForId(id)) (void)defaults->objectForKey(u"MinWidth");
            (void)parser->resources()->colorForId(NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(id),
                                                                                 std::char_traits<char16_t>::length(id)));
        }
    }
    pool->drain();
    // The failures the stand-in recorded for this input go with it: kept for the run, they grew
    // with every input.
    hostmac::ForgetRecordedAssertions();
    return 0;
}
