/*
 * Builds sets of typed property values and answers lookups through them. Each lookup starts a
 * fresh Searched record, checks the set's own map, then walks its bases depth first from the last
 * added back to the first, skipping any set already met in that lookup. The global defaults are
 * made once by typing texts through the global parser. They sit over a type-defaults set whose
 * answersByType_ flag makes Find call its objectForKey override instead of searching it, so every
 * name ends with a value by type.
 */
#include "sui/mac/lib/util/SUIDefaults.h"

#include <cstdio>

#include "host/mac/CFCharacterSet.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFString.h"
#include "host/mac/NSColor.h"
#include "host/mac/NSCursor.h"
#include "host/mac/NSFont.h"
#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIPropertyParser.h"

namespace {

// The empty text handed out for enumerations and for types with no other fallback; one constant
// string shared by every such read.
NSString* TypeDefaultsEmptyText() {
    static NSString* const empty = const_cast<NSString*>(CFSTR(""));
    return empty;
}

}  // namespace

SUIDefaults* SUIDefaults::defaults() { return new SUIDefaults({}); }

SUIDefaults* SUIDefaults::defaultsWithProperties(Values properties) { return new SUIDefaults(std::move(properties)); }

// Each pair is {value, name}. A text the global parser cannot type for its name leaves no entry,
// so a lookup of that name falls through to the bases.
SUIDefaults* SUIDefaults::defaultsWithValuesAndKeys(std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
    Values values;
    for (const auto& [value, name] : pairs) {
        SUIRef<NSObject> typed = SUIPropertyParser::globalParser()->parseValue(value, name);
        if (typed) values[name] = typed;
    }
    return new SUIDefaults(std::move(values));
}

// A null base is ignored. A base added twice stays twice in the list, but within one lookup
// Searched stops the second visit before it searches anything.
void SUIDefaults::addBaseDefaults(SUIDefaults* base) {
    if (base) bases_.emplace_back(base);
}

// Scans the inline slots in use, then the overflow vector. The first 16 sets go inline and later
// ones go to more_. For example, with count_ at 18 the loop checks 16 slots and more_ holds 2.
bool SUIDefaults::Searched::Add(const SUIDefaults* set) {
    for (int i = 0; i < count_ && i < kInline; ++i)
        if (inline_[i] == set) return false;
    for (const SUIDefaults* seen : more_)
        if (seen == set) return false;
    if (count_ < kInline) inline_[count_] = set;
    else more_.push_back(set);
    ++count_;
    return true;
}

// A null name is looked up as the empty key. Searched is made per call, so the skipping of
// repeated sets only spans one lookup.
NSObject* SUIDefaults::objectForKey(const char16_t* name) const {
    Searched searched;
    return Find(name, std::u16string_view(name ? name : u""), searched);
}

NSObject* SUIDefaults::Find(const char16_t* name, std::u16string_view key, Searched& searched) const {
    // A set met again was already searched in this lookup, or is still being searched further up
    // the stack when bases form a cycle. Had it held the key, the lookup would have ended there.
    if (!searched.Add(this)) return nullptr;  // searched already, without a value
    auto own = properties_.find(key);
    if (own != properties_.end()) return own->second.get();
    // The last base added is asked first. Finish adds class defaults and then resource defaults,
    // so resource defaults answer before class defaults, and the set's own values answer before
    // both.
    for (auto base = bases_.rbegin(); base != bases_.rend(); ++base) {
        const SUIDefaults* set = base->get();
        // The type defaults are asked by name through their override and bypass Searched. Every
        // other base continues the same search with the shared record.
        NSObject* found = set->answersByType_ ? set->objectForKey(name) : set->Find(name, key, searched);
        if (found) return found;
    }
    return nullptr;
}

// Code units at or above 0x80 print as '?'. Only keys are listed, not values. Each base's
// description is nested in braces, so a base shared by two sets prints twice.
std::string SUIDefaults::description() const {
    auto utf8 = [](const std::u16string& text) {
        std::string out;
        for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
        return out;
    };
    std::string text = "Name: " + utf8(name_) + "\nProperties: {";
    for (const auto& [key, value] : properties_) text += " " + utf8(key) + ";";
    text += " }\n{\n";
    for (size_t i = 0; i < bases_.size(); ++i) text += (i ? "\n" : "") + bases_[i]->description();
    return text + "\n}";
}

SUIDefaults* SUIDefaults::globalDefaults() {
    // Built on the first call only, through a function-local static. The font size is printed with
    // %f, so 13 becomes "13.000000", and the text is held in a static string that outlives the
    // pair list.
    static SUIDefaults* global = [] {
        char size[32];
        std::snprintf(size, sizeof size, "%f", NSFont::systemFontSize());
        std::u16string fontSize(size, size + std::char_traits<char>::length(size));
        static std::u16string keep;
        keep = fontSize;
        SUIDefaults* made = defaultsWithValuesAndKeys({
            {u"true", u"AllowUnicodeCharacters"}, {u"1", u"AnimationFrames"}, {u"clear", u"BackgroundColor"},
            {u"clear", u"BorderColor"}, {u"true", u"CanClose"}, {u"true", u"CanMaximize"}, {u"true", u"CanMinimize"},
            {u"false", u"CanResize"}, {u"Left", u"DefaultColumnHorizontalAlignment"},
            {u"disabledcontroltextcolor", u"DisabledTextColor"}, {u"1000000", u"DefaultColumnMaxWidth"},
            {u"1000000", u"DefaultRowMaxHeight"}, {u"Top", u"DefaultRowVerticalAlignment"}, {keep.c_str(), u"FontSize"},
            {u"Normal", u"FontWeight"}, {u"selectedControlColor", u"HighlightedBackgroundColor"},
            {u"Left", u"HorizontalAlignment"}, {u"Center", u"HorizontalStretchMode"}, {u"LeftToRight", u"LayoutDirection"},
            {u"1000000", u"MaxHeight"}, {u"1000000", u"MaxItemsVisible"}, {u"1000000", u"MaxWidth"},
            {u"1", u"MinItemsVisible"}, {u"4", u"IconTextPadding"}, {u"255", u"Opacity"}, {u"-1", u"SelectedIndex"},
            {u"textcolor", u"TextColor"}, {u"clear", u"TintColor"}, {u"Top", u"VerticalAlignment"},
            {u"Center", u"VerticalStretchMode"}, {u"true", u"Visible"}, {u"white", u"HighlightedTextColor"},
            {u"true", u"WordWrap"},
        });
        // The type defaults go last, so any name the listed texts do not cover still gets a value
        // by its type.
        made->setName(u"global");
        SUITypeDefaults* types = SUITypeDefaults::typeDefaults();
        made->addBaseDefaults(types);
        // Drops the reference typeDefaults returned; the base list holds its own.
        types->release();
        return made;
    }();
    return global;
}

SUITypeDefaults* SUITypeDefaults::typeDefaults() {
    auto* made = new SUITypeDefaults;
    made->setName(u"type");
    return made;
}

NSObject* SUITypeDefaults::objectForKey(const char16_t* name) const {
    // Layout reads these for every property no set names, so each is one immutable object made on
    // first use and kept for the process, not a new one per read.
    switch (SUIPropertyParser::typeOfProperty(name)) {
        // Integers and booleans share one 32-bit zero.
        case kSUIPropertyInteger:
        case kSUIPropertyBoolean: {
            static NSNumber* const zero = NSNumber::MakeInteger(0, kCFNumberSInt32Type);
            return zero;
        }
        case kSUIPropertyFloat: {
            static NSNumber* const zero = NSNumber::MakeReal(0.0f, kCFNumberFloat32Type);
            return zero;
        }
        case kSUIPropertyColor: return NSColor::blackColor();
        case kSUIPropertyCursor: return NSCursor::arrowCursor();
        case kSUIPropertyCharacterSet: {
            // Every character: the set of no character's inverse.
            static NSCharacterSet* const all = [] {
                // Inverting the empty set gives every character. The empty set's creation
                // reference is released at once, and the inverted set is kept for the process.
                CFCharacterSetRef none = CFCharacterSetCreateWithCharactersInString(kCFAllocatorDefault, CFSTR(""));
                CFCharacterSetRef inverted = CFCharacterSetCreateInvertedSet(kCFAllocatorDefault, none);
                CFRelease(none);
                return const_cast<NSCharacterSet*>(inverted);
            }();
            return all;
        }
        case kSUIPropertyEnumeration:
            // An enumeration has no neutral value, so the assertion fires before the empty text is
            // returned.
            SUI_ASSERT_FAILED(this, "lib/util/SUIDefaults", "false");
            return TypeDefaultsEmptyText();
        default: return TypeDefaultsEmptyText();
    }
}
