/*
 * Opens web Targets with the shared workspace, passes any other click to the host, and turns
 * colours into "#rrggbb" text for setting as a property.
 */
#include "sui/mac/lib/elements/SUILinkActions.h"

#include <cstdio>

#include "host/mac/CFURL.h"
#include "host/mac/NSWorkspace.h"
#include "sui/mac/lib/elements/SUIBaseElement.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIReading.h"

void SUIFollowLink(SUIBaseElement* link) {
    std::u16string target = link->stringValueForProperty(u"Target");
    // The prefix match is case-sensitive, so "HTTP:" goes to the host; a web target that CFURL
    // rejects opens nothing and is not reported.
    if (target.rfind(u"http:", 0) == 0 || target.rfind(u"https:", 0) == 0) {
        CFStringRef text = hostmac::MakeString(SUIUtf8(target.c_str()));
        CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text, nullptr);
        CFRelease(text);
        if (url) {
            NSWorkspace::sharedWorkspace()->openURL(url);
            CFRelease(url);
        }
        return;
    }
    if (link->host()) link->host()->controlHit(link);
}

std::u16string SUIColorText(const NSColor* color) {
    // A null colour gives empty text.
    if (!color) return u"";
    // Scaling by 255.99998 and truncating maps 1.0 to 255 and 0.5 to 127; the & 0xFF keeps each
    // component to two hex digits.
    auto component = [](CGFloat value) { return static_cast<int>(value * 255.99998); };
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", component(color->redComponent()) & 0xFF,
                  component(color->greenComponent()) & 0xFF, component(color->blueComponent()) & 0xFF);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}
