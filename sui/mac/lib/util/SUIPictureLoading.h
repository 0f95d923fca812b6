#pragma once
// The one way an element's picture property finds its picture: "file:PATH" names a file, any other
// text an image resource; the host answers the file's URL (imageByName:isFile:).
#include <string>

#include "host/mac/CFURL.h"
#include "host/mac/NSImage.h"

class SUIHost;

// The URL the host gives for the name (not retained for the caller), or null without a host, a
// name or an answer.
CFURLRef SUIPictureURL(SUIHost* host, const std::u16string& id);
// The picture there, read (one reference), or null.
NSImage* SUICopyPicture(SUIHost* host, const std::u16string& id);
