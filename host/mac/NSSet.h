#pragma once
// NSSet and NSMutableSet: unordered collections of distinct objects (by isEqual and hash).
// Kept from the platform: members are retained while they are in the set; adding an object equal
// to a member changes nothing; membership asks isEqual; allObjects answers an autoreleased array;
// adding nil crashes.
// Not kept: ordering of allObjects (here the order of addition), fast enumeration, set algebra.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFArray.h"

class NSSet : public NSObject {
public:
    static NSSet* set();  // autoreleased, empty
    NSUInteger count() const { return members_.size(); }
    bool containsObject(const NSObject* object) const;
    // The member equal to the object, or nil.
    id member(const NSObject* object) const;
    NSArray* allObjects() const;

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
