/*
 * Turns an instant into text through a small table of per-locale patterns. CFDateFormatterCreate
 * keeps the locale's identifier, the two styles and a reference to the default zone. Each format
 * call picks the table row for the identifier, converts the instant to a Gregorian date in that
 * zone, and fills the date pattern and then the time pattern. The zone reference is given back
 * only when the formatter is destroyed.
 */
#include "host/mac/CFDateFormatter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "host/mac/world.h"
#include "host/sim/LocaleFacts.h"

namespace {

// One row of locale patterns; an empty months array means the English names are used.
struct Calendar {
    const char* identifier;  // a full identifier, or a language alone for its other countries
    const char* shortDate;
    const char* longDate;
    const char* shortTime;
    const char* longTime;
    const char* am;
    const char* pm;
    const char* months[12];
};

constexpr const char* kEnglishMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

// Lookup relies on the last row having the empty identifier, which catches every locale no other
// row matches.
const Calendar kCalendars[] = {
    {"en_US", "M/d/yy", "MMMM d, y", "h:mm a", "h:mm:ss a z", "AM", "PM", {}},
    {"en", "dd/MM/yyyy", "d MMMM y", "HH:mm", "HH:mm:ss z", "AM", "PM", {}},
    {"de", "dd.MM.yy", "d. MMMM y", "HH:mm", "HH:mm:ss z", "vorm.", "nachm.",
     {"Januar", "Februar", "M\u00e4rz", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober", "November",
      "Dezember"}},
    {"fr", "dd/MM/yy", "d MMMM y", "HH:mm", "HH:mm:ss z", "AM", "PM",
     {"janvier", "f\u00e9vrier", "mars", "avril", "mai", "juin", "juillet", "ao\u00fbt", "septembre", "octobre",
      "novembre", "d\u00e9cembre"}},
    {"", "yy-MM-dd", "y MMMM d", "HH:mm", "HH:mm:ss z", "AM", "PM", {}},
};

// Tries language_country first, then the language alone, then the final row; for example an
// identifier that splits into de and AT matches no exact row but takes the de row.
const Calendar& CalendarOf(const std::string& identifier) {
    const sim::LocaleParts parts = sim::SplitLocaleIdentifier(identifier);
    const std::string exact = parts.language + "_" + parts.country;
    for (const Calendar& calendar : kCalendars)
        if (exact == calendar.identifier) return calendar;
    for (const Calendar& calendar : kCalendars)
        if (parts.language == calendar.identifier) return calendar;
    return kCalendars[std::size(kCalendars) - 1];
}

// Left-pads with zeros to at least width characters; longer numbers are not cut, so year 12345
// with width 4 stays five digits.
std::string Padded(long value, size_t width) {
    std::string text = std::to_string(value);
    while (text.size() < width) text.insert(text.begin(), '0');
    return text;
}

// Rounds the offset to whole minutes; for -19800 seconds that is -330 minutes, giving hours 5 and
// minutes 30, so GMT-05:30.
std::string ZoneText(double offsetSeconds) {
    const long minutes = std::lround(offsetSeconds / 60.0);
    if (minutes == 0) return "GMT";
    const long size = std::labs(minutes);
    return std::string("GMT") + (minutes < 0 ? "-" : "+") + Padded(size / 60, 2) + ":" + Padded(size % 60, 2);
}

// Fills a pattern of the letters y M d h H m s a z; other characters are copied.
std::string Fill(std::string_view pattern, const Calendar& calendar, const CFGregorianDate& date, double offset) {
    std::string text;
    // Each step consumes a whole run of one letter, and the run's length picks the width or the
    // form of that field.
    for (size_t i = 0; i < pattern.size();) {
        const char letter = pattern[i];
        size_t count = 1;
        while (i + count < pattern.size() && pattern[i + count] == letter) ++count;
        i += count;
        const long second = static_cast<long>(std::floor(date.second));
        switch (letter) {
        // Only a run of exactly two gives the last two digits: year 2024 with y gives 2024, with
        // yy gives 24.
        case 'y': text += count == 2 ? Padded(date.year % 100, 2) : Padded(date.year, count); break;
        case 'M':
            if (count >= 4) {
                // Names come from the row's own list when its first entry is set, else from the
                // English list; the month indexes it as month minus one.
                const char* name = calendar.months[0] ? calendar.months[date.month - 1] : kEnglishMonths[date.month - 1];
                text += name;
            } else {
                text += Padded(date.month, count);
            }
            break;
        case 'd': text += Padded(date.day, count); break;
        case 'H': text += Padded(date.hour, count); break;
        // Twelve-hour clock: hours 0 and 12 show as 12, hour 13 as 1.
        case 'h': text += Padded(date.hour % 12 == 0 ? 12 : date.hour % 12, count); break;
        case 'm': text += Padded(date.minute, count); break;
        case 's': text += Padded(second, count); break;
        case 'a': text += date.hour < 12 ? calendar.am : calendar.pm; break;
        case 'z': text += ZoneText(offset); break;
        // Any other character, including letters with no case here, is copied as the same run.
        default: text.append(count, letter); break;
        }
    }
    return text;
}

}  // namespace

class CFDateFormatterObject : public NSObject {
public:
    CFDateFormatterObject(std::string identifier, CFDateFormatterStyle dateStyle, CFDateFormatterStyle timeStyle)
        : identifier_(std::move(identifier)), dateStyle_(dateStyle), timeStyle_(timeStyle), zone_(CFTimeZoneCopyDefault()) {}
    CFTypeID TypeId() const override { return 50; }

    std::string Format(CFAbsoluteTime at) const {
        const Calendar& calendar = CalendarOf(identifier_);
        // The offset is asked separately so the z field names the same zone the date was converted
        // in.
        const double offset = zone_ ? CFTimeZoneGetSecondsFromGMT(zone_, at) : 0.0;
        const CFGregorianDate date = CFAbsoluteTimeGetGregorianDate(at, zone_);
        std::string text;
        if (dateStyle_ != kCFDateFormatterNoStyle)
            text = Fill(dateStyle_ == kCFDateFormatterShortStyle ? calendar.shortDate : calendar.longDate, calendar, date, offset);
        if (timeStyle_ != kCFDateFormatterNoStyle) {
            if (!text.empty()) text += ' ';
            text += Fill(timeStyle_ == kCFDateFormatterShortStyle ? calendar.shortTime : calendar.longTime, calendar, date, offset);
        }
        return text;
    }

private:
    ~CFDateFormatterObject() override {
        // Gives back the zone reference taken in the constructor.
        if (zone_) CFRelease(zone_);
    }
    std::string identifier_;
    CFDateFormatterStyle dateStyle_;
    CFDateFormatterStyle timeStyle_;
    CFTimeZoneRef zone_;
};

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle) {
    // The failure switch returns NULL before anything is allocated.
    if (hostmac::Injected("CFDateFormatterCreate")) return nullptr;
    // A NULL locale gives an empty identifier, which CalendarOf matches to the root row by the
    // empty language.
    return new CFDateFormatterObject(locale ? locale->Identifier() : std::string(), dateStyle, timeStyle);
}

CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef, CFDateFormatterRef formatter, CFAbsoluteTime at) {
    if (!formatter) return nullptr;
    return hostmac::MakeString(formatter->Format(at));
}

CFTypeID CFDateFormatterGetTypeID() { return 50; }
