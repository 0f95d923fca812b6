/*
 * Base of the public resources class. Each method here only reports, through SUI_ASSERT_FAILED,
 * that the class is abstract, then answers nil. Values therefore come only from a subclass's
 * overrides, such as the implementation in lib/util.
 */
#include "sui/mac/lib/public/SUIResources.h"

#include "sui/mac/lib/util/SUIAssert.h"

namespace {

constexpr const char* kSUIResourcesSource = "lib/public/SUIResources";
constexpr const char* kSUIResourcesAbstract = "This is an abstract base class";

}  // namespace

void SUIResources::addResourcesFromURL(CFURLRef) { SUI_ASSERT_FAILED(this, kSUIResourcesSource, kSUIResourcesAbstract); }

NSObject* SUIResources::valueForProperty(const NSString*, const NSString*) {
    SUI_ASSERT_FAILED(this, kSUIResourcesSource, kSUIResourcesAbstract);
    return nullptr;
}

NSColor* SUIResources::colorForId(const NSString*) {
    SUI_ASSERT_FAILED(this, kSUIResourcesSource, kSUIResourcesAbstract);
    return nullptr;
}

NSObject* SUIResources::imageForId(const NSString*) {
    SUI_ASSERT_FAILED(this, kSUIResourcesSource, kSUIResourcesAbstract);
    return nullptr;
}
