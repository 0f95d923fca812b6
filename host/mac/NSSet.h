#pragma once
// NSSet and NSOrderedSet: the collections CoreWLAN hands its networks, channels and profiles out
// in. Members are retained while held; an NSSet's allObjects comes in no promised order (here: the
// order they were added), an NSOrderedSet's array in its order.
#include "host/mac/types.h"

#include <vector>

#include "host/mac/CFArray.h"
#include "host/mac/NSObject.h"

class NSSet : public NSObject {
public:
    // An autoreleased set of the objects (each retained).
    static NSSet* Make(const std::vector<const NSObject*>& objects);
    NSUInteger count() const { return objects_.size(); }
    // An autoreleased array of the members.
    const NSArray* allObjects() const;
    const std::vector<const NSObject*>& Objects() const { return objects_; }

protected:
    NSSet() = default;
    ~NSSet() override;
    std::vector<const NSObject*> objects_;
};

class NSOrderedSet : public NSSet {
public:
    static NSOrderedSet* Make(const std::vector<const NSObject*>& objects);
    // -array: the members in order (autoreleased).
    const NSArray* array() const { return allObjects(); }
};
