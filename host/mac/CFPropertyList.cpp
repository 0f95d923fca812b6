/*
 * Converts between the simulator's parsed property-list tree (sim::PlistValue) and CF objects.
 * CFPropertyListCreateFromXMLData parses with sim::ReadPlistXml and builds objects through
 * FromPlist; CFPropertyListCreateXMLData walks objects through ToPlist and writes XML with
 * sim::WritePlistXml. FromPlist answers an owned reference at every level, so each container
 * releases a member once it has added it. ToPlist fails the whole conversion on any object or
 * dictionary key it cannot represent.
 */
#include "host/mac/CFPropertyList.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFDate.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/world.h"
#include "host/sim/PropertyList.h"

namespace hostmac {

// mutableContainers applies to arrays and dictionaries at every depth; leaf values are the same
// either way.
CFPropertyListRef FromPlist(const sim::PlistValue& value, bool mutableContainers) {
    using Kind = sim::PlistValue::Kind;
    switch (value.kind) {
    case Kind::String: return MakeString(value.text);
    case Kind::Integer: return NSNumber::MakeInteger(value.integer);
    case Kind::Real: return NSNumber::MakeReal(value.real);
    // The shared constant is retained so the caller's later release balances.
    case Kind::Boolean: return CFRetain(value.boolean ? kCFBooleanTrue : kCFBooleanFalse);
    case Kind::Date: return NSDate::Make(value.real);
    case Kind::Data: return NSData::Make(value.text);
    case Kind::Array: {
        CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        for (const sim::PlistValue& item : value.items) {
            CFPropertyListRef member = FromPlist(item, mutableContainers);
            CFArrayAppendValue(array, member);
            // The array holds its own reference through kCFTypeArrayCallBacks, so the creation
            // reference is dropped.
            CFRelease(member);
        }
        if (mutableContainers) return array;
        // Immutable arrays are copied out of the mutable one, which is then released; the copy
        // retains the members.
        CFArrayRef fixed = CFArrayCreate(kCFAllocatorDefault, const_cast<const void**>(array->Values().data()),
                                         static_cast<CFIndex>(array->count()), &kCFTypeArrayCallBacks);
        CFRelease(array);
        return fixed;
    }
    case Kind::Dictionary: {
        // Keys and values are collected first so the same parsed pairs feed either the mutable or
        // the immutable dictionary.
        std::vector<const void*> keys, values;
        for (const sim::PlistEntry& entry : value.entries) {
            keys.push_back(MakeString(entry.key));
            values.push_back(FromPlist(entry.value, mutableContainers));
        }
        CFDictionaryRef result;
        if (mutableContainers) {
            CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                          &kCFTypeDictionaryValueCallBacks);
            // Setting in order means a later duplicate key replaces an earlier one.
            for (size_t i = 0; i < keys.size(); ++i) CFDictionarySetValue(dictionary, keys[i], values[i]);
            result = dictionary;
        } else {
            result = CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(), static_cast<CFIndex>(keys.size()),
                                        &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        }
        // The dictionary retained every key and value, so the references made above are released
        // here.
        for (size_t i = 0; i < keys.size(); ++i) {
            CFRelease(keys[i]);
            CFRelease(values[i]);
        }
        return result;
    }
    }
    // Only reached for a kind the switch does not list.
    return nullptr;
}

bool ToPlist(CFPropertyListRef list, sim::PlistValue& value) {
    if (!list) return false;
    if (auto* string = As<NSString>(list)) {
        value = sim::PlistValue::String(Utf8(string));
    } else if (auto* boolean = As<CFBooleanObject>(list)) {
        value = sim::PlistValue::Boolean(boolean->Value());
    } else if (auto* number = As<NSNumber>(list)) {
        // Float32 numbers are written as reals with their double value.
        value = number->IsFloat() ? sim::PlistValue::Real(number->Real()) : sim::PlistValue::Integer(number->Integer());
    } else if (auto* data = As<NSData>(list)) {
        value = sim::PlistValue::Data(data->Bytes());
    } else if (auto* date = As<NSDate>(list)) {
        value = sim::PlistValue::Date(date->At());
    } else if (auto* array = As<NSArray>(list)) {
        value = sim::PlistValue::Array();
        for (const void* member : array->Values()) {
            sim::PlistValue item;
            // On failure value keeps the part built so far; only the false answer marks it.
            if (!ToPlist(member, item)) return false;
            value.items.push_back(std::move(item));
        }
    } else if (auto* dictionary = As<NSDictionary>(list)) {
        value = sim::PlistValue::Dictionary();
        for (const auto& [key, member] : dictionary->Entries()) {
            auto* name = As<NSString>(key);
            sim::PlistValue item;
            // A key that is not a string makes the whole conversion fail.
            if (!name || !ToPlist(member, item)) return false;
            value.entries.push_back(sim::PlistEntry{Utf8(name), std::move(item)});
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace hostmac

CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef, CFDataRef data, CFOptionFlags options,
                                                  CFStringRef* errorString) {
    // Cleared first so the error string is null on every path that does not set it.
    if (errorString) *errorString = nullptr;
    // Null data answers NULL without an error string.
    if (!data) return nullptr;
    sim::PlistReadResult read = sim::ReadPlistXml(data->Bytes());
    if (!read.value) {
        if (errorString) *errorString = hostmac::MakeString(read.error);
        return nullptr;
    }
    // Any option other than kCFPropertyListImmutable yields mutable containers.
    return hostmac::FromPlist(*read.value, options != kCFPropertyListImmutable);
}

CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef list) {
    if (hostmac::InjectedStatus("CFPropertyListCreateXMLData")) return nullptr;
    sim::PlistValue value;
    // An object ToPlist cannot represent gives NULL, with no error reported.
    if (!hostmac::ToPlist(list, value)) return nullptr;
    return NSData::Make(sim::WritePlistXml(value));
}
