#pragma once
// NSPasteboard: the general pasteboard that copy and paste go through, one per machine.
// Kept from the platform: generalPasteboard answers the same pasteboard each time; clearContents
// (and declareTypes) empties it and counts a change (changeCount); setString puts a text under a
// type (NSPasteboardTypeString, the same type as NSStringPboardType here) and answers YES;
// stringForType answers the text put under that type, nil when there is none; types lists the
// types held, in the order they were put.
// Not kept: other pasteboards (find, drag, font), owners and lazy data, property lists and data
// other than texts.
// Failure switch: "NSPasteboard setString" makes setString answer NO and put nothing.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFString.h"

extern const CFStringRef NSPasteboardTypeString;
extern const CFStringRef NSStringPboardType;

class NSPasteboard : public NSObject {
public:
    static NSPasteboard* generalPasteboard();
    NSInteger clearContents();
    NSInteger declareTypes(const std::vector<CFStringRef>& types, NSObject* owner);
    bool setString(CFStringRef text, CFStringRef type);
    // Autoreleased, or nil.
    NSString* stringForType(CFStringRef type) const;
    std::vector<CFStringRef> types() const;
    NSInteger changeCount() const;

private:
    NSPasteboard() { MakeConstant(); }
    friend struct PasteboardOfMachine;
};
