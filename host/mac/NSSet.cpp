#include "host/mac/NSSet.h"

NSSet* NSSet::Make(const std::vector<const NSObject*>& objects) {
    NSSet* set = new NSSet();
    for (const NSObject* object : objects) set->objects_.push_back(object->retain());
    set->autorelease();
    return set;
}

NSOrderedSet* NSOrderedSet::Make(const std::vector<const NSObject*>& objects) {
    NSOrderedSet* set = new NSOrderedSet();
    for (const NSObject* object : objects) set->objects_.push_back(object->retain());
    set->autorelease();
    return set;
}

NSSet::~NSSet() {
    for (const NSObject* object : objects_) object->release();
}

const NSArray* NSSet::allObjects() const {
    std::vector<const void*> values(objects_.begin(), objects_.end());
    CFArrayRef array = CFArrayCreate(nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks);
    array->autorelease();
    return array;
}
