/*
 * Builds NSTimeZone objects from the machine's zone database or from a fixed offset, and answers
 * the offset and daylight saving at an instant. A zone stores its standard offset in seconds east.
 * Only when the record has daylight saving does it also keep the whole record, whose rules then
 * decide each instant. The default zone is looked up by the machine identity's zone name. It falls
 * back to the machine's own zone record, named after its standard offset.
 */
#include "host/mac/CFTimeZone.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/mac/world.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/NamedZones.h"

namespace {

// Whole minutes only, with the sign taken from the offset: 3600 gives "GMT+0100" and -19800 gives
// "GMT-0530".
std::string FixedName(int32_t secondsEast) {
    if (secondsEast == 0) return "GMT";
    int32_t minutes = std::abs(secondsEast) / 60;
    char text[16];
    std::snprintf(text, sizeof text, "GMT%c%02d%02d", secondsEast < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

}  // namespace

// The name string is made once here and released in the destructor, so CFTimeZoneGetName can hand
// it out without creating anything.
NSTimeZone::NSTimeZone(std::string name, int32_t standardSeconds, std::optional<sim::TimeZoneRecord> rules)
    : name_(std::move(name)), standardSeconds_(standardSeconds), rules_(std::move(rules)),
      nameString_(hostmac::MakeString(name_)) {}

NSTimeZone::~NSTimeZone() { CFRelease(nameString_); }

NSTimeZone* NSTimeZone::Make(std::string name, const sim::TimeZoneRecord& record) {
    std::optional<sim::TimeZoneRecord> rules;
    if (record.HasDaylightSaving()) rules = record;
    // Biases are minutes west, hence the negation: a bias of -60 with standardBias 0 gives 3600
    // seconds east. Records without daylight saving keep no rules, so IsDaylightAt is false for
    // them.
    return new NSTimeZone(std::move(name), -(record.bias + record.standardBias) * 60, rules);
}

NSTimeZone* NSTimeZone::MakeFixed(int32_t secondsEast) { return new NSTimeZone(FixedName(secondsEast), secondsEast, {}); }

bool NSTimeZone::IsDaylightAt(CFAbsoluteTime at) const {
    uint64_t fileTime;
    // False when there are no rules, or when the instant cannot be turned into a file time.
    return rules_ && hostmac::FileTimeFromAbsolute(at, fileTime) && rules_->IsDaylightAtUtc(fileTime);
}

int32_t NSTimeZone::OffsetAt(CFAbsoluteTime at) const {
    if (!IsDaylightAt(at)) return standardSeconds_;
    // The daylight offset comes from the same record: bias 300 with daylightBias -60 gives -(240)
    // × 60 = -14400.
    return -(rules_->bias + rules_->daylightBias) * 60;
}

bool NSTimeZone::isEqual(const NSObject* other) const {
    auto* zone = dynamic_cast<const NSTimeZone*>(other);
    // Rules are not compared: equal names and equal standard offsets are enough.
    return zone && zone->name_ == name_ && zone->standardSeconds_ == standardSeconds_;
}

CFTimeZoneRef CFTimeZoneCopyDefault() {
    sim::Machine& machine = hostmac::CurrentMachine();
    const std::string& name = machine.State<sim::MacIdentity>().timeZoneName;
    // An empty name, a name missing from the database and a rule that does not parse all fall
    // through to the machine's record.
    if (!name.empty()) {
        if (auto rule = sim::NamedZoneRule(name))
            if (auto record = sim::TimeZoneRecord::FromPosix(*rule)) return NSTimeZone::Make(name, *record);
    }
    // A machine set up by its zone record alone: a zone named after its standard offset.
    const sim::TimeZoneRecord& record = machine.timeZone;
    return NSTimeZone::Make(FixedName(-(record.bias + record.standardBias) * 60), record);
}

CFTimeZoneRef CFTimeZoneCreateWithName(CFAllocatorRef, CFStringRef name, Boolean) {
    if (!name) return nullptr;
    std::string text = hostmac::Utf8(name);
    auto rule = sim::NamedZoneRule(text);
    if (!rule) return nullptr;
    auto record = sim::TimeZoneRecord::FromPosix(*rule);
    // The name must match a database entry exactly; tryAbbrev is ignored.
    return record ? NSTimeZone::Make(text, *record) : nullptr;
}

CFTimeZoneRef CFTimeZoneCreateWithTimeIntervalFromGMT(CFAllocatorRef, CFTimeInterval seconds) {
    // The limits are ±64800 seconds; non-finite intervals give NULL, and the cast drops any
    // fraction toward zero.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 18 * 3600) return nullptr;
    return NSTimeZone::MakeFixed(static_cast<int32_t>(seconds));
}

CFArrayRef CFTimeZoneCopyKnownNames() {
    CFMutableArrayRef names = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const sim::NamedZone& zone : sim::NamedZones()) {
        CFStringRef name = hostmac::MakeString(zone.name);
        // The array retains each name through kCFTypeArrayCallBacks, so the creation reference is
        // released at once.
        CFArrayAppendValue(names, name);
        CFRelease(name);
    }
    return names;
}

CFStringRef CFTimeZoneGetName(CFTimeZoneRef zone) {
    if (!zone) hostmac::Crash("CFTimeZoneGetName(NULL)");
    // A Get call: the string belongs to the zone and is not retained for the caller.
    return zone->NameString();
}

CFTimeInterval CFTimeZoneGetSecondsFromGMT(CFTimeZoneRef zone, CFAbsoluteTime at) {
    if (!zone) hostmac::Crash("CFTimeZoneGetSecondsFromGMT(NULL)");
    return zone->OffsetAt(at);
}

Boolean CFTimeZoneIsDaylightSavingTime(CFTimeZoneRef zone, CFAbsoluteTime at) {
    if (!zone) hostmac::Crash("CFTimeZoneIsDaylightSavingTime(NULL)");
    return zone->IsDaylightAt(at);
}

CFTypeID CFTimeZoneGetTypeID() { return hostmac::kTypeTimeZone; }
