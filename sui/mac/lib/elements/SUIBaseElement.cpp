#include "sui/mac/lib/elements/SUIBaseElement.h"

#include <algorithm>

#include "host/mac/CFNumber.h"
#include "sui/core/SuiText.h"
#include "sui/mac/lib/elements/SUITextAttributes.h"
#include "sui/mac/lib/public/SUIHost.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/util/SUIStrings.h"
#include "sui/mac/lib/views/SUIView.h"

namespace {

constexpr const char* kSource = "lib/elements/SUIBaseElement";

std::string Utf8(const char16_t* text) {
    NSString* s = SUIMakeNSString(text ? text : u"");
    return s->UTF8String();
}

bool IsTrue(NSObject* value) {
    auto* number = SUIAs<NSNumber>(value);
    return number && number->boolValue();
}

}  // namespace

SUIBaseElement::SUIBaseElement() = default;

SUIBaseElement::~SUIBaseElement() {
    // Released, an element stops its animations, its children's first. A child that lives on (held
    // elsewhere) ends without animating, without its parent and without a view in the views of an
    // element that is gone.
    for (const SUIRef<SUIBaseElement>& child : children_) {
        child->stopAnimatingAll();
        child->removeViewFromParent();
        child->parent_ = nullptr;
    }
    // The element's class is gone here, so its own view is stopped directly: the view may outlive
    // it where it is shown (a window's views hold it), and would go on stepping a picture that
    // nothing owns.
    if (auto* animated = dynamic_cast<SUIView*>(contentView_.get())) animated->setAnimationRunning(false);
    if (!children_.empty() || toolTip_) SUIBindingSources::AllChanged();  // names resolve elsewhere now
    children_.clear();
    if (toolTip_) toolTip_->parent_ = nullptr;
}

const char16_t* SUIBaseElement::elementName() const {
    SUI_ASSERT_FAILED(this, kSource, "FALSE");
    return u"";
}

SUIDefaults* SUIBaseElement::elementDefaults() const {
    static SUIDefaults* none = SUIDefaults::defaults();
    return none;
}

SUIPropertyParser* SUIBaseElement::propertyParser() const {
    return parser_ ? parser_.get() : SUIPropertyParser::globalParser();
}

// ---- The tree -------------------------------------------------------------------------------------

std::vector<SUIElement*> SUIBaseElement::children() const {
    std::vector<SUIElement*> copy;
    for (const SUIRef<SUIBaseElement>& child : children_) copy.push_back(child.get());
    return copy;
}

SUIElement* SUIBaseElement::childAtIndex(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

int SUIBaseElement::insertChild(SUIElement* element, size_t index) {
    auto* child = dynamic_cast<SUIBaseElement*>(element);
    if (!child || child == this) return 6;
    // A child added again moves within its parent; it does not count twice.
    if (child->parent_ != this && childCount() >= maxChildren()) return 6;
    SUIRef<SUIBaseElement> keep(child);
    child->setParent(nullptr);
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    layoutState_ = LayoutState::Whole;
    child->setParent(this);
    return 0;
}

int SUIBaseElement::addChild(SUIElement* element) {
    auto* child = dynamic_cast<SUIBaseElement*>(element);
    if (child && child->isCharacterElement() && !wantsCharacterElementsAsChildren()) {
        addText(child->text());
        return 0;
    }
    return insertChild(element, children_.size());
}

void SUIBaseElement::removeChild(SUIElement* element) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [element](const SUIRef<SUIBaseElement>& child) { return child.get() == element; });
    if (it == children_.end()) return;
    SUIBaseElement* child = it->get();
    child->retain()->autorelease();  // alive until the current event has been handled
    child->removeViewFromParent();
    children_.erase(it);
    layoutState_ = LayoutState::Whole;
    child->parent_ = nullptr;
    SUIBindingSources::AllChanged();  // its names no longer resolve through this element
    child->invalidateAllLoadedProperties();
}

std::vector<SUIBaseElement*> SUIBaseElement::ElementChildren() const {
    std::vector<SUIBaseElement*> children;
    for (const SUIRef<SUIBaseElement>& child : children_) children.push_back(child.get());
    return children;
}

void SUIBaseElement::removeAllChildren() {
    std::vector<SUIRef<SUIBaseElement>> copy = children_;
    for (const SUIRef<SUIBaseElement>& child : copy) removeChild(child.get());
}

void SUIBaseElement::setParent(SUIBaseElement* parent) {
    if (parent_ && parent_ != parent) parent_->removeChild(this);
    if (parent_ != parent || readingParent_) SUIBindingSources::AllChanged();
    parent_ = parent;
    readingParent_ = nullptr;
    if (viewsStale_ || staleBelow_)
        for (SUIBaseElement* up = parent_; up; up = up->parent_) up->staleBelow_ = true;  // its marks go with it
    invalidateAllLoadedProperties();  // inherited values may change
}

SUIElement* SUIBaseElement::root() {
    SUIBaseElement* element = this;
    while (element->parent_) element = element->parent_;
    return element;
}

std::u16string SUIBaseElement::elementId() { return stringValueForProperty(u"Id"); }

std::u16string SUIBaseElement::parentId() {
    auto* id = parent_ ? SUIAs<NSString>(parent_->valueForProperty(u"Id", false)) : nullptr;
    return SUIUnitsOf(id);
}

NSMutableDictionary* SUIBaseElement::radioGroups() {
    if (!radioGroups_) radioGroups_ = SUIRef<NSMutableDictionary>(NSMutableDictionary::dictionaryWithCapacity(2));
    return radioGroups_.get();
}

std::u16string SUIBaseElement::text() {
    std::u16string own = SUIUnitsOf(SUIAs<NSString>(valueForProperty(u"Text")));
    return own.empty() ? text_ : own;
}

SUIElement* SUIBaseElement::findDefaultButton() {
    if (boolValueForProperty(u"IsDefaultButton")) return this;
    for (const SUIRef<SUIBaseElement>& child : children_)
        if (SUIElement* found = child->findDefaultButton()) return found;
    return nullptr;
}

void SUIBaseElement::forceDefaultButton() {
    // What Enter does: the window's default button takes the key (the window's own handling of
    // Enter, not its first responder's, so an Edit's Return never comes back to the Edit).
    NSView* shown = view();
    NSWindow* target = shown ? shown->window() : nullptr;
    if (!target) return;
    const UniChar enter = 0x0003;
    NSString* characters = NSString::stringWithCharacters(&enter, 1);
    NSEvent* event = NSEvent::keyEventWithType(NSKeyDown, NSMakePoint(0, 0), 0, 0, target, characters, characters, false, 0);
    target->keyDown(event);
}

void SUIBaseElement::clearDefaultButton() {
    setValueForProperty(u"false", u"IsDefaultButton");
    for (const SUIRef<SUIBaseElement>& child : children_) child->clearDefaultButton();
}

SUIBaseElement* SUIBaseElement::toolTip() {
    if (toolTip_ && !textTip_) return toolTip_.get();
    std::u16string text = SUIUnitsOf(SUIAs<NSString>(valueForProperty(u"ToolTipText")));
    if (text.empty()) {
        if (textTip_) setToolTip(nullptr);
        return toolTip_.get();
    }
    if (!toolTip_ || toolTip_->text() != text) {
        setToolTip(SUIRef<SUIBaseElement>::Adopt(SUIParserImp::classForElement(u"ToolTip").make()).get());
        toolTip_->setText(text);
        textTip_ = true;
    }
    return toolTip_.get();
}

void SUIBaseElement::setToolTip(SUIBaseElement* tip) {
    if (tip != toolTip_.get()) SUIBindingSources::AllChanged();
    textTip_ = false;
    if (toolTip_) toolTip_->parent_ = nullptr;
    toolTip_ = SUIRef<SUIBaseElement>(tip);
    // The tip's names resolve through its owner, which holds it without laying it out.
    if (tip) tip->parent_ = this;
}

// ---- Ids ------------------------------------------------------------------------------------------

SUIElement* SUIBaseElement::findElementWithId(const char16_t* id) { return findElementWithId(id, 0x7FFFFFFF, root()); }

SUIElement* SUIBaseElement::findElementWithId(const char16_t* id, int maxDepth, SUIElement* rootElement) {
    std::u16string key = id ? id : u"";
    auto* cacheRoot = dynamic_cast<SUIBaseElement*>(rootElement);
    if (cacheRoot) {
        auto hit = cacheRoot->idCache_.find(key);
        if (hit != cacheRoot->idCache_.end()) {
            // A cached element counts only while it is still in that tree with that id.
            auto* element = static_cast<SUIBaseElement*>(hit->second.get());
            if (element->IsWithin(cacheRoot) && element->elementId() == key) return element;
            cacheRoot->idCache_.erase(hit);
        }
    }
    if (elementId() == key) {
        // The cache holds what it names; the root itself (or one of its parents) would hold itself.
        if (cacheRoot && !cacheRoot->IsWithin(this)) cacheRoot->idCache_[key] = SUIRef<SUIElement>(this);
        return this;
    }
    if (maxDepth <= 0) return nullptr;
    for (const SUIRef<SUIBaseElement>& child : children_)
        if (SUIElement* found = child->findElementWithId(id, maxDepth - 1, rootElement)) return found;
    return nullptr;
}

bool SUIBaseElement::IsWithin(const SUIBaseElement* ancestor) const {
    for (const SUIBaseElement* element = this; element; element = element->parent_)
        if (element == ancestor) return true;
    return false;
}

SUIElement* SUIBaseElement::findElementWithIdPath(const std::vector<std::u16string>& path) {
    if (path.empty()) return nullptr;
    SUIElement* current = this;
    for (const std::u16string& id : path) {
        current = current->findElementWithId(id.c_str());
        if (!current) return nullptr;
    }
    return current;
}

// ---- Properties -----------------------------------------------------------------------------------

NSObject* SUIBaseElement::loadedPropertyWithName(const char16_t* name) { return Loaded(name).value.get(); }

SUIBaseElement::LoadedValue& SUIBaseElement::Loaded(const char16_t* name) {
    if (!name) name = u"";
    LoadedValue** recent = recent_[RecentSet(name)];
    for (size_t way = 0; way < kRecentWays && recent[way]; ++way) {
        if (recent[way]->recentName != name) continue;
        // The same pointer may hold another text by now (a caller's buffer): compared unit by unit,
        // stopping at the first difference (a shorter text's terminator is one).
        const std::u16string& known = *recent[way]->name;
        size_t i = 0, n = known.size();
        while (i < n && name[i] == known[i]) ++i;
        if (i == n && name[n] == 0) return *recent[way];
        break;
    }
    std::u16string_view key(name);
    auto cached = loaded_.find(key);
    if (cached == loaded_.end()) {
        NSObject* value = loadPropertyWithName(name);
        LoadedValue loaded;
        auto* binding = SUIAs<SUIBinding>(value);
        // A binding of a Defaults resource binds in the element it applies to.
        if (binding && binding->delegate() != this) loaded.value = SUIRef<NSObject>::Adopt(binding->CopyForDelegate(this));
        else loaded.value = SUIRef<NSObject>(value);
        loaded.binding = binding != nullptr;
        if (!loaded.binding) loaded.number = SUIAs<NSNumber>(loaded.value.get());
        auto [stored, added] = loaded_.try_emplace(std::u16string(key));
        if (!added) {
            Answered(nullptr, nullptr);  // loading stored this name already; its value is gone
            if (stored->second.binding) ForgetBindingEntry(&stored->second);
        }
        stored->second = std::move(loaded);
        if (stored->second.binding) {
            loadedBindings_.push_back(&stored->second);
            ++bindingsLoaded_;  // a walk must look at it before it can be skipped
        }
        cached = stored;
        cached->second.name = &cached->first;
    }
    // The newest first; the oldest of the set makes room.
    LoadedValue* found = &cached->second;
    found->recentName = name;
    for (size_t way = kRecentWays - 1; way > 0; --way) recent[way] = recent[way - 1];
    recent[0] = found;
    return *found;
}

void SUIBaseElement::ForgetRecentNames() {
    for (auto& set : recent_)
        for (LoadedValue*& way : set) way = nullptr;
    Answered(nullptr, nullptr);
}

NSNumber* SUIBaseElement::NumberOf(NSObject* value) const {
    if (value && value == answered_) return answeredNumber_;
    return SUIAs<NSNumber>(value);
}

NSObject* SUIBaseElement::loadPropertyWithName(const char16_t* name) {
    auto own = properties_.find(std::u16string_view(name ? name : u""));
    if (own != properties_.end()) return own->second.get();
    if (defaults_)
        if (NSObject* value = defaults_->objectForKey(name)) return value;
    if (SUIPropertyParser::propertyInherits(name))
        if (SUIBaseElement* parent = LookupParent()) return parent->valueForProperty(name, false);
    return nullptr;
}

NSObject* SUIBaseElement::Evaluated(NSObject* value, const char16_t* name) {
    auto* binding = SUIAs<SUIBinding>(value);
    if (!binding) return value;
    // A binding's text is typed as markup text is; a text the property refuses leaves the value it
    // had (a refused boolean is reported as a value set at run time is, once for each result the
    // binding gives: it is evaluated at every read); a binding that gives no text has no value of
    // its own.
    NSString* text = binding->evaluate();
    if (auto loaded = loaded_.find(std::u16string_view(name)); loaded != loaded_.end() && !loaded->second.taken) {
        loaded->second.takenText = SUIRef<NSString>(text);
        loaded->second.taken = true;
    }
    BindingResult& result = bindingResults_[name];
    if (text) {
        const std::u16string units = text->Units();
        SuiString error;
        if (SUIRef<NSObject> typed = propertyParser()->TypeValue(units.c_str(), name, &error)) {
            result.refused.reset();
            return (result.value = typed).get();
        }
        if (!error.IsEmpty() && result.refused != units && SUIPropertyParser::typeOfProperty(name) == kSUIPropertyBoolean) {
            result.refused = units;
            propertyParser()->ReportRefused(units.c_str(), name);
        }
    }
    return result.value.get();
}

NSObject* SUIBaseElement::valueForProperty(const char16_t* name, bool useGlobalDefault) {
    LoadedValue& loaded = Loaded(name);
    NSObject* value = loaded.value.get();
    const bool binding = loaded.binding;
    if (binding) {
        ++volatileReads_;
        Answered(nullptr, nullptr);
        value = EvaluatedBinding(loaded, name);  // may reach back into this element and its cache
    } else if (value) {
        Answered(value, loaded.number);
        return value;
    } else if (useGlobalDefault && loaded.globalDefault) {
        Answered(loaded.globalDefault, loaded.globalNumber);
        return loaded.globalDefault;
    }
    if (value || !useGlobalDefault) return value;
    value = SUIDefaults::globalDefaults()->objectForKey(name);
    if (!value) {
        SUI_ASSERT_FAILED(this, kSource, "Global defaults returned a nil value.");
    } else if (!binding) {
        loaded.globalDefault = value;
        loaded.globalNumber = SUIAs<NSNumber>(value);
    }
    return value;
}

int SUIBaseElement::intValueForProperty(const char16_t* name) {
    NSObject* value = valueForProperty(name);
    if (auto* number = NumberOf(value)) return number->intValue();
    ++volatileReads_;
    SUI_ASSERT_FAILED(this, kSource, Utf8(name) + " is not a number property.");
    auto* text = SUIAs<NSString>(value);
    return text ? text->intValue() : 0;
}

float SUIBaseElement::floatValueForProperty(const char16_t* name) {
    NSObject* value = valueForProperty(name);
    if (auto* number = NumberOf(value)) return number->floatValue();
    ++volatileReads_;
    SUI_ASSERT_FAILED(this, kSource, Utf8(name) + " is not a number property.");
    auto* text = SUIAs<NSString>(value);
    return text ? text->floatValue() : 0;
}

bool SUIBaseElement::boolValueForProperty(const char16_t* name) {
    NSObject* value = valueForProperty(name);
    if (auto* number = NumberOf(value)) return number->boolValue();
    ++volatileReads_;
    SUI_ASSERT_FAILED(this, kSource, Utf8(name) + " is not a number property.");
    auto* text = SUIAs<NSString>(value);
    return text && text->boolValue();
}

std::u16string SUIBaseElement::stringValueForProperty(const char16_t* name) {
    NSObject* value = valueForProperty(name);
    if (auto* text = SUIAs<NSString>(value)) return text->Units();
    if (value) SUI_ASSERT_FAILED(this, kSource, Utf8(name) + " is not a string property.");
    return {};
}

std::u16string SUIBaseElement::stringValueForEnumProperty(const char16_t* name) {
    auto* number = SUIAs<NSNumber>(valueForProperty(name));
    const char16_t* text = SUIPropertyParser::stringValueForEnumeratedProperty(number ? number->intValue() : -1, name);
    return text ? text : u"";
}

void SUIBaseElement::setValueForProperty(const char16_t* text, const char16_t* name) {
    setValueForProperty(text, name, true);
}

void SUIBaseElement::setValueForProperty(const char16_t* text, const char16_t* name, bool treatingLeadingTildeAsBindingIndicator) {
    SUIRef<NSObject> value;
    if (text && treatingLeadingTildeAsBindingIndicator && text[0] == u'~') {
        // "~~" writes a text that begins with one tilde, as markup does.
        if (text[1] == u'~') ++text;
        else value = SUIRef<NSObject>::Adopt(SUIBinding::bindingWithAttribute(text, this));
    }
    if (text && !value) {
        bool refused = false;
        value = propertyParser()->parseValue(text, name, &refused);
        if (refused) return;  // reported; the property keeps its value
    }
    std::u16string key = name ? name : u"";
    if (!value) properties_.erase(key);
    else properties_[key] = value;
    bindingResults_.erase(key);
    invalidateLoadedProperty(name);
    ValueChanged(name, false);
}

void SUIBaseElement::SetTypedValue(NSObject* value, const char16_t* name) {
    std::u16string key = name ? name : u"";
    if (!value) properties_.erase(key);
    else properties_[key] = SUIRef<NSObject>(value);
    bindingResults_.erase(key);
    invalidateLoadedProperty(name);
    ValueChanged(name, false);
}

void SUIBaseElement::takePropertyFromElement(const char16_t* name, SUIElement* other) {
    NSObject* value = other ? other->valueForProperty(name) : nullptr;
    if (value) properties_[name] = SUIRef<NSObject>(value);
    else properties_.erase(name);
}

uint64_t SUIBaseElement::changeSerial_ = 0;

void SUIBaseElement::ValueChanged(const char16_t* name, bool duringPass) {
    const bool handled = handlePropertyChanged(name);
    // Counted after the class's handling, so that a change it makes in its parts (a button's face)
    // comes before the change that caused it.
    lastChanged_.assign(name ? name : u"");
    lastChangeSerial_ = ++changeSerial_;
    MarkViewsStale();
    if (handled) {
        ScheduleViewRefresh();  // no layout pass: no pass's walk brings the views up to the value
        return;
    }
    if (duringPass) MarkLayoutStale(name);
    else RequestLayout(name);
}

void SUIBaseElement::RequestLayout(const char16_t* name) {
    MarkLayoutStale(name);
    if (host_) host_->scheduleElementLayout();
}

void SUIBaseElement::MarkLayoutStale(const char16_t* name) {
    // Collapsing takes the element out of its parent's measuring (it keeps its size) and
    // expanding brings views that need a place in the key loop: the whole tree's run.
    if (StringsEqual(name, u"Collapsed")) {
        (parent_ ? parent_ : this)->layoutState_ = LayoutState::Whole;
        return;
    }
    if (layoutState_ == LayoutState::Fresh) layoutState_ = LayoutState::Stale;
}

bool SUIBaseElement::handlePropertyChanged(const char16_t* name) {
    if (StringsEqual(name, u"Visible")) {
        // Shown or hidden at once: the element keeps its place, so no layout pass is needed.
        ShowOrHideViews();
        startAnimatingAll();
        return true;
    }
    if (StringsEqual(name, u"Collapsed")) {
        // An element expanded again shows moving pictures that were still while it was collapsed.
        startAnimatingAll();
        return false;
    }
    if (StringsEqual(name, u"ToolTipText")) {
        updateBorderView();
        return false;
    }
    if (StringsEqual(name, u"IsDefaultButton") && boolValueForProperty(u"IsDefaultButton")) {
        // One default button per tree.
        static_cast<SUIBaseElement*>(root())->clearDefaultButton();
        properties_[u"IsDefaultButton"] = SUIRef<NSObject>(NSNumber::numberWithBool(true));
        invalidateLoadedProperty(u"IsDefaultButton");
    }
    return false;
}

void SUIBaseElement::ForgetDerivedValues() {
    displayStale_ = true;
    ForgetLayoutValues();
    if (LayoutValuesCacheable()) layoutCache_->setObject(nullptr, SUICachedTextAttributesKey());
}

void SUIBaseElement::ForgetValues(const char16_t* name) {
    ForgetDerivedValues();
    // Collapsed may read otherwise now: the walk of the bindings may stop at other elements.
    if (!name || StringsEqual(name, u"Collapsed")) ++collapsedChanges_;
    if (!name) {
        loaded_.clear();
        loadedBindings_.clear();
        ForgetRecentNames();
        return;
    }
    if (auto loaded = loaded_.find(std::u16string_view(name)); loaded != loaded_.end()) {
        ForgetRecentNames();
        if (loaded->second.binding) ForgetBindingEntry(&loaded->second);
        loaded_.erase(loaded);
    }
}

void SUIBaseElement::invalidateLoadedProperty(const char16_t* name) {
    ForgetValues(name ? name : u"");
    if (SUIPropertyParser::propertyInherits(name))
        for (const SUIRef<SUIBaseElement>& child : children_) child->invalidateLoadedProperty(name);
}

void SUIBaseElement::invalidateAllLoadedProperties() {
    ForgetValues(nullptr);
    for (const SUIRef<SUIBaseElement>& child : children_) child->invalidateAllLoadedProperties();
}

bool SUIBaseElement::parentChainIncludesValue(NSObject* value, const char16_t* name) {
    NSObject* own = valueForProperty(name, false);
    if (own == value || (own && value && own->isEqual(value))) return true;
    return parent_ && parent_->parentChainIncludesValue(value, name);
}

// ---- Bindings -------------------------------------------------------------------------------------

void SUIBaseElement::setValueForBinding(NSObject* value, const char16_t* identifier) {
    const std::u16string key = identifier ? identifier : u"";
    auto own = bindingValues_.find(key);
    NSObject* before = own == bindingValues_.end() ? nullptr : own->second.get();
    // The same text again changes nothing a binding reads (the engine sets its values again at
    // every key typed); any other value is a change.
    auto* beforeText = SUIAs<NSString>(before);
    auto* text = SUIAs<NSString>(value);
    if (before != value && !(beforeText && text && beforeText->isEqualToString(text))) SUIBindingSources::NameChanged(key.c_str());
    if (value) bindingValues_[key] = SUIRef<NSObject>(value);
    else if (own != bindingValues_.end()) bindingValues_.erase(own);
}

NSObject* SUIBaseElement::valueForBinding(const char16_t* identifier) {
    auto own = bindingValues_.find(identifier ? identifier : u"");
    if (own != bindingValues_.end()) return own->second.get();
    SUIBaseElement* parent = LookupParent();
    return parent ? parent->valueForBinding(identifier) : nullptr;
}

NSObject* SUIBaseElement::resolveBinding(const char16_t* identifier) {
    auto own = bindingValues_.find(identifier ? identifier : u"");
    if (own != bindingValues_.end()) return own->second.get();
    if (SUIBaseElement* parent = LookupParent()) return parent->resolveBinding(identifier);
    return host_ ? host_->resolveBinding(SUIMakeNSString(identifier ? identifier : u"")) : nullptr;
}

void SUIBaseElement::setHost(SUIHost* host) {
    if (host != host_) SUIBindingSources::AllChanged();  // at the top, names resolve there
    host_ = host;
}

void SUIBaseElement::SetReadingParent(SUIBaseElement* parent) {
    if (parent != readingParent_) SUIBindingSources::AllChanged();
    readingParent_ = parent;
}

bool SUIBaseElement::BindingValuesCounted() const {
    const SUIBaseElement* top = this;
    while (const SUIBaseElement* up = top->LookupParent()) top = up;
    return top->host_ && top->host_->countsBindingValueChanges();
}

NSObject* SUIBaseElement::EvaluatedBinding(LoadedValue& loaded, const char16_t* name) {
    auto* binding = static_cast<SUIBinding*>(loaded.value.get());
    if (loaded.hasEvaluated && BindingValuesCounted() && !binding->SourcesChangedSince(loaded.evaluatedAt))
        return loaded.evaluated.get();
    // Read before evaluating: a change made while the binding reads its names counts after it.
    const SUIBindingSources::Count at = SUIBindingSources::Now();
    const bool wasTaken = loaded.taken;
    NSObject* value = Evaluated(binding, name);
    // Evaluating may have changed the cache: the entry is found again, if it still holds the binding.
    auto entry = loaded_.find(std::u16string_view(name ? name : u""));
    if (entry == loaded_.end() || entry->second.value.get() != binding) return value;
    LoadedValue& kept = entry->second;
    if (!wasTaken && kept.taken) {
        kept.sameSince = at;  // the text taken is this evaluation's
        kept.sameKnown = true;
    }
    kept.evaluated = SUIRef<NSObject>(value);
    kept.evaluatedAt = at;
    kept.hasEvaluated = true;
    return value;
}

void SUIBaseElement::validateLoadedBindings() { ValidateLoadedBindings(BindingValuesCounted()); }

void SUIBaseElement::ForgetBindingEntry(const LoadedValue* entry) {
    auto found = std::find(loadedBindings_.begin(), loadedBindings_.end(), entry);
    if (found != loadedBindings_.end()) loadedBindings_.erase(found);
}

void SUIBaseElement::ValidateLoadedBindings(bool counted) {
    if (loadedBindings_.empty()) return;
    // The names to forget are collected first: forgetting changes the cache.
    std::vector<std::u16string> changed;
    // By index: evaluating reaches the host, which may read (and load) values of this element.
    for (size_t i = 0; i < loadedBindings_.size(); ++i) {
        LoadedValue& loaded = *loadedBindings_[i];
        const std::u16string& name = *loaded.name;
        // Counted from what the element took in, not from the last evaluation: the engine
        // focusing the Next button it has just enabled reads its Disabled before this pass.
        auto* binding = static_cast<SUIBinding*>(loaded.value.get());
        // Nothing it reads changed since its text was last found equal to the one compared with.
        if (counted && loaded.sameKnown && !binding->SourcesChangedSince(loaded.sameSince)) continue;
        const SUIBindingSources::Count at = SUIBindingSources::Now();
        if (loaded.taken ? binding->evaluationDiffersFrom(loaded.takenText.get()) : binding->evaluationHasChanged()) {
            changed.push_back(name);
        } else {
            loaded.sameSince = at;
            loaded.sameKnown = true;
        }
    }
    std::sort(changed.begin(), changed.end());  // in name order, whatever order the cache keeps
    for (const std::u16string& name : changed) {
        invalidateLoadedProperty(name.c_str());
        ValueChanged(name.c_str(), true);
    }
}

uint64_t SUIBaseElement::bindingsLoaded_ = 0;
uint64_t SUIBaseElement::collapsedChanges_ = 0;

void SUIBaseElement::validateLoadedBindingsInTree() {
    const bool counted = BindingValuesCounted();
    // Nothing a binding reads changed since the last walk from here found every binding as it was
    // taken, no binding was loaded since, and what is collapsed (where the walk stops) is as it
    // was: this walk would find nothing either.
    const SUIBindingSources::Count now = SUIBindingSources::Now();
    if (counted && walkedClean_ && walkedAt_ == now && walkedLoads_ == bindingsLoaded_ && walkedCollapses_ == collapsedChanges_)
        return;
    walkedAt_ = now;
    walkedLoads_ = bindingsLoaded_;
    walkedCollapses_ = collapsedChanges_;
    const uint64_t changesBefore = changeSerial_;
    ValidateBindingsInTree(counted);
    // A walk that found changes ran their handling, which may load and change more.
    walkedClean_ = counted && changeSerial_ == changesBefore;
}

void SUIBaseElement::ValidateBindingsInTree(bool counted) {
    ValidateLoadedBindings(counted);
    if (isCollapsed()) return;
    for (const SUIRef<SUIBaseElement>& child : children_) child->ValidateBindingsInTree(counted);
}

// ---- Markup resources -----------------------------------------------------------------------------

void SUIBaseElement::AddMarkupResource(const std::u16string& kind, const std::u16string& id, SUIRef<NSObject> resource) {
    markupResources_[kind + u"/" + id] = std::move(resource);
}

NSObject* SUIBaseElement::FindMarkupResource(const std::u16string& kind, const std::u16string& id) {
    for (SUIBaseElement* element = this; element; element = element->LookupParent()) {
        auto found = element->markupResources_.find(kind + u"/" + id);
        if (found != element->markupResources_.end()) return found->second.get();
    }
    return nullptr;
}

// ---- Derived values -------------------------------------------------------------------------------

bool SUIBaseElement::isVisible() { return boolValueForProperty(u"Visible") && !isCollapsed(); }

bool SUIBaseElement::isTrueVisible() {
    for (SUIBaseElement* element = this; element; element = element->parent_) {
        if (IsTrue(element->valueForProperty(u"Collapsed", false))) return false;
        auto* visible = SUIAs<NSNumber>(element->valueForProperty(u"Visible", false));
        if (visible && !visible->boolValue()) return false;
    }
    return true;
}

bool SUIBaseElement::isTrueDisabled() {
    for (SUIBaseElement* element = this; element; element = element->parent_)
        if (IsTrue(element->valueForProperty(u"Disabled", false))) return true;
    return false;
}

void SUIBaseElement::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    ForgetDerivedValues();  // the text colour follows the flag
    for (const SUIRef<SUIBaseElement>& child : children_) child->setHighlighted(highlighted);
    // Shown at once (a selected list item's text), not at the next layout pass.
    if (NSView* content = contentView_.get()) {
        updateView(content);
        content->setNeedsDisplay(true);
    }
}

int SUIBaseElement::WeightOfName(const std::u16string& name) {
    SuiString lower(name.c_str());
    lower.ToLower();
    static const std::map<std::u16string, int> kWeights = {
        {u"ultralight", 2}, {u"thin", 2},     {u"extralight", 3}, {u"light", 4},      {u"semilight", 5},
        {u"normal", 5},     {u"medium", 6},   {u"semibold", 8},   {u"bold", 9},       {u"extrabold", 10},
        {u"ultrabold", 12}, {u"heavy", 12},
    };
    auto it = kWeights.find(lower.c_str());
    return it == kWeights.end() ? 0 : it->second;
}

int SUIBaseElement::FineWeightOfName(const std::u16string& name) {
    SuiString lower(name.c_str());
    lower.ToLower();
    static const std::map<std::u16string, int> kWeights = {
        {u"ultralight", 1}, {u"thin", 2},       {u"light", 3},      {u"extralight", 3}, {u"book", 4},
        {u"regular", 5},    {u"plain", 5},      {u"display", 5},    {u"roman", 5},      {u"medium", 6},
        {u"demi", 7},       {u"demibold", 7},   {u"semi", 8},       {u"semibold", 8},   {u"bold", 9},
        {u"extra", 10},     {u"extrabold", 10}, {u"heavy", 11},     {u"heavyface", 11}, {u"black", 12},
        {u"super", 12},     {u"ultra", 13},     {u"ultrablack", 13}, {u"fat", 13},      {u"extrablack", 14},
        {u"obese", 14},     {u"nord", 14},
    };
    auto it = kWeights.find(lower.c_str());
    return it == kWeights.end() ? 0 : it->second;
}

NSFont* SUIBaseElement::font() {
    std::u16string name = stringValueForProperty(u"FontName");
    std::u16string weightName = stringValueForProperty(u"FontWeight");
    float points = floatValueForProperty(u"FontSize") * 96.0f / 72.0f;
    NSFont* font = name.empty() ? nullptr : NSFont::fontWithName(SUIMakeNSString(name), points);
    if (!font) font = NSFont::systemFontOfSize(points);
    NSFontManager* manager = NSFontManager::sharedFontManager();
    int wanted = WeightOfName(weightName);
    int weight = manager->weightOfFont(font);
    bool passedOnce = false;
    while (wanted != 0 && weight != wanted) {
        NSFont* next = manager->convertWeight(weight < wanted, font);
        int nextWeight = manager->weightOfFont(next);
        font = next;
        if (nextWeight == weight) break;
        bool passed = (weight < wanted && nextWeight > wanted) || (weight > wanted && nextWeight < wanted);
        if (passed) {
            if (passedOnce) break;
            passedOnce = true;
        }
        weight = nextWeight;
    }
    if (boolValueForProperty(u"Italic")) font = manager->convertFont(font, NSItalicFontMask);
    return font;
}

NSColor* SUIBaseElement::textColor() {
    const char16_t* name = isTrueDisabled() ? u"DisabledTextColor" : highlighted_ ? u"HighlightedTextColor" : u"TextColor";
    return SUIAs<NSColor>(valueForProperty(name));
}

std::vector<std::u16string> SUIBaseElement::loadedPropertiesEnumerator() const {
    std::vector<std::u16string> names;
    for (const auto& [name, loaded] : loaded_) names.push_back(name);
    return names;
}
