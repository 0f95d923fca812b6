/*
 * Keeps an attributed string as UTF-16 text plus a list of runs. Each run has a length and its own
 * retained mutable dictionary, and the lengths add up to the text's length. Lookups find a run by
 * summing lengths from the start. Every edit cuts runs at the edges of its range with SplitAt and
 * changes the runs in between; Coalesce then merges equal neighbours and drops empty runs before
 * Edited reports the change. Line breaking asks ICU's line break iterator, run over the given
 * range only.
 */
#include "host/mac/NSAttributedString.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <string>

#include "host/mac/CFBase.h"

const CFStringRef NSFontAttributeName = CFSTR("NSFont");
const CFStringRef NSForegroundColorAttributeName = CFSTR("NSColor");
const CFStringRef NSParagraphStyleAttributeName = CFSTR("NSParagraphStyle");
const CFStringRef NSUnderlineStyleAttributeName = CFSTR("NSUnderline");
const CFStringRef NSLinkAttributeName = CFSTR("NSLink");

NSRange NSIntersectionRange(NSRange a, NSRange b) {
    NSUInteger start = std::max(a.location, b.location);
    NSUInteger end = std::min(NSMaxRange(a), NSMaxRange(b));
    // Ranges that only touch, or do not overlap, give the empty range at 0. For example, {2,3} and
    // {4,5} give {4,1}.
    return end > start ? NSMakeRange(start, end - start) : NSRange{};
}

namespace {

// A new mutable dictionary of objects (one reference), a copy of `from` when given.
NSMutableDictionary* AttributedStringDictionary(const NSDictionary* from) {
    // Either way the caller owns the one reference. Because runs never share a dictionary,
    // changing one run's dictionary in place leaves the others alone.
    if (from) return CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, from);
    return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
}

}  // namespace

NSParagraphStyle* NSParagraphStyle::defaultParagraphStyle() {
    // Built once on first call and shared by every caller.
    static NSParagraphStyle* style = [] {
        auto* made = new NSParagraphStyle;
        made->MakeConstant();
        return made;
    }();
    return style;
}

NSMutableParagraphStyle* NSParagraphStyle::mutableCopy() const {
    auto* copy = new NSMutableParagraphStyle;
    copy->setAlignment(alignment_);
    copy->setBaseWritingDirection(direction_);
    copy->setLineBreakMode(lineBreakMode_);
    return copy;
}

bool NSParagraphStyle::isEqual(const NSObject* other) const {
    auto* style = dynamic_cast<const NSParagraphStyle*>(other);
    return style && style->alignment_ == alignment_ && style->direction_ == direction_ &&
           style->lineBreakMode_ == lineBreakMode_;
}

CFHashCode NSParagraphStyle::hash() const {
    // Combines the same three fields that isEqual compares, so equal styles hash alike.
    return static_cast<CFHashCode>(alignment_) * 31 + static_cast<CFHashCode>(direction_ + 1) * 7 + lineBreakMode_;
}

NSAttributedString::NSAttributedString(const NSString* text, const NSDictionary* attributes)
    : text_(text ? text->Units() : std::u16string()) {
    // Empty text keeps no run, so the run lengths still sum to the text length.
    if (!text_.empty()) runs_.push_back({length(), AttributedStringDictionary(attributes)});
}

NSAttributedString::~NSAttributedString() {
    for (const Run& run : runs_) run.attributes->release();
}

NSAttributedString* NSAttributedString::Make(const NSString* text, const NSDictionary* attributes) {
    return static_cast<NSAttributedString*>((new NSAttributedString(text, attributes))->autorelease());
}

NSString* NSAttributedString::string() const {
    return NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(text_.data()), length());
}

void NSAttributedString::CheckRange(NSRange range, const char* what) const {
    // The length is tested by subtraction so that location plus length cannot overflow. A location
    // equal to the length with length 0 passes.
    if (range.location > length() || range.length > length() - range.location)
        hostmac::Crash((std::string("NSRangeException: ") + what + ": range beyond the end of the text").c_str());
}

// Linear walk: with runs of 3 and 4, index 5 answers run 1 with start 3. An index at or past the
// end answers runs_.size(), with start at the total length, which SplitAt reads as nothing to
// split.
size_t NSAttributedString::RunAt(NSUInteger index, NSUInteger* start) const {
    NSUInteger at = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        if (index < at + runs_[i].length) {
            *start = at;
            return i;
        }
        at += runs_[i].length;
    }
    *start = at;
    return runs_.size();
}

NSDictionary* NSAttributedString::attributesAtIndex(NSUInteger index, NSRange* range) const {
    // Checking the index first guarantees that RunAt finds a real run, so runs_[run] is in range.
    if (index >= length()) hostmac::Crash("NSRangeException: attributesAtIndex: index beyond the end of the text");
    NSUInteger start = 0;
    size_t run = RunAt(index, &start);
    if (range) *range = NSMakeRange(start, runs_[run].length);
    return runs_[run].attributes;
}

id NSAttributedString::attributeAtIndex(const NSObject* name, NSUInteger index, NSRange* range) const {
    NSDictionary* attributes = attributesAtIndex(index, range);
    id value = attributes->objectForKey(name);
    if (!range) return value;
    // The effective range of one attribute: neighbouring runs with the same value join it.
    NSUInteger start = 0;
    size_t run = RunAt(index, &start);
    auto same = [&](size_t i) {
        id other = runs_[i].attributes->objectForKey(name);
        return other == value || (other && value && other->isEqual(value));
    };
    // Only this one attribute is compared. For example, runs {bold}, {bold, red} and {bold}, asked
    // for bold at the middle run, widen to the whole text.
    size_t first = run, last = run;
    NSUInteger from = start, to = start + runs_[run].length;
    while (first > 0 && same(first - 1)) from -= runs_[--first].length;
    while (last + 1 < runs_.size() && same(last + 1)) to += runs_[++last].length;
    *range = NSMakeRange(from, to - from);
    return value;
}

NSUInteger NSAttributedString::lineBreakBeforeIndex(NSUInteger location, NSRange range) const {
    const NSRange within = NSIntersectionRange(range, NSMakeRange(0, length()));
    // The location must lie after the range's start and no further than its end. A break at the
    // start itself would begin an empty line, so it gives NSNotFound.
    if (location <= within.location || location > NSMaxRange(within)) return NSNotFound;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator sees only the characters of within, so offsets are relative to within.location
    // and converted back on return.
    UBreakIterator* iterator = ubrk_open(UBRK_LINE, "", reinterpret_cast<const UChar*>(text_.data() + within.location),
                                         static_cast<int32_t>(within.length), &status);
    if (U_FAILURE(status) || !iterator) {
        if (iterator) ubrk_close(iterator);
        return NSNotFound;
    }
    const auto at = static_cast<int32_t>(location - within.location);
    // A boundary exactly at the location is used as is; otherwise the nearest earlier one is used.
    // For "ab cd" from 0 with location 4, preceding answers 3. A result of 0 means no break after
    // the range's start and becomes NSNotFound.
    const int32_t found = ubrk_isBoundary(iterator, at) ? at : ubrk_preceding(iterator, at);
    ubrk_close(iterator);
    return found == UBRK_DONE || found <= 0 ? NSNotFound : within.location + static_cast<NSUInteger>(found);
}

bool NSAttributedString::isEqual(const NSObject* other) const {
    auto* string = dynamic_cast<const NSAttributedString*>(other);
    if (!string || string->text_ != text_) return false;
    // Steps to the nearer of the two run ends, so strings whose runs are split differently still
    // compare equal when every character's dictionary matches.
    for (NSUInteger i = 0; i < length();) {
        NSRange mine, theirs;
        if (!attributesAtIndex(i, &mine)->isEqual(string->attributesAtIndex(i, &theirs))) return false;
        i = std::min(NSMaxRange(mine), NSMaxRange(theirs));
    }
    return true;
}

size_t NSAttributedString::SplitAt(NSUInteger index) {
    NSUInteger start = 0;
    size_t run = RunAt(index, &start);
    // An index at a run start or at the end needs no new run. Otherwise the tail gets its own copy
    // of the dictionary. For example, a run of 5 starting at 10, split at 12, becomes runs of 2
    // and 3, and the answer is the index of the run of 3.
    if (run == runs_.size() || start == index) return run;
    Run& whole = runs_[run];
    Run tail{whole.length - (index - start), AttributedStringDictionary(whole.attributes)};
    whole.length = index - start;
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(run) + 1, tail);
    return run + 1;
}

void NSAttributedString::Coalesce() {
    // Building a new vector avoids erasing inside the loop. The dictionaries of dropped runs are
    // released, so each kept run still holds exactly one.
    std::vector<Run> kept;
    for (const Run& run : runs_) {
        if (run.length == 0) {
            run.attributes->release();
        } else if (!kept.empty() && kept.back().attributes->isEqual(run.attributes)) {
            kept.back().length += run.length;
            run.attributes->release();
        } else {
            kept.push_back(run);
        }
    }
    runs_.swap(kept);
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range, const NSString* text) {
    CheckRange(range, "replaceCharactersInRange:withString:");
    std::u16string units = text ? text->Units() : std::u16string();
    // The new characters take the attributes of the first one replaced, else of the one before.
    NSDictionary* inherited = nullptr;
    if (length() > 0) {
        // A pure insertion not at 0 takes the attributes of the character before it. A
        // replacement, or an insertion at 0, takes those of the first character in the range.
        NSUInteger from = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
        if (from >= length()) from = length() - 1;
        inherited = attributesAtIndex(from, nullptr);
    }
    // The copy is made before the runs are cut, because the runs about to be released may hold
    // inherited. Empty text gives a fresh empty dictionary.
    NSMutableDictionary* attributes = AttributedStringDictionary(inherited);
    size_t first = SplitAt(range.location);
    // The later split only inserts after the run at range.location, so first stays valid. The runs
    // from first to end cover exactly the replaced characters and become one run of the new
    // length. Empty new text gives a run of length 0, which Coalesce drops.
    size_t end = SplitAt(NSMaxRange(range));
    for (size_t i = first; i < end; ++i) runs_[i].attributes->release();
    runs_.erase(runs_.begin() + static_cast<ptrdiff_t>(first), runs_.begin() + static_cast<ptrdiff_t>(end));
    runs_.insert(runs_.begin() + static_cast<ptrdiff_t>(first), Run{static_cast<NSUInteger>(units.size()), attributes});
    text_.replace(range.location, range.length, units);
    Coalesce();
    // delta is the new length minus the old; replacing 3 characters with 5 reports +2.
    Edited(range, static_cast<NSInteger>(units.size()) - static_cast<NSInteger>(range.length));
}

void NSMutableAttributedString::setAttributes(const NSDictionary* attributes, NSRange range) {
    CheckRange(range, "setAttributes:range:");
    if (range.length == 0) return;
    size_t first = SplitAt(range.location);
    size_t end = SplitAt(NSMaxRange(range));
    for (size_t i = first; i < end; ++i) {
        runs_[i].attributes->release();
        // Each run gets its own copy of the dictionary; a nil dictionary gives an empty one.
        runs_[i].attributes = AttributedStringDictionary(attributes);
    }
    Coalesce();
    Edited(range, 0);
}

void NSMutableAttributedString::addAttribute(const NSObject* name, const NSObject* value, NSRange range) {
    CheckRange(range, "addAttribute:value:range:");
    if (!name || !value) hostmac::Crash("NSInvalidArgumentException: addAttribute:value:range: nil name or value");
    if (range.length == 0) return;
    size_t first = SplitAt(range.location);
    size_t end = SplitAt(NSMaxRange(range));
    for (size_t i = first; i < end; ++i) static_cast<NSMutableDictionary*>(runs_[i].attributes)->setObject(value, name);
    Coalesce();
    Edited(range, 0);
}

void NSMutableAttributedString::removeAttribute(const NSObject* name, NSRange range) {
    CheckRange(range, "removeAttribute:range:");
    // A nil name is a no-op here, while addAttribute crashes on it.
    if (!name || range.length == 0) return;
    size_t first = SplitAt(range.location);
    size_t end = SplitAt(NSMaxRange(range));
    for (size_t i = first; i < end; ++i) static_cast<NSMutableDictionary*>(runs_[i].attributes)->removeObjectForKey(name);
    Coalesce();
    Edited(range, 0);
}

void NSMutableAttributedString::setAttributedString(const NSAttributedString* other) {
    NSRange whole = NSMakeRange(0, length());
    // The other string's runs are copied one by one, so this string owns fresh dictionaries. A nil
    // other leaves empty text and no runs.
    for (const Run& run : runs_) run.attributes->release();
    runs_.clear();
    text_ = other ? other->Units() : std::u16string();
    for (NSUInteger i = 0; i < length();) {
        NSRange range;
        NSDictionary* attributes = other->attributesAtIndex(i, &range);
        runs_.push_back({range.length, AttributedStringDictionary(attributes)});
        i = NSMaxRange(range);
    }
    // Reports the whole old range, with the new length minus the old as delta.
    Edited(whole, static_cast<NSInteger>(length()) - static_cast<NSInteger>(whole.length));
}

void NSMutableAttributedString::appendAttributedString(const NSAttributedString* other) {
    if (!other || other->length() == 0) return;
    NSRange at = NSMakeRange(length(), 0);
    text_ += other->Units();
    for (NSUInteger i = 0; i < other->length();) {
        NSRange range;
        NSDictionary* attributes = other->attributesAtIndex(i, &range);
        runs_.push_back({range.length, AttributedStringDictionary(attributes)});
        i = NSMaxRange(range);
    }
    // The appended runs follow the old ones; Coalesce merges the joint when the last old run and
    // the first new run carry equal attributes.
    Coalesce();
    Edited(at, static_cast<NSInteger>(other->length()));
}
