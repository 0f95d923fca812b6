#pragma once
// NSSet and NSMutableSet: unordered collections of distinct objects (by isEqual and hash).
// Kept from the platform: members are retained while they are in the set; adding an object equal
// to a member changes nothing; membership asks isEqual; allObjects answers an autoreleased array;
// adding nil crashes.
// Not kept: ordering of allObjects (here the order of addition), fast enumeration, set algebra.
// NSOrderedSet is the same collection whose order is promised (CoreWLAN hands profiles out in one).
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFArray.h"

class NSSet : public NSObject {
public:
    static NSSet* set();  // autoreleased, empty
    // An autoreleased set of the objects (equal ones kept once, in the order given).
    static NSSet* Make(const std::vector<const NSObject*>& objects);
    NSUInteger count() const { return members_.size(); }
    bool containsObject(const NSObject* object) const;
    // The member equal to the object, or nil.
    id member(const NSObject* object) const;
    NSArray* allObjects() const;
    const std::vector<const NSObject*>& Objects() const { return members_; }

    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override { return 17; }

protected:
    NSSet() = default;
    ~NSSet() override;
    void Add(const NSObject* object);
    void Remove(const NSObject* object);
    void Clear();

private:
    std::vector<const NSObject*> members_;
};

class NSMutableSet : public NSSet {
public:
    static NSMutableSet* set();  // autoreleased, empty
    static NSMutableSet* setWithCapacity(NSUInteger capacity);
    void addObject(const NSObject* object);
    void removeObject(const NSObject* object);
    void removeAllObjects();

private:
    NSMutableSet() = default;
};

class NSOrderedSet : public NSSet {
public:
    static NSOrderedSet* Make(const std::vector<const NSObject*>& objects);
    // -array: the members in order (autoreleased).
    NSArray* array() const { return allObjects(); }

private:
    NSOrderedSet() = default;
};
