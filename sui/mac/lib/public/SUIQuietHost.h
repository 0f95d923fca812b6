#pragma once
// A host that lets everything happen and wants to hear of nothing: windows may close, texts may
// change, keystrokes and focus changes are the elements' own, reports go nowhere, and no name
// resolves. Hosts that care about a few of the questions (tests, tools, benchmarks) derive from it
// and answer only those.
#include "sui/mac/lib/public/SUIHost.h"

class SUIQuietHost : public SUIHost {
public:
    void scheduleUpdate() override {}
    bool windowElementShouldClose(SUIElement*) override { return true; }
    bool handleFocusChanged(SUIElement*, bool) override { return false; }
    bool canElementChangeTextTo(SUIElement*, const NSString*) override { return true; }
    bool handleKeystroke(const NSString*, SUIElement*) override { return false; }
    void controlDoubleClicked(SUIElement*) override {}
    void controlHit(SUIElement*) override {}
    NSObject* resolveBinding(const NSString*) override { return nullptr; }
    CFURLRef resourceFileWithName(const NSString*) override { return nullptr; }
    CFURLRef imageByName(const NSString*, bool) override { return nullptr; }
    NSArray* resourcesURLs() override { return nullptr; }
};
