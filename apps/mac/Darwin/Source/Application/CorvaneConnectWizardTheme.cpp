/*
 * Collects the theme files' URLs for the locale in a fixed order; a missing file or a URL that
 * cannot be made ends the list, so the result holds zero, one or two URLs.
 */
#include "apps/mac/Darwin/Source/Application/CorvaneConnectWizardTheme.h"

#include "apps/mac/Darwin/Source/MacResources.h"
#include "host/mac/CFArray.h"
#include "host/mac/CFURL.h"

NSArray* CorvaneConnectThemeResourceURLs(const Sxi::String& resources, Sxi::Locale locale) {
    NSMutableArray* urls = NSMutableArray::array();
    for (const char* name : {"Setup", "SableBase"}) {
        const Sxi::String path = macsetup::FindResourceFile(resources, locale, name, "prc");
        if (path.IsEmpty()) break;
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.ToCFString(), kCFURLPOSIXPathStyle, false);
        if (!url) break;
        urls->addObject(url);
        url->release();
    }
    return urls;
}
