/*
 * Finds a picture for an element's picture id by asking the host for an image by name, with a
 * "file:" prefix marking a file path.
 */
#include "sui/mac/lib/util/SUIPictureLoading.h"

#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIStrings.h"

CFURLRef SUIPictureURL(SUIHost* host, const std::u16string& id) {
    if (!host || id.empty()) return nullptr;
    constexpr std::u16string_view kFilePrefix = u"file:";
    // A prefix test: "file:a.png" asks for "a.png" as a file, and "a.png" asks for an image
    // resource.
    const bool isFile = id.rfind(kFilePrefix, 0) == 0;
    return host->imageByName(SUIMakeNSString(isFile ? std::u16string_view(id).substr(kFilePrefix.size()) : id), isFile);
}

NSImage* SUICopyPicture(SUIHost* host, const std::u16string& id) {
    CFURLRef url = SUIPictureURL(host, id);
    return url ? NSImage::initWithContentsOfURL(url) : nullptr;
}
