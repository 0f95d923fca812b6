/*
 * Default bodies for every SUIElement virtual method. Each body is built by SUI_ABSTRACT: it
 * reports an assertion failure with this file's source tag and message, then returns an empty
 * value of the method's type. findElementWithIdMemoize must return a reference, so it hands out a
 * thread-local map. SUIChildEnumerator::nextObject walks a parent's children by asking
 * childAtIndex for the next index each time.
 */
#include "sui/mac/lib/public/SUIElement.h"

#include "sui/mac/lib/util/SUIAssert.h"

namespace {

// The source tag and message passed with every assertion raised in this file.
constexpr const char* kSUIElementSource = "lib/public/SUIElement";
constexpr const char* kSUIElementAbstract = "This is an abstract base class.";

}  // namespace

// The macro is a whole function body, and its arguments become the return expression.
// SUI_ABSTRACT(nullptr) expands to { assert; return nullptr; }, and SUI_ABSTRACT() to { assert;
// return; } for void methods. Being variadic, a braced return value with commas would still pass
// as one argument.
#define SUI_ABSTRACT(...)                              \
    {                                                  \
        SUI_ASSERT_FAILED(this, kSUIElementSource, kSUIElementAbstract);   \
        return __VA_ARGS__;                            \
    }

// No semicolons follow these definitions, because each macro expansion ends with the body's
// closing brace.
const char16_t* SUIElement::elementName() const SUI_ABSTRACT(u"")
SUIHost* SUIElement::host() const SUI_ABSTRACT(nullptr)
void SUIElement::clearCachedElementIds() SUI_ABSTRACT()
SUIElement* SUIElement::findElementWithId(const char16_t*) SUI_ABSTRACT(nullptr)
SUIElement* SUIElement::findElementWithId(const char16_t*, int, SUIElement*) SUI_ABSTRACT(nullptr)
SUIElement* SUIElement::findElementWithIdPath(const std::vector<std::u16string>&) SUI_ABSTRACT(nullptr)
std::vector<SUIElement*> SUIElement::children() const SUI_ABSTRACT({})
SUIElement* SUIElement::childAtIndex(size_t) const SUI_ABSTRACT(nullptr)
int SUIElement::childCount() const SUI_ABSTRACT(0)
int SUIElement::insertChild(SUIElement*, size_t) SUI_ABSTRACT(0)
int SUIElement::addChild(SUIElement*) SUI_ABSTRACT(0)
void SUIElement::removeChild(SUIElement*) SUI_ABSTRACT()
void SUIElement::removeAllChildren() SUI_ABSTRACT()
SUIElement* SUIElement::root() SUI_ABSTRACT(nullptr)
bool SUIElement::hasId(const char16_t*) SUI_ABSTRACT(false)
std::u16string SUIElement::elementId() SUI_ABSTRACT({})
std::u16string SUIElement::text() SUI_ABSTRACT({})
SUIElement* SUIElement::parent() const SUI_ABSTRACT(nullptr)
SUIElement* SUIElement::findDefaultButton() SUI_ABSTRACT(nullptr)
NSObject* SUIElement::valueForProperty(const char16_t*, bool) SUI_ABSTRACT(nullptr)
int SUIElement::intValueForProperty(const char16_t*) SUI_ABSTRACT(0)
std::u16string SUIElement::stringValueForProperty(const char16_t*) SUI_ABSTRACT({})
float SUIElement::floatValueForProperty(const char16_t*) SUI_ABSTRACT(0)
bool SUIElement::boolValueForProperty(const char16_t*) SUI_ABSTRACT(false)
void SUIElement::setValueForProperty(const char16_t*, const char16_t*) SUI_ABSTRACT()
void SUIElement::takePropertyFromElement(const char16_t*, SUIElement*) SUI_ABSTRACT()
void SUIElement::setValueForBinding(NSObject*, const char16_t*) SUI_ABSTRACT()
NSObject* SUIElement::valueForBinding(const char16_t*) SUI_ABSTRACT(nullptr)
void SUIElement::setStoredObject(NSObject*) SUI_ABSTRACT()
NSObject* SUIElement::storedObject() const SUI_ABSTRACT(nullptr)
std::u16string SUIElement::parentId() SUI_ABSTRACT({})
std::vector<std::u16string> SUIElement::loadedPropertiesEnumerator() const SUI_ABSTRACT({})
void SUIElement::forceDefaultButton() SUI_ABSTRACT()
NSRect SUIElement::borderRect() const SUI_ABSTRACT({})
void SUIElement::updateLayoutAll() SUI_ABSTRACT()
bool SUIElement::updateStaleLayout() SUI_ABSTRACT(false)
NSWindow* SUIElement::window() SUI_ABSTRACT(nullptr)
NSMutableDictionary* SUIElement::radioGroups() SUI_ABSTRACT(nullptr)
NSView* SUIElement::view() SUI_ABSTRACT(nullptr)
void SUIElement::viewWillBeInstalled() SUI_ABSTRACT()
void SUIElement::viewHasBeenRemoved() SUI_ABSTRACT()
void SUIElement::releaseCachedObjectsInTree() SUI_ABSTRACT()
void SUIElement::startAnimatingAll() SUI_ABSTRACT()
bool SUIElement::isFocusable() SUI_ABSTRACT(false)
bool SUIElement::isFocused() SUI_ABSTRACT(false)
bool SUIElement::setFocus() SUI_ABSTRACT(false)
SUIElement* SUIElement::focusedChild() SUI_ABSTRACT(nullptr)
bool SUIElement::becomeFirstResponder() SUI_ABSTRACT(false)
bool SUIElement::resignFirstResponder() SUI_ABSTRACT(false)

SUIElement::IdCache& SUIElement::findElementWithIdMemoize() {
    // A reference needs a living object. Each thread gets one static map, emptied on every call,
    // so a caller never sees entries left by an earlier one.
    SUI_ASSERT_FAILED(this, kSUIElementSource, kSUIElementAbstract);
    static thread_local IdCache none;
    none.clear();
    return none;
}

// next_ advances on every call, even past the end. With no parent, the answer is always null.
SUIElement* SUIChildEnumerator::nextObject() { return parent_ ? parent_->childAtIndex(next_++) : nullptr; }

#undef SUI_ABSTRACT
