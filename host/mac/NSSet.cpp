/*
 * Keeps a set as a vector of retained objects in insertion order and finds members by linear
 * search, comparing hash and then isEqual. NSMutableSet's mutators and NSOrderedSet::Make go
 * through the same Add, Remove and Clear, so each held object is retained once on entry and
 * released once when it is removed, cleared or destroyed.
 */
#include "host/mac/NSSet.h"

#include <algorithm>

namespace {

// Identical pointers match, including two nils. Otherwise both must be non-nil with equal hashes
// and isEqual true.
bool Same(const NSObject* a, const NSObject* b) { return a == b || (a && b && a->hash() == b->hash() && a->isEqual(b)); }

}  // namespace

NSSet::~NSSet() { Clear(); }

NSSet* NSSet::set() { return static_cast<NSSet*>((new NSSet)->autorelease()); }

NSSet* NSSet::Make(const std::vector<const NSObject*>& objects) {
    NSSet* set = NSSet::set();
    for (const NSObject* object : objects) set->Add(object);
    return set;
}

NSOrderedSet* NSOrderedSet::Make(const std::vector<const NSObject*>& objects) {
    auto* set = static_cast<NSOrderedSet*>((new NSOrderedSet)->autorelease());
    for (const NSObject* object : objects) set->Add(object);
    return set;
}

// Returns the held instance, so an equal but distinct argument yields the object stored in the
// set.
id NSSet::member(const NSObject* object) const {
    for (const NSObject* held : members_)
        if (Same(held, object)) return const_cast<NSObject*>(held);
    return nullptr;
}

bool NSSet::containsObject(const NSObject* object) const { return member(object) != nullptr; }

NSArray* NSSet::allObjects() const {
    NSMutableArray* all = NSMutableArray::array();
    for (const NSObject* held : members_) all->addObject(held);
    return all;
}

bool NSSet::isEqual(const NSObject* other) const {
    auto* set = dynamic_cast<const NSSet*>(other);
    // Comparing counts first keeps a superset from comparing equal.
    if (!set || set->count() != count()) return false;
    return std::all_of(members_.begin(), members_.end(), [set](const NSObject* held) { return set->containsObject(held); });
}

void NSSet::Add(const NSObject* object) {
    // Nil crashes with the platform's message, and an object equal to one already held is ignored,
    // so the first one is kept.
    if (!object) hostmac::Crash("-[NSMutableSet addObject:]: object cannot be nil");
    if (containsObject(object)) return;
    members_.push_back(static_cast<const NSObject*>(object->retain()));
}

void NSSet::Remove(const NSObject* object) {
    auto it = std::find_if(members_.begin(), members_.end(), [object](const NSObject* held) { return Same(held, object); });
    // The entry is erased before it is released, so the vector never holds a pointer to a freed
    // object.
    if (it == members_.end()) return;
    const NSObject* held = *it;
    members_.erase(it);
    held->release();
}

void NSSet::Clear() {
    // Members are moved out first, so code run by a release sees an empty set. The clear is needed
    // because a moved-from vector's contents are unspecified.
    std::vector<const NSObject*> members = std::move(members_);
    members_.clear();
    for (const NSObject* held : members) held->release();
}

NSMutableSet* NSMutableSet::set() { return static_cast<NSMutableSet*>((new NSMutableSet)->autorelease()); }
// The capacity is ignored.
NSMutableSet* NSMutableSet::setWithCapacity(NSUInteger) { return set(); }
void NSMutableSet::addObject(const NSObject* object) { Add(object); }
void NSMutableSet::removeObject(const NSObject* object) { Remove(object); }
void NSMutableSet::removeAllObjects() { Clear(); }
