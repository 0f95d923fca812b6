#include "sui/mac/lib/public/SUIResources.h"

#include "sui/mac/lib/util/SUIAssert.h"

namespace {

constexpr const char* kSource = "lib/public/SUIResources";
constexpr const char* kAbstract = "This is an abstract base class";

}  // namespace

void SUIResources::addResourcesFromURL(CFURLRef) { SUI_ASSERT_FAILED(this, kSource, kAbstract); }

NSObject* SUIResources::valueForProperty(const NSString*, const NSString*) {
    SUI_ASSERT_FAILED(this, kSource, kAbstract);
    return nullptr;
}

NSColor* SUIResources::colorForId(const NSString*) {
    SUI_ASSERT_FAILED(this, kSource, kAbstract);
    return nullptr;
}

NSObject* SUIResources::imageForId(const NSString*) {
    SUI_ASSERT_FAILED(this, kSource, kAbstract);
    return nullptr;
}
