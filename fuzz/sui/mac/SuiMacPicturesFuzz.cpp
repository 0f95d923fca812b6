// Arbitrary bytes as the picture inputs of the Mac framework: as an AnimationScript text (refused
// whole or read into at most the script limit of steps), as a PNG file with its "pAni" chunk, and
// as an image id with parameters on an Image element whose picture is then built, measured and
// drawn in every placement. Nothing may hang, grow without bound or crash, and nothing of an input
// stays for the next.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/mac/CGImage.h"
#include "host/mac/NSAssertionHandler.h"
#include "host/mac/NSGraphicsContext.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"
#include "sui/mac/lib/elements/SUIImage.h"
#include "sui/mac/lib/public/SUIQuietHost.h"
#include "sui/mac/lib/public/SUIInitialize.h"
#include "sui/mac/lib/views/ColoredBlockView.h"
#include "sui/mac/lib/util/SUIAnimationScript.h"
#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/util/SUIPictureFile.h"
#include "sui/mac/lib/views/SUIImageView.h"

namespace {

using fuzzsupport::Check;

constexpr char kPicture[] = "/Library/Fuzz/input.png";

class PicturesQuietHandler : public NSAssertionHandler {
protected:
    void respondToFailure(const char*, const NSObject*, const char*, int, const NSString*) override {}
};

// Every picture name is the fuzz input's file.
class PicturesHost : public SUIQuietHost {
public:
    CFURLRef imageByName(const NSString*, bool) override {
        CFStringRef text = hostmac::MakeString(kPicture);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, false);
        CFRelease(text);
        return static_cast<CFURLRef>(const_cast<NSURL*>(url)->autorelease());
    }
};

std::u16string PicturesWide(const std::string& bytes) {
    std::u16string text;
    for (unsigned char byte : bytes) text += static_cast<char16_t>(byte);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    static bool ready = [] {
        (*machine)->State<sim::MacProcesses>();
        auto* handler = new PicturesQuietHandler;
        NSAssertionHandler::setCurrentHandler(handler);
        handler->release();
        // The framework runs for the whole run, as in the program: starting it holds no state an
        // input could change, and starting it anew for each input cost more than the input.
        SUIInitialize();
        return true;
    }();
    (void)ready;
    if (size > (1 << 16)) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    ColoredBlockView::resetPaletteIndex();  // each input colours its blocks from the first colour
    {
        SUIRef<SUIAnimationScript> script = SUIRef<SUIAnimationScript>::Adopt(new SUIAnimationScript(PicturesWide(input)));
        Check(script->numberOfSteps() <= SUIAnimationScript::kMaxSteps);

        SUIPictureFrames frames = SUIReadPictureFrames(input);
        Check(frames.count >= 1 && frames.msPerFrame >= 0);

        hostmac::Disk().WriteFile(kPicture, input);
        PicturesHost host;
        SUIRef<SUIParserImp> parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(&host));
        // The input's first line is the image id (its name is answered with the input's file).
        std::string id = "x.png" + input.substr(0, std::min<size_t>(input.find('\n'), 200));
        auto* image = static_cast<SUIImage*>(parser->createElement(u"Image"));
        image->setValueForProperty(PicturesWide(id).c_str(), u"ImageId");
        image->setValueForProperty(PicturesWide(std::to_string(size % 7 == 0 ? 100000 : size % 5)).c_str(), u"AnimationFrames");
        static const char16_t* const kModes[] = {u"Center", u"Stretch", u"Tile", u"NineGrid"};
        image->setValueForProperty(kModes[size % 4], u"HorizontalStretchMode");
        image->setValueForProperty(kModes[(size / 4) % 4], u"VerticalStretchMode");
        image->setValueForProperty(u"200", u"MaxWidth");
        image->setValueForProperty(u"200", u"MaxHeight");
        image->updateLayoutAll();
        if (SUIImageView* view = image->imageView()) {
            NSSize bounds = view->bounds().size;
            CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
            CGContextRef context = CGBitmapContextCreate(nullptr, std::max<size_t>(1, static_cast<size_t>(bounds.width)),
                                                         std::max<size_t>(1, static_cast<size_t>(bounds.height)), 8, 0, space,
                                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
            CGColorSpaceRelease(space);
            NSGraphicsContext::setCurrentContext(NSGraphicsContext::graphicsContextWithGraphicsPort(context, false));
            view->drawRect(view->bounds());
            NSGraphicsContext::setCurrentContext(nullptr);
            CGContextRelease(context);
        }
        image->release();
    }
    // What the program's next turn of its run loop does: the views the layout marked for display
    // are displayed and let go (the display queue holds them until then, and each view's frame
    // observers with them). With that, and the failures the stand-in recorded forgotten, nothing of
    // this input stays for the next.
    NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
    pool->drain();
    hostmac::ForgetRecordedAssertions();
    return 0;
}
